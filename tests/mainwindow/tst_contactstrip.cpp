// The main window's contact strip against simcloud: the title bar's headers,
// the four labels and their places, the QR pop-up under "专属导师" with a
// served picture, a 404 picture and file: addresses (never read), the
// labels' clicks and hover; and the status counters filtering the list and
// the grid together. One signed-in window per process, never destroyed: its
// destructor ends the process.
#include "cloud/Login.h"
#include "control/window/ControlWindowDialog.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/settings/Setting.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/widgets/ContactWX.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/StatNums.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/MainWindowTest.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// Put into sessionToken before the window is built, so the window starts with a session already in
// place.
const QString fixtureToken = QStringLiteral("tok-demo-fixture");

// Every message since the last clear. rerunStrip empties it just before the strip is rebuilt, so a
// check made right afterwards doesn't see messages from earlier data rows.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

// Records the text, then hands the message on to the handler that was installed before, so it
// still reaches the normal test output.
void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    capturedLog << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Matches only the fixed start of the line, so any reason for the failure counts. stripPicture
// checks the exact reason itself where it matters.
bool failedDownloadLogged()
{
    for (const QString& line : capturedLog)
        if (line.startsWith(QLatin1String("curl_easy_perform() failed: ")))
            return true;
    return false;
}

} // namespace

// The slots share one window and one simcloud, and Qt Test runs them in the order declared here.
// That order matters: headersAndStripAtStart expects the fixture's own values and so must run
// before the first rerunStrip, whose changes stay in place for later slots.
class TestContactStrip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void headersAndStripAtStart();
    void stripPicture_data();
    void stripPicture();
    void stripPlacedFromTheRightOnResize();
    void statusCountersFilterBothViews_data();
    void statusCountersFilterBothViews();
    void registryAndOrientationLinks();
    // Last: the help page it opens covers the grid.
    void labelClicksAndHover();
    void cleanupTestCase();

private:
    // Sets the inviter fields at simcloud, reloads the user record and reruns the strip.
    void rerunStrip(const QJsonObject& inviter, bool claimFree = true);
    // Null when the window has no such label, which the tests use to check that the tutor label is
    // absent. Look the label up again after each rerun, because a rerun replaces the labels.
    QLabel* label(const char* name) const
    {
        return window->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
    // The null name matches any object name, so the pop-up is found by type alone among the
    // window's direct children. Null when the strip has no tutor entry.
    ContactWX* qr() const { return window->findChild<ContactWX*>(QString(), Qt::FindDirectChildrenOnly); }
    // Absolute path, because the current directory changes before the first screenshot is saved.
    QString shotDir;
    SimCloud sim;
    // The process's current directory during the tests, and the home of the picture behind the
    // file: addresses.
    QTemporaryDir workDir;
    MainWindow* window = nullptr;
};

void TestContactStrip::initTestCase()
{
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    // Must be resolved before setCurrent below. Afterwards the same relative name would point into
    // the temporary directory, which is removed at the end.
    shotDir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(shotDir);
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    previousHandler = qInstallMessageHandler(captureMessages);
    // One expiring phone that can stream, beside the fixture's one in maintenance (CP1007).
    QVERIFY(
        sim.post(QStringLiteral("/sim/devices"), QJsonDocument(QJsonObject{{"id", "CP1008"}, {"status", 2}}))
            .object()
            .value("ok")
            .toBool());
    sessionToken.set(fixtureToken);
    window = new MainWindow;
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// Changes the user at simcloud, makes the window's Login fetch the record again, then rebuilds the
// strip. The fetch has to come before the rebuild, or the strip would be made from the old inviter
// fields.
void TestContactStrip::rerunStrip(const QJsonObject& inviter, bool claimFree)
{
    const QJsonObject patch{{"InviterInfo", inviter},
                            {"Balance", QJsonObject{{"ClaimFreeProduct", claimFree}}}};
    QVERIFY(sim.post(QStringLiteral("/sim/user"), QJsonDocument(patch)).object().value("changed").toInt() >
            0);
    auto* login = window->findChild<Login*>();
    QVERIFY(login);
    login->refreshUserInfo();
    // Cleared after the user record is reloaded and before the strip is rebuilt, so a failed
    // download found later belongs to the strip and not to the reload.
    capturedLog.clear();
    // Called by name through the meta-object: renaming refreshContact still compiles and only
    // fails here at run time. Window and test share a thread, so the call is direct and the strip
    // is rebuilt when it returns.
    QVERIFY(QMetaObject::invokeMethod(window, "refreshContact"));
}

// The default fixture: a served QR picture, the QQ group and the inviter's line.
void TestContactStrip::headersAndStripAtStart()
{
    const TitleBar* bar = window->findChild<TitleBar*>(QStringLiteral("CTitleBar"));
    QVERIFY(bar);
    QCOMPARE(bar->headline, QStringLiteral("云手机"));
    QCOMPARE(bar->sideNote, appVersion);
    QCOMPARE(bar->footnote, QStringLiteral("http://127.0.0.1/cloud"));

    QVERIFY(label("tutorLabel"));
    QCOMPARE(label("tutorLabel")->text(), QStringLiteral("专属导师"));
    QCOMPARE(label("onlineServiceLabel")->text(), QStringLiteral("在线客服"));
    QCOMPARE(label("tutorialLabel")->text(), QStringLiteral("使用教程"));
    // The number is the fixture's. stripPicture later replaces it with 778899, and
    // stripPlacedFromTheRightOnResize puts 100002 back.
    QCOMPARE(label("qqGroupLabel")->text(), QStringLiteral("QQ交流群:100002"));
    QCOMPARE(label("qqGroupLabel")->size(), QSize(160, 36));
    QCOMPARE(label("tutorialLabel")->size(), QSize(80, 36));
    QVERIFY(label("tutorialLabel")->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    QVERIFY(label("onlineServiceLabel")->styleSheet().contains(QLatin1String("underline")));
    QVERIFY(!label("qqGroupLabel")->styleSheet().contains(QLatin1String("underline")));

    ContactWX* popup = qr();
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());
    QCOMPARE(popup->entries().size(), 1);
    QCOMPARE(popup->entries().at(0).name, QStringLiteral("微信扫码添加专属导师"));
    // The picture is already loaded while the pop-up is still hidden, so no hover is needed to
    // fetch it.
    QVERIFY(!popup->entries().at(0).image.isNull());
    // The cover shows the gift picture: the fixture's user may claim a phone.
    auto* cover = window->findChild<CoverWidget2*>();
    QVERIFY(cover);
}

// "tutor" says whether the label and its pop-up exist at all, "picture" whether the image loads,
// and "logged" whether a failed download is reported. A bad address costs only the picture; only
// an empty one removes the label.
void TestContactStrip::stripPicture_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("tutor");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("logged");
    // A real picture on disk, so that a file: address would load if it were read.
    const QString onDisk = workDir.filePath(QStringLiteral("qr-on-disk.png"));
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    // If the file were missing, the two file: rows would show no picture for that reason alone and
    // prove nothing.
    QVERIFY(image.save(onDisk));
    const QString fileUrl = QUrl::fromLocalFile(onDisk).toString();
    QTest::newRow("served") << "/static/contact/qr.png" << true << true << false;
    QTest::newRow("404 picture") << "/static/contact/missing.png" << true << false << true;
    QTest::newRow("file: address") << fileUrl << true << false << true;
    QTest::newRow("redirect to file:")
        << "/static/contact/moved?to=" + QString::fromLatin1(QUrl::toPercentEncoding(fileUrl)) << true
        << false << true;
    // Nothing is downloaded here, so no failure is logged either.
    QTest::newRow("no address") << QString() << false << false << false;
}

void TestContactStrip::stripPicture()
{
    QFETCH(QString, address);
    QFETCH(bool, tutor);
    QFETCH(bool, picture);
    QFETCH(bool, logged);
    rerunStrip(QJsonObject{{"PCCloudVX", address}, {"PCCloudQQGroup", "778899"}});
    // Each run replaces the strip: one label of each name.
    QCOMPARE(window->findChildren<QLabel*>(QStringLiteral("onlineServiceLabel"), Qt::FindDirectChildrenOnly)
                 .size(),
             1);
    QCOMPARE(window->findChildren<ContactWX*>(QString(), Qt::FindDirectChildrenOnly).size(), tutor ? 1 : 0);
    QCOMPARE(label("qqGroupLabel")->text(), QStringLiteral("QQ交流群:778899"));
    QCOMPARE(bool(label("tutorLabel")), tutor);
    QCOMPARE(failedDownloadLogged(), logged);
    // Without a tutor label there is no pop-up to look into or hover over.
    if (!tutor)
        return;
    ContactWX* popup = qr();
    QCOMPARE(popup->entries().size(), 1);
    QCOMPARE(!popup->entries().at(0).image.isNull(), picture);
    // Covers both the direct file: address and the redirect to one. The exact text shows that the
    // transfer was refused because of its protocol, not because a file could not be found.
    if (address.startsWith(QLatin1String("file:")) || address.contains(QLatin1String("file%3A")))
        QVERIFY(capturedLog.contains(QStringLiteral("curl_easy_perform() failed: Unsupported protocol")));
    // The name shows also without a picture.
    QEvent enter(QEvent::Enter);
    // Sent straight to the label, so the hover is handled before the call returns and doesn't
    // depend on where the real pointer is.
    QApplication::sendEvent(label("tutorLabel"), &enter);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->label_name1->text(), QStringLiteral("微信扫码添加专属导师"));
    QCOMPARE(!popup->label_img1->pixmap(Qt::ReturnByValue).isNull(), picture);
    // Makes the row name fit for a file name: "file: address" becomes "file:-address" and, once
    // the colon is removed below, "strip-file-address.png".
    QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    window->grab(QRect(window->width() - 700, 0, 700, 260))
        .save(shotDir + "/strip-" + tag.remove(QLatin1Char(':')) + ".png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label("tutorLabel"), &leave);
    QVERIFY(!popup->isVisible());
}

// Right to left from 120 px before the window's right edge, each label just
// left of the one before; without the tutor label the others move right.
void TestContactStrip::stripPlacedFromTheRightOnResize()
{
    for (const bool withTutor : {true, false}) {
        rerunStrip(QJsonObject{{"PCCloudVX", withTutor ? "/static/contact/qr.png" : ""}});
        // A maximized window need not keep a size set by resize, so it is brought back to normal
        // first. It stays that way for the later slots.
        window->showNormal();
        for (const int width : {1500, 1700}) {
            window->resize(width, 820);
            // The window system may apply the new size later, so the width is polled before any
            // label is measured.
            QTRY_COMPARE(window->width(), width);
            // At width 1500 the first label must end at x = 1380, and at 1700 at x = 1580. Each
            // label found then moves this edge to its own left side.
            int right = width - 120;
            for (const char* name : {"tutorLabel", "onlineServiceLabel", "tutorialLabel", "qqGroupLabel"}) {
                QLabel* l = label(name);
                if (!l) {
                    // The only label that may be missing is the tutor's, and only in the second
                    // pass. The edge is left unchanged, so the online service label must then end
                    // where the tutor label did.
                    QVERIFY(!withTutor && QByteArray(name) == "tutorLabel");
                    continue;
                }
                QCOMPARE(l->y(), 0);
                QCOMPARE(l->x() + l->width(), right);
                right = l->x();
            }
        }
    }
    // Brings back the tutor label, which labelClicksAndHover needs, and the fixture's group
    // number.
    rerunStrip(QJsonObject{{"PCCloudVX", "/static/contact/qr.png"}, {"PCCloudQQGroup", "100002"}});
}

// The registry's select-all and hide requests, the orientation button and its icon and option.
void TestContactStrip::registryAndOrientationLinks()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    auto* all = window->findChild<QCheckBox*>(QStringLiteral("checkBox_all"));
    QVERIFY(all);
    // setChecked doesn't emit clicked, while a simulated click would. A count of zero therefore
    // shows that the registry's request changes the box without acting as a user's press.
    int clicks = 0;
    connect(all, &QCheckBox::clicked, this, [&clicks] { ++clicks; });
    emit registry->selectedAll(true);
    QVERIFY(all->isChecked());
    emit registry->selectedAll(false);
    QVERIFY(!all->isChecked());
    QCOMPARE(clicks, 0);

    ControlWindowDialog* control = window->mainControlWindow();
    // Shown first, so that the hide request has something to hide.
    control->show();
    emit registry->hideControlDialog();
    QVERIFY(!control->isVisible());

    auto* panel = window->findChild<PhonePanel*>(QStringLiteral("graphicsView_table"));
    auto* trans = window->findChild<QPushButton*>(QStringLiteral("pushButton_trans"));
    QVERIFY(panel && trans);
    // QIcon has no equality operator, so both icons are drawn at 25 x 25 and their pixels
    // compared.
    const auto iconIs = [trans](const char* path) {
        return trans->icon().pixmap(25, 25).toImage() ==
               QIcon(QString::fromLatin1(path)).pixmap(25, 25).toImage();
    };
    const bool before = panel->horizon();
    QCOMPARE(showHorizon.get(), before);
    // Two presses: the first gives !before, the second returns to before, so the grid and the
    // saved option end as they began.
    for (int i = 1; i <= 2; ++i) {
        QTest::mouseClick(trans, Qt::LeftButton);
        const bool now = (i % 2) ? !before : before;
        QCOMPARE(panel->horizon(), now);
        QCOMPARE(showHorizon.get(), now);
        QVERIFY(iconIs(now ? ":/resource/btn/btn_trans_tov.png" : ":/resource/btn/btn_trans_toh.png"));
    }
    // The paste hot-key reaches the main control window's paste.
    auto* settings = window->findChild<Setting*>();
    QVERIFY(settings);
    QSignalSpy pastes(control, &ControlWindowDialog::PasteSig);
    emit settings->pasteSig();
    QCOMPARE(pastes.size(), 1);

    // Its new-device button opens the service's new-device page, a modal dialog: closed once the page is
    // asked for.
    sim.clearRequests();
    bool requested = false;
    QElapsedTimer waited;
    waited.start();
    // Has to run before newPhoneSig is emitted: the modal dialog holds up that call, and only a
    // timer firing inside the dialog's own event loop can close it.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        requested = requested || !sim.requests(QStringLiteral("/")).isEmpty();
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // After 15 seconds the dialog is closed even if no page was requested, so the test fails
        // at the check on "requested" instead of hanging.
        if (modal && (requested || waited.elapsed() > 15000))
            modal->reject();
    });
    closer.start(100);
    emit control->newPhoneSig(QStringLiteral("CP1001"));
    closer.stop();
    QVERIFY(requested);

    // The control window's orientation switch turns the grid as well.
    emit control->horizonChangedSig(!before);
    QCOMPARE(panel->horizon(), !before);
    emit control->horizonChangedSig(before);
    QCOMPARE(panel->horizon(), before);
}

// Presses open the customer-service and help pages; hover shows the hand and the QR pop-up.
void TestContactStrip::labelClicksAndHover()
{
    QLabel* service = label("onlineServiceLabel");
    QLabel* tutorial = label("tutorialLabel");
    QVERIFY(service && tutorial);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(service, &enter);
    QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
    QApplication::sendEvent(service, &leave);
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    QApplication::sendEvent(tutorial, &enter);
    QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
    QApplication::sendEvent(tutorial, &leave);

    sim.clearRequests();
    // The right button must do nothing. This is tried before the left press, whose request would
    // otherwise already be recorded, and the wait gives an unwanted request time to arrive.
    QTest::mouseClick(service, Qt::RightButton);
    QTest::qWait(500);
    QVERIFY(sim.requests(QStringLiteral("/static/kf.html")).isEmpty());
    QTest::mouseClick(service, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.requests(QStringLiteral("/static/kf.html")).isEmpty(), 15000);
    QTest::mouseClick(tutorial, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.requests(QStringLiteral("/static/help.html")).isEmpty(), 15000);

    // The screenshot with the pop-up open under its label.
    QLabel* tutor = label("tutorLabel");
    QVERIFY(tutor && qr());
    QApplication::sendEvent(tutor, &enter);
    // The labels sit at y = 0, so a pop-up at y equal to the label's height starts directly
    // beneath it, with left edges aligned.
    QCOMPARE(qr()->pos(), QPoint(tutor->x(), tutor->height()));
    QTest::qWait(200);
    window->grab().save(shotDir + "/mainwindow-contactstrip.png");
    window->grab(QRect(window->width() - 800, 0, 800, 260)).save(shotDir + "/contactstrip.png");
    QApplication::sendEvent(tutor, &leave);
}

// "button" is the counter's object name, "rows" the ids left visible in the list and "tiles" those
// left in the grid. Both lists must be in sorted order, because the visible ids are sorted before
// they are compared.
void TestContactStrip::statusCountersFilterBothViews_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("tiles");
    // CP1007 is in maintenance (no tile can go live), CP1008 expiring.
    QTest::newRow("expiring") << "btn_outdate" << QStringList{"CP1008"} << QStringList{"CP1008"};
    QTest::newRow("maintenance") << "btn_fix" << QStringList{"CP1007"} << QStringList{};
    // All eight rows stay, but only three tiles: the ones the test itself sets live.
    QTest::newRow("online (every state)")
        << "btn_online"
        << QStringList{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005", "CP1006", "CP1007", "CP1008"}
        << QStringList{"CP1001", "CP1002", "CP1008"};
}

void TestContactStrip::statusCountersFilterBothViews()
{
    QFETCH(QString, button);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, tiles);
    using Device::DeviceManager;
    // The fixture's seven phones and CP1008, added in initTestCase.
    QTRY_COMPARE_WITH_TIMEOUT(window->totalDevices(), 8, 20000);
    DeviceManager* registry = DeviceManager::instance();
    const QStringList live{"CP1001", "CP1002", "CP1008"};
    for (const QString& id : live) {
        QSharedPointer<Device::DevicePhone> device;
        QVERIFY(registry->getDeviceById(id, device));
        // The window is shared between data rows, so from the second row on these phones may
        // already be checked.
        if (!device->getListItem()->isChecked())
            device->getListItem()->pSetChecked(true);
    }
    // Waits until each tile exists, is switched on and isn't offline. Filtering earlier could miss
    // a tile merely because it had not started yet.
    for (const QString& id : live)
        QTRY_VERIFY_WITH_TIMEOUT(registry->getPhone(id) && registry->getPhone(id)->getOnOff() &&
                                     !registry->getPhone(id)->getDevOffline(),
                                 20000);
    auto* counters = window->findChild<StatNums*>();
    QVERIFY(counters);
    auto* press = counters->findChild<QPushButton*>(button);
    QVERIFY(press);
    QTest::mouseClick(press, Qt::LeftButton);
    QVERIFY(press->isChecked());

    // Asks the registry for every device and tests the widgets themselves, so the result shows
    // what the filter hid. Devices without a list item are skipped.
    const auto visibleRows = [registry] {
        QStringList ids;
        for (const QSharedPointer<Device::DevicePhone>& d : registry->getDeviceList(FilterAll))
            if (d->getListItem() && d->getListItem()->isVisible())
                ids << d->getId();
        ids.sort();
        return ids;
    };
    // The same for the grid; a device without a tile counts as not visible.
    const auto visibleTiles = [registry] {
        QStringList ids;
        for (const QSharedPointer<Device::DevicePhone>& d : registry->getDeviceList(FilterAll))
            if (d->getPhone() && d->getPhone()->isVisible())
                ids << d->getId();
        ids.sort();
        return ids;
    };
    // Polled, so the views may take a moment to follow the press.
    QTRY_COMPARE(visibleRows(), rows);
    QTRY_COMPARE(visibleTiles(), tiles);
    window->grab().save(shotDir + "/status-" + button + ".png");
}

// Puts the earlier message handler back and stops simcloud. The window is left alone on purpose,
// since destroying it would end the process.
void TestContactStrip::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    sim.stop();
}

int main(int argc, char** argv)
{
    runMainWindowTest<TestContactStrip>(argc, argv);
}

#include "tst_contactstrip.moc"
