// The service's web pages: the addresses with the session token, the
// embedded view over the grid and its restore rule, the two page dialogs,
// and the two addresses the embedded pages move to.
#include "mainwindow/MainWindow.h"

#include "cloud/Login.h"
#include "cloud/WSNotice.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/dialogs/OnlinContact.h"
#include "phoneview/grid/PhonePanel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineView>

namespace {

// Whether the left panel was shown when the embedded view last opened over
// the grid; one for the process.
bool leftPanelBeforePage = false;

// A value inside a page address: only what would split, cut or change a
// query item is encoded, so ordinary values go out as they are.
QString pageValue(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&':
        case '#':
        case '?':
        case '+':
        case '%':
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString token()
{
    return pageValue(sessionToken.get());
}

QString homePage(const char* route)
{
    return cloudApiBaseUrl() + QStringLiteral("/static/home.html#/") + QLatin1String(route) +
           QStringLiteral("?isPC=1&token=") + token();
}

// Gives pageDialog back to the main window when the control window it was
// lent to is destroyed. Made a child of that window before the dialog is, so
// the window deletes it, and so runs this, before it reaches the dialog.
class PageDialogReturn : public QObject {
public:
    PageDialogReturn(QWidget* lender, OnlinContact* dialog, QWidget* owner)
        : QObject(lender), lender(lender), dialog(dialog), owner(owner)
    {
    }
    ~PageDialogReturn() override
    {
        if (dialog && owner && dialog->parent() == lender) {
            dialog->hide();
            dialog->setParent(owner, Qt::Window | Qt::FramelessWindowHint);
        }
    }

private:
    QWidget* lender;
    QPointer<OnlinContact> dialog;
    QPointer<QWidget> owner;
};

} // namespace

void MainWindow::showShop()
{
    goToUrl(homePage("device-purchase"));
}

void MainWindow::showRenewal(QString id)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    const auto selected = registry->getDeviceList(FilterSelectedVisible);
    if (selected.isEmpty())
        return;
    QString ids = id;
    if (ids.isEmpty()) {
        QStringList list;
        for (const auto& device : selected)
            list << device->getId();
        ids = list.join(QLatin1Char(','));
    }
    goToUrl(homePage("device-renewal") + QStringLiteral("&device=") + pageValue(ids));
}

void MainWindow::showUpgrade(QString id)
{
    QString url = homePage("device-upgrade");
    if (!id.isEmpty())
        url += QStringLiteral("&device=") + pageValue(id);
    goToUrl(url);
}

void MainWindow::showHelp()
{
    const UserInfo info = userInfo.get();
    goToUrl(cloudApiBaseUrl() + QStringLiteral("/static/help.html?shid=") + pageValue(info.Name2) +
            QStringLiteral("&shname=") + QString::number(info.UID) + QStringLiteral("&shhead=/tp/kf.png"));
}

void MainWindow::showContact()
{
    const UserInfo info = userInfo.get();
    const QString url = cloudApiBaseUrl() + QStringLiteral("/static/kf.html?uid=") +
                        QString::number(info.UID) + QStringLiteral("&tel=") + pageValue(info.Name2);
    qDebug().noquote() << "url:" + url;
    contactDialog->openOnline(url);
}

void MainWindow::openInPageDialog(const QString& url, const QString& title)
{
    if (!pageDialog)
        return;
    pageDialog->resize(378, 741);
    pageDialog->openPhoneUrl(url, title);
}

void MainWindow::NewUserGetPhone()
{
    openInPageDialog(homePage("gift-claim"), QStringLiteral("设备领取"));
}

void MainWindow::code()
{
    openInPageDialog(homePage("activation-code"), QStringLiteral("激活码"));
}

void MainWindow::discount()
{
    openInPageDialog(homePage("share"), QStringLiteral("邀请返利"));
}

void MainWindow::panSlot()
{
    openInPageDialog(homePage("file-cloud"), QStringLiteral("个人云盘"));
}

void MainWindow::transPhone()
{
    openInPageDialog(homePage("transfer-cloud-phone"), QStringLiteral("转移云手机"));
}

void MainWindow::NewSpecPhone(QString id)
{
    if (!pageDialog)
        return;
    const QString url = cloudApiBaseUrl() + QStringLiteral("/#/new-machine?token=") + token() +
                        QStringLiteral("&device=") + pageValue(id);
    pageDialog->resize(1030, 714);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    pageDialog->move((screen.width() - pageDialog->width()) / 2,
                     (screen.height() - pageDialog->height()) / 2);
    // Asked by a control window: the dialog stays above that window. Only the
    // class name is known here, as the control windows live elsewhere.
    auto* asker = qobject_cast<QWidget*>(sender());
    if (asker && asker->inherits("ControlWindowDialog") && pageDialog->parent() != asker) {
        const QPoint place = pageDialog->pos();
        pageDialog->setParent(nullptr);
        new PageDialogReturn(asker, pageDialog, this);
        pageDialog->setParent(asker, Qt::Window | Qt::FramelessWindowHint);
        pageDialog->move(place);
    }
    pageDialog->openPhoneUrl(url, QStringLiteral("一键新机"));
}

void MainWindow::goToUrl(QString url)
{
    if (!url.isEmpty()) {
        if (!webView->isVisible())
            leftPanelBeforePage = ui->frame_left->isVisible();
        if (ui->btnContract->isVisible()) {
            ui->frame_left->hide();
            ui->label_sta->setVisible(ui->frame_left->isVisible());
            ui->btnContract->hide();
            ui->pushButton_size->hide();
            ui->pushButton_trans->hide();
            updateLayout();
        }
        ui->pushButton_upload->setText(QStringLiteral("设备列表"));
        QCoreApplication::processEvents();
        webView->move(ui->graphicsView_table->pos());
        webView->resize(ui->graphicsView_table->size());
        webView->show();
        updateBadge();
        webView->stop();
        webView->load(QUrl(url));
    } else {
        webView->hide();
        updateBadge();
        ui->pushButton_upload->setText(QStringLiteral("文件上传"));
        ui->frame_left->setVisible(leftPanelBeforePage);
        ui->label_sta->setVisible(ui->frame_left->isVisible());
        ui->btnContract->show();
        ui->pushButton_size->show();
        ui->pushButton_trans->show();
        updateLayout();
    }
}

void MainWindow::onUrlChanged(QUrl url)
{
    const QString t = url.toString();
    QString joined = t;
    const int first = joined.indexOf(QLatin1Char('?'));
    if (first >= 0)
        for (int i = joined.indexOf(QLatin1Char('?'), first + 1); i >= 0;
             i = joined.indexOf(QLatin1Char('?'), i + 1))
            joined[i] = QLatin1Char('&');
    const QUrlQuery query(QUrl(joined).query());
    if (query.queryItemValue(QStringLiteral("type")) == QLatin1String("online")) {
        showContact();
    } else if (t == cloudApiBaseUrl() + QStringLiteral("/static/home.html#/")) {
        goToUrl(QString());
        emit WSNotice::instance()->updateSig();
    }
}

void MainWindow::claimOrBuy()
{
    if (login->getUserInfo().ClaimFreeProduct) {
        pageDialog->resize(378, 741);
        pageDialog->openPhoneUrl(homePage("gift-claim"), QStringLiteral("设备领取"));
    } else {
        goToUrl(homePage("device-purchase"));
    }
}
