// A developer's check of the grid and list that no part of the client calls:
// rows in the list and one tile on a local connection.
#include "mainwindow/MainWindow.h"

#include "foundation/Options.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>

namespace {

// The tile is kept in testPhones for the window's life, so the raw context
// stays valid; the calls may come from the connection's thread.
void testPhoneOffline(void* context)
{
    auto* phone = static_cast<Phone*>(context);
    QMetaObject::invokeMethod(
        qApp, [phone] { phone->setIsOffline(true); }, Qt::QueuedConnection);
}

void testPhoneClipboard(void* context, const QString& text)
{
    auto* phone = static_cast<Phone*>(context);
    QMetaObject::invokeMethod(
        qApp,
        [phone, text] {
            if (phone->isInControl())
                QGuiApplication::clipboard()->setText(text);
        },
        Qt::QueuedConnection);
}

} // namespace

void MainWindow::runTestRoutine()
{
    // The list has no ids for its placeholder rows.
    for (int i = 0; i < 30; ++i)
        ui->graphicsView_list->addDefaultItem();
    const std::shared_ptr<Phone> phone = ui->graphicsView_table->addPhone(
        QStringLiteral("分组1"), 1, QStringLiteral("测试"), QStringLiteral("分组1"), smallTileRect());
    if (!phone)
        return;
    phone->setConnectParams(QStringLiteral("127.0.0.1"), 9000, &testPhoneOffline, phone.get(),
                            &testPhoneClipboard, phone.get());
    phone->tryConnect();
    phone->startScrcpy();
    testPhones.append(phone);
}
