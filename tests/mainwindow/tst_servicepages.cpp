// The service's web pages opened from a window signed in against simcloud
// with a token that holds "&" and "+": every page slot's address as the page
// itself reported it (the part after "#" never reaches the server), the
// renewal page with and without selected rows, the embedded view's open and
// close after the user hid the left panel, the two addresses the embedded
// pages move to, and the new-machine page lent to a control window that is
// then destroyed. Windows made here are never destroyed: the destructor ends
// the process.
#include "cloud/WSNotice.h"
#include "control/window/ControlWindowDialog.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/dialogs/OnlinContact.h"
#include "phoneview/list/PListItem.h"
#include "simcloud/client/SimCloud.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Holds every character that a page address must not take raw.
const QString oddToken = QStringLiteral("tok&demo+fixture");

QString encoded(const QString& address)
{
    return QString::fromLatin1(QUrl(address).toEncoded());
}

} // namespace

class TestServicePages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pageSlots_data();
    void pageSlots();
    void newMachineCentredAndModal();
    void renewalTakesTheSelectedRows();
    void embeddedViewRestoresTheHiddenPanel();
    void urlChangedAddresses_data();
    void urlChangedAddresses();
    void homeLinkClosesTheView();
    void newMachineFromAControlWindowThenDestroyed();

private:
    // Waits for the next page report; an empty object when none came.
    QJsonObject nextVisit(int timeoutMs = 10000);
    OnlinContact* dialogShowing(const QString& title) const;
    template <typename T = QWidget> T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Runs a slot that opens a modal page and closes it once it reported.
    QJsonObject runModal(const std::function<void()>& open, QDialog** seen = nullptr);

    std::unique_ptr<SimCloud> sim;
    QTemporaryDir workDir;
    MainWindow* window = nullptr;
    QString base;
    QString token; // as it stands in an address
};

void TestServicePages::initTestCase()
{
    QVERIFY(workDir.isValid());
    const QString shots = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    qputenv("XDG_DATA_HOME", QDir(workDir.path()).filePath(QStringLiteral(".data")).toUtf8());
    QFile fixture(QStringLiteral(SIMCLOUD_FIXTURES "/default.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray json = fixture.readAll();
    json.replace("\"tok-demo-fixture\"", "\"" + oddToken.toUtf8() + "\"");
    QFile odd(QDir(workDir.path()).filePath(QStringLiteral("odd.json")));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.write(json);
    odd.close();
    sim = std::make_unique<SimCloud>(odd.fileName());
    QVERIFY(sim->start());
    base = sim->baseUrl();
    token = QStringLiteral("tok%26demo%2Bfixture");
    oppositeExeName.set(QString());
    sessionToken.set(oddToken);
    window = new MainWindow;
    // Signing in hands out a fresh token; the odd one stays valid and is put
    // back (the next refresh is a minute away).
    sessionToken.set(oddToken);
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QDir::setCurrent(shots);
}

void TestServicePages::init()
{
    sim->del(QStringLiteral("/sim/pagevisits"));
}

QJsonObject TestServicePages::nextVisit(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QJsonArray visits = sim->get(QStringLiteral("/sim/pagevisits")).array();
        if (!visits.isEmpty()) {
            sim->del(QStringLiteral("/sim/pagevisits"));
            return visits.first().toObject();
        }
        QTest::qWait(100);
    }
    return {};
}

OnlinContact* TestServicePages::dialogShowing(const QString& title) const
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<OnlinContact*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

QJsonObject TestServicePages::runModal(const std::function<void()>& open, QDialog** seen)
{
    QJsonObject visit;
    QTimer poll;
    poll.setInterval(200);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        const QJsonArray visits = sim->get(QStringLiteral("/sim/pagevisits")).array();
        if (visits.isEmpty())
            return;
        visit = visits.first().toObject();
        if (seen)
            *seen = modal;
        poll.stop();
        modal->reject();
    });
    poll.start();
    open();
    sim->del(QStringLiteral("/sim/pagevisits"));
    return visit;
}

void TestServicePages::pageSlots_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("argument"); // "-": the slot takes none
    QTest::addColumn<QString>("address");  // after the base
    QTest::addColumn<QString>("where");    // "view" or the dialog's title
    const UserInfo info = userInfo.get();
    const QString t = QStringLiteral("tok%26demo%2Bfixture");
    const QString home = QStringLiteral("/static/home.html#/");
    QTest::newRow("shop") << "showShop"
                          << "-" << home + "device-purchase?isPC=1&token=" + t << "view";
    QTest::newRow("upgrade, no id") << "showUpgrade"
                                    << "" << home + "device-upgrade?isPC=1&token=" + t << "view";
    QTest::newRow("upgrade, an id") << "showUpgrade"
                                    << "CP1003"
                                    << home + "device-upgrade?isPC=1&token=" + t + "&device=CP1003"
                                    << "view";
    QTest::newRow("help") << "showHelp"
                          << "-"
                          << "/static/help.html?shid=" + info.Name2 + "&shname=" + QString::number(info.UID) +
                                 "&shhead=/tp/kf.png"
                          << "view";
    QTest::newRow("contact") << "showContact"
                             << "-"
                             << "/static/kf.html?uid=" + QString::number(info.UID) + "&tel=" + info.Name2
                             << "客服在线时间：周一至周日8:30到23:30";
    QTest::newRow("gift") << "NewUserGetPhone"
                          << "-" << home + "gift-claim?isPC=1&token=" + t << "设备领取";
    QTest::newRow("code") << "code"
                          << "-" << home + "activation-code?isPC=1&token=" + t << "激活码";
    QTest::newRow("share") << "discount"
                           << "-" << home + "share?isPC=1&token=" + t << "邀请返利";
    QTest::newRow("file cloud") << "panSlot"
                                << "-" << home + "file-cloud?isPC=1&token=" + t << "个人云盘";
    QTest::newRow("transfer") << "transPhone"
                              << "-" << home + "transfer-cloud-phone?isPC=1&token=" + t << "转移云手机";
}

void TestServicePages::pageSlots()
{
    QFETCH(QString, slot);
    QFETCH(QString, argument);
    QFETCH(QString, address);
    QFETCH(QString, where);
    QVERIFY(!userInfo.get().Name2.isEmpty());
    const QByteArray name = slot.toLatin1();
    if (argument == QLatin1String("-"))
        QVERIFY(QMetaObject::invokeMethod(window, name.constData()));
    else
        QVERIFY(QMetaObject::invokeMethod(window, name.constData(), Q_ARG(QString, argument)));
    const QJsonObject visit = nextVisit();
    QCOMPARE(visit.value("href").toString(), encoded(base + address));
    if (address.contains(QLatin1String("token="))) {
        QCOMPARE(visit.value("token").toString(), oddToken);
        QVERIFY(visit.value("valid").toBool());
    }
    if (where == QLatin1String("view")) {
        auto* view = window->findChild<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->geometry(), child("graphicsView_table")->geometry());
        QCOMPARE(child<QPushButton>("pushButton_upload")->text(), QStringLiteral("设备列表"));
        if (slot == QLatin1String("showShop")) {
            QTest::qWait(300);
            QVERIFY(window->grab().save(QStringLiteral("page-over-grid.png")));
        }
        QMetaObject::invokeMethod(window, "goToUrl", Q_ARG(QString, QString()));
        QVERIFY(!view->isVisible());
    } else {
        OnlinContact* dialog = dialogShowing(where);
        QVERIFY(dialog);
        if (slot != QLatin1String("showContact"))
            QCOMPARE(dialog->size(), QSize(378, 741));
        dialog->hide();
    }
}

void TestServicePages::newMachineCentredAndModal()
{
    QDialog* modal = nullptr;
    const QJsonObject visit = runModal(
        [&] {
            QVERIFY(QMetaObject::invokeMethod(window, "NewSpecPhone",
                                              Q_ARG(QString, QStringLiteral("CP1001,CP1002"))));
        },
        &modal);
    QCOMPARE(visit.value("href").toString(),
             encoded(base + "/#/new-machine?token=" + token + "&device=CP1001,CP1002"));
    QVERIFY(modal);
    QCOMPARE(modal->windowTitle(), QStringLiteral("一键新机"));
    QCOMPARE(modal->size(), QSize(1030, 714));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(modal->pos(), QPoint((screen.width() - 1030) / 2, (screen.height() - 714) / 2));
    QCOMPARE(modal->parentWidget(), window);
}

void TestServicePages::renewalTakesTheSelectedRows()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    QTRY_VERIFY_WITH_TIMEOUT(registry->getDeviceList(FilterAll).size() >= 3, 20000);
    // No selected row: nothing opens, whatever the id.
    QVERIFY(QMetaObject::invokeMethod(window, "showRenewal", Q_ARG(QString, QStringLiteral("CP1001"))));
    QVERIFY(nextVisit(2500).isEmpty());
    QVERIFY(!window->findChild<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly)->isVisible());

    QSharedPointer<Device::DevicePhone> a, b;
    QVERIFY(registry->getDeviceById(QStringLiteral("CP1002"), b));
    QVERIFY(registry->getDeviceById(QStringLiteral("CP1001"), a));
    b->getListItem()->pSetSelected(true);
    a->getListItem()->pSetSelected(true);
    QVERIFY(QMetaObject::invokeMethod(window, "showRenewal", Q_ARG(QString, QString())));
    const QString renewal = base + "/static/home.html#/device-renewal?isPC=1&token=" + token;
    QCOMPARE(nextVisit().value("href").toString(), encoded(renewal + "&device=CP1001,CP1002"));
    QVERIFY(QMetaObject::invokeMethod(window, "showRenewal", Q_ARG(QString, QStringLiteral("CP1007"))));
    QCOMPARE(nextVisit().value("href").toString(), encoded(renewal + "&device=CP1007"));
    a->getListItem()->pSetSelected(false);
    b->getListItem()->pSetSelected(false);
    QMetaObject::invokeMethod(window, "goToUrl", Q_ARG(QString, QString()));
}

void TestServicePages::embeddedViewRestoresTheHiddenPanel()
{
    auto* toggle = child<QPushButton>("btnContract");
    QVERIFY(child("frame_left")->isVisible());
    toggle->click();
    QVERIFY(!child("frame_left")->isVisible());
    QMetaObject::invokeMethod(window, "showShop");
    QVERIFY(!toggle->isVisible());
    QVERIFY(!child("pushButton_size")->isVisible());
    QVERIFY(!child("pushButton_trans")->isVisible());
    // A second page while one is shown changes nothing of what is restored.
    QMetaObject::invokeMethod(window, "showHelp");
    QMetaObject::invokeMethod(window, "goToUrl", Q_ARG(QString, QString()));
    QVERIFY(!child("frame_left")->isVisible());
    QVERIFY(!child("label_sta")->isVisible());
    QVERIFY(toggle->isVisible());
    QVERIFY(child("pushButton_size")->isVisible());
    QCOMPARE(child<QPushButton>("pushButton_upload")->text(), QStringLiteral("文件上传"));
    toggle->click();
    QVERIFY(child("frame_left")->isVisible());
    // Shown before: shown again after the page.
    QMetaObject::invokeMethod(window, "showShop");
    QVERIFY(!child("frame_left")->isVisible());
    QMetaObject::invokeMethod(window, "goToUrl", Q_ARG(QString, QString()));
    QVERIFY(child("frame_left")->isVisible());
    QVERIFY(child("label_sta")->isVisible());
}

void TestServicePages::urlChangedAddresses_data()
{
    QTest::addColumn<QString>("address"); // after the base
    QTest::addColumn<bool>("closesView");
    QTest::addColumn<bool>("opensContact");
    QTest::newRow("exact home") << "/static/home.html#/" << true << false;
    QTest::newRow("home with a suffix") << "/static/home.html#/x" << false << false;
    QTest::newRow("home with a query") << "/static/home.html?a=1#/" << false << false;
    QTest::newRow("type=online") << "/static/help.html?type=online" << false << true;
    QTest::newRow("type=online in a second ?") << "/static/help.html?a=1?type=online#/x" << false << true;
    QTest::newRow("type=online after #") << "/static/home.html#/x?type=online" << false << false;
}

void TestServicePages::urlChangedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, closesView);
    QFETCH(bool, opensContact);
    // A route of its own, so the page reports it again.
    QMetaObject::invokeMethod(window, "showUpgrade",
                              Q_ARG(QString, QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(nextVisit().contains("href"));
    auto* view = window->findChild<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(view->isVisible());
    QSignalSpy refresh(WSNotice::instance(), &WSNotice::updateSig);
    QVERIFY(QMetaObject::invokeMethod(window, "onUrlChanged", Q_ARG(QUrl, QUrl(base + address))));
    QCOMPARE(view->isVisible(), !closesView);
    QCOMPARE(refresh.count(), closesView ? 1 : 0);
    const QJsonObject visit = nextVisit(opensContact ? 10000 : 1500);
    if (opensContact) {
        QVERIFY(visit.value("href").toString().contains(QLatin1String("/static/kf.html?uid=")));
        OnlinContact* contact = dialogShowing(QStringLiteral("客服在线时间：周一至周日8:30到23:30"));
        QVERIFY(contact);
        contact->hide();
    } else {
        QVERIFY(visit.isEmpty());
    }
    QMetaObject::invokeMethod(window, "goToUrl", Q_ARG(QString, QString()));
}

void TestServicePages::homeLinkClosesTheView()
{
    QMetaObject::invokeMethod(window, "showUpgrade", Q_ARG(QString, QStringLiteral("link")));
    QVERIFY(nextVisit().contains("href"));
    auto* view = window->findChild<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly);
    QSignalSpy refresh(WSNotice::instance(), &WSNotice::updateSig);
    // The page itself goes to the service's home page.
    view->page()->runJavaScript(QStringLiteral("document.getElementById('home').click();"));
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 10000);
    QCOMPARE(refresh.count(), 1);
    QVERIFY(child("frame_left")->isVisible());
}

void TestServicePages::newMachineFromAControlWindowThenDestroyed()
{
    auto* control = new ControlWindowDialog(window, true);
    control->setWindowTitle(QStringLiteral("control"));
    control->show();
    connect(control, &ControlWindowDialog::newPhoneSig, window, &MainWindow::NewSpecPhone);
    QDialog* seen = nullptr;
    const QJsonObject visit = runModal([&] { emit control->newPhoneSig(QStringLiteral("CP1004")); }, &seen);
    QCOMPARE(visit.value("href").toString(),
             encoded(base + "/#/new-machine?token=" + token + "&device=CP1004"));
    QPointer<QDialog> page = seen;
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), control);
    QVERIFY(page->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(page->isWindow());

    // Opened again from the main window it stays above that control window.
    QVERIFY(QMetaObject::invokeMethod(window, "code"));
    QVERIFY(nextVisit().contains("href"));
    QCOMPARE(page->parentWidget(), control);
    page->hide();

    delete control;
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), window);
    QVERIFY(QMetaObject::invokeMethod(window, "code"));
    QCOMPARE(nextVisit().value("href").toString(),
             encoded(base + "/static/home.html#/activation-code?isPC=1&token=" + token));
    QVERIFY(page->isVisible());
    QCOMPARE(page->windowTitle(), QStringLiteral("激活码"));
    page->hide();
}

QTEST_MAIN(TestServicePages)
#include "tst_servicepages.moc"
