/*
 * Shows a list of devices in a two-column table inside its own small window. The constructor
 * builds the frame first, then the title bar and table as its children, and updateList replaces
 * the rows from the list it is given. No device is kept, so a changed name or order shows only
 * after another updateList call.
 */
#include "control/clipboard/ClipDevs.h"

#include "control/clipboard/ClipPanelParts.h"
#include "control/clipboard/PanelStyleSheet.h"
#include "device/DevicePhone.h"

#include <QFrame>
#include <QPushButton>
#include <QTableWidget>

ClipDevs::ClipDevs(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ClipDevsClass"));
    resize(327, 480);
    setStyleSheet(panelStyleSheet());
    frame = ClipPanelParts::makeFrame(this);
    titleM = ClipPanelParts::makeTitle(this, frame, QStringLiteral("设备列表"));
    tableWidget =
        ClipPanelParts::makeTable(frame, {QStringLiteral("序号"), QStringLiteral("设备名称")}, {90, 200});
    tableWidget->setGeometry(10, 50, 311, 381);
    pushButton = new QPushButton(QStringLiteral("关闭"), frame);
    pushButton->setGeometry(120, 440, 101, 31);
    // Closing hides the window without deleting it, so the owner can show it again.
    connect(pushButton, &QPushButton::clicked, this, &QWidget::close);
}

void ClipDevs::updateList(QList<QSharedPointer<Device::DevicePhone>> list)
{
    tableWidget->setRowCount(0);
    for (const QSharedPointer<Device::DevicePhone>& device : list) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        tableWidget->setItem(row, 0, new QTableWidgetItem(QString::number(device->getOrder())));
        tableWidget->setItem(row, 1, new QTableWidgetItem(device->getName()));
    }
}
