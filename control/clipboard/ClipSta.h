#pragma once
// The result popup of a paste: one row per target with its state and the
// totals; closes itself 3000 ms after each result. A frameless top-level
// child of the paste window. GUI thread.
#include "control/clipboard/CliResult.h"

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class TitleBar;

class ClipSta : public QWidget {
    Q_OBJECT
public:
    explicit ClipSta(QWidget* parent);

    static constexpr int closeAfterMs = 3000;

    QFrame* frame;
    TitleBar* titleM;
    QTableWidget* tableWidget;
    QLabel* label;
    QFrame* line;
    QPushButton* pushButton;

public slots:
    void setResults(QList<CliResult> results);
};
