#pragma once
// The three status counters (online, maintenance, expiring soon) over the
// device views; a click filters the views by that state. GUI thread only;
// created without a parent, re-parented by the main window's form.
#include "device/records/DeviceState.h"

#include <QWidget>

class QButtonGroup;
class QPushButton;

class StatNums : public QWidget {
    Q_OBJECT
public:
    explicit StatNums(QWidget* parent = nullptr);

    QPushButton* btn_online = nullptr;
    QPushButton* btn_fix = nullptr;
    QPushButton* btn_outdate = nullptr;

public slots:
    void setNums(int online, int maintenance, int expiring);

signals:
    void changeStatus(DeviceState state);

private:
    QPushButton* makeButton(const QString& name, const QRect& geometry, const QString& text,
                            const QStringList& colours);
    QButtonGroup* group = nullptr;
};
