#pragma once
// The paste window's list of target devices (order number and name), a
// frameless top-level child of the paste window. GUI thread.
#include <QList>
#include <QSharedPointer>
#include <QWidget>

class QFrame;
class QPushButton;
class QTableWidget;
class TitleBar;

namespace Device {
class DevicePhone;
}

class ClipDevs : public QWidget {
    Q_OBJECT
public:
    explicit ClipDevs(QWidget* parent);

    QFrame* frame;
    TitleBar* titleM;
    QTableWidget* tableWidget;
    QPushButton* pushButton;

public slots:
    void updateList(QList<QSharedPointer<Device::DevicePhone>> list);
};
