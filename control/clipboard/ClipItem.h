#pragma once
// One row of the clipboard history: the entry's text on one line, a delete
// button and a lock box, which act on the monitor directly. GUI thread; a
// child of the paste window, shown as the widget of `item` (not owned).
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// The list item's role that holds the lock flag; the text is under Qt::UserRole.
inline constexpr int clipLockedRole = 257;

class ClipItem : public QWidget {
    Q_OBJECT
public:
    ClipItem(QListWidgetItem* item, QWidget* parent);

    QListWidgetItem* item;
    QRadioButton* radioButton;
    QLabel* label;
    QPushButton* pushButton;
    QCheckBox* checkBox_2;
};
