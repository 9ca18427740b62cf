// The client's main road as a user walks it, against simcloud on the test's
// own display: sign-in through the login page, the rows, the live grid, the
// control window with input at the phone, a group chosen by its hot-key and
// synced input to its phones, a file sent to two phones, and a service page
// over the grid and back. A screenshot at each stage. The stages build on
// each other and run in order; one main window for the whole run.
#include "cloud/Login.h"
#include "cloud/transfer/PMiniItem.h"
#include "cloud/transfer/UploadDevs.h"
#include "cloud/transfer/UploadDevsForm.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/SwitchButton.h"
#include "mainwindow/MainWindow.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/tile/Phone.h"
#include "tests/support/LoginPage.h"
#include "tests/support/MainRoad.h"
#include "tests/support/MainWindowTest.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>

using Device::DeviceManager;

namespace {

const QStringList fixtureIds = {"CP1001", "CP1002", "CP1003", "CP1004",
                                "CP1005", "CP1006", "CP1007", "CP1008"};
// Cast as tiles: three of the group "工作室A" (CP1001 to CP1004) and one of "测试组".
const QStringList tileIds = {"CP1001", "CP1002", "CP1004", "CP1005"};
const QStringList groupIds = {"CP1001", "CP1002", "CP1003", "CP1004"};

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void signInThroughTheLoginPage();
    void rowsAfterSignIn();
    void checkedRowsMakeALiveGrid();
    void controlWindowTakesInput();
    void groupHotKeyAndSyncedInput();
    void fileToTwoPhones();
    void servicePageOverTheGridAndBack();

private:
    void shot(const QString& name);
    ControlWindowQOpenGL* view() const
    {
        return static_cast<ControlWindowQOpenGL*>(window->mainControlWindow()->getControlRender());
    }

    SimCloud sim;
    QTemporaryDir workDir;
    QString shotDir;
    MainWindow* window = nullptr;
    PListView* list = nullptr;
    PhonePanel* grid = nullptr;
};

// The whole screen, so that windows beside the main window show as well.
void TestEndToEnd::shot(const QString& name)
{
    QTest::qWait(300);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(screen.save(shotDir + QLatin1Char('/') + name));
}

void TestEndToEnd::initTestCase()
{
    // As the program-file check leaves it for a folder without a sibling.
    oppositeExeName.set(QString());
    QVERIFY(workDir.isValid());
    shotDir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shotDir);
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY2(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("version")}) == 0,
             "xdotool is missing");
    QVERIFY(sim.start());
    // The object store's stand-in, as run.sh points the client at it.
    qputenv("STORAGE_UPLOAD_URL", (sim.baseUrl() + QStringLiteral("/storage/upload")).toUtf8());
}

void TestEndToEnd::init()
{
    if (QByteArray(QTest::currentTestFunction()) != "signInThroughTheLoginPage")
        QVERIFY2(window, "the main window was not made");
}

void TestEndToEnd::cleanupTestCase()
{
    // The process ends without destructors (see main), so simcloud goes now.
    sim.stop();
}

// No token: the constructor waits in the modal login page, where the user signs in.
void TestEndToEnd::signInThroughTheLoginPage()
{
    sessionToken.set(QString());
    bool pageShot = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* login = qobject_cast<Login*>(QApplication::activeModalWidget());
        if (!login)
            return;
        user.stop();
        const auto fill = [&, login] {
            if (!pageShot) {
                pageShot = true;
                QTest::qWait(300);
                login->grab().save(shotDir + QStringLiteral("/1-login.png"));
            }
            submitDemoLogin(login);
        };
        connect(login->view(), &QWebEngineView::loadFinished, login, fill);
    });
    user.start(50);
    window = new MainWindow;
    QVERIFY(pageShot);
    QVERIFY(sessionToken.get().startsWith(QLatin1String("tok-demo-")));
    // As main does after a sign-in through the page.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    list = window->findChild<PListView*>(QStringLiteral("graphicsView_list"));
    grid = window->findChild<PhonePanel*>(QStringLiteral("graphicsView_table"));
    QVERIFY(list && grid);
}

void TestEndToEnd::rowsAfterSignIn()
{
    QTRY_VERIFY_WITH_TIMEOUT(!window->refreshPending(), 20000);
    QTRY_COMPARE(window->totalDevices(), fixtureIds.size());
    for (const QString& id : fixtureIds) {
        PListItem* r = rowOf(list, id);
        QVERIFY2(r && r->isVisible(), qPrintable(id));
    }
    shot(QStringLiteral("2-rows.png"));
}

void TestEndToEnd::checkedRowsMakeALiveGrid()
{
    for (const QString& id : tileIds)
        QVERIFY2(clickRow(list, id, true), qPrintable(id));
    DeviceManager* registry = DeviceManager::instance();
    for (const QString& id : tileIds) {
        QVERIFY2(waitFor([&] { return registry->getPhone(id) != nullptr; }, 10000), qPrintable(id));
        QVERIFY2(waitFor([&] { return !deviceOf(id)->isOffline(); }, 20000), qPrintable(id));
        std::shared_ptr<Phone> tile = registry->getPhone(id);
        QVERIFY2(waitFor([&] { return colourCount(tile->videoView()->grabImage()) > 8; }, 10000),
                 qPrintable(id));
    }
    shot(QStringLiteral("3-grid.png"));
}

void TestEndToEnd::controlWindowTakesInput()
{
    const QString id = QStringLiteral("CP1001");
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(id);
    // A tile takes double clicks once it has been online a moment.
    QTest::qWait(1000);
    grid->layoutPhones();
    QTest::qWait(200);
    const QGraphicsProxyWidget* video = tile->videoItem();
    const QPoint at = grid->mapFromScene(video->mapToScene(video->boundingRect().center()));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ControlWindowDialog* control = window->mainControlWindow();
    QTRY_VERIFY(control->isVisible());
    QCOMPARE(control->controlPhoneId(), id);
    ControlWindowQOpenGL* v = view();
    QVERIFY(waitFor([&] { return v->getFrameSize().isValid(); }, 10000));
    QTest::qWait(600);
    QVERIFY(waitFor([&] { return colourCount(v->grabFramebuffer()) > 8; }, 10000));

    clearPhoneEvents(sim, id);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(v->width() / 2, v->height() / 2));
    const QJsonArray touches = waitPhoneEvents(sim, id, "touch", 2);
    QVERIFY(touches.size() >= 2);
    const QJsonObject down = touches.at(0).toObject();
    QVERIFY(qAbs(down.value("x").toDouble() - 0.5 * down.value("refWidth").toDouble()) <= 2.0);
    QVERIFY(qAbs(down.value("y").toDouble() - 0.5 * down.value("refHeight").toDouble()) <= 2.0);
    QTest::keyClick(v, Qt::Key_A);
    QCOMPARE(waitPhoneEvents(sim, id, "key", 2).size(), 2);
    shot(QStringLiteral("4-control.png"));
}

// The group's hot-key, pressed on the display, shows the group in both views; with the
// keyboard switch on, a key in the control window reaches every selected phone of it.
void TestEndToEnd::groupHotKeyAndSyncedInput()
{
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    QVERIFY(QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}) == 0);
    QTRY_VERIFY(window->groupNameAt() == QStringLiteral("工作室A"));
    for (const QString& id : fixtureIds)
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(list, id)->isVisible(), groupIds.contains(id), 5000);
    DeviceManager* registry = DeviceManager::instance();
    QTRY_VERIFY(!registry->getPhone(QStringLiteral("CP1005"))->isVisible());
    QVERIFY(registry->getPhone(QStringLiteral("CP1002"))->isVisible());

    // Select the group's rows; the keyboard switch on.
    for (const QString& id : groupIds)
        QVERIFY2(clickRow(list, id, false), qPrintable(id));
    for (const QString& id : groupIds)
        QTRY_VERIFY2(rowOf(list, id)->isPSelected(), qPrintable(id));
    auto* keySwitch = window->findChild<SwitchButton*>(QStringLiteral("SB_SameKeyboard"));
    QVERIFY(keySwitch);
    QTest::mouseClick(keySwitch, Qt::LeftButton);
    QVERIFY(keySwitch->isChecked());

    const QStringList all = tileIds + QStringList{QStringLiteral("CP1003")};
    for (const QString& id : all)
        clearPhoneEvents(sim, id);
    QTest::keyClick(view(), Qt::Key_B);
    // The group's cast phones; CP1003 is selected but not cast, CP1005 not in the group.
    for (const char* id : {"CP1001", "CP1002", "CP1004"})
        QVERIFY2(waitPhoneEvents(sim, id, "key", 2).size() == 2, id);
    QTest::qWait(300);
    QCOMPARE(phoneEvents(sim, "CP1003", "key").size(), 0);
    QCOMPARE(phoneEvents(sim, "CP1005", "key").size(), 0);
    shot(QStringLiteral("5-group.png"));
    QTest::mouseClick(keySwitch, Qt::LeftButton);
}

// Two phones selected; the upload button's file dialog, then the transfer window.
void TestEndToEnd::fileToTwoPhones()
{
    const QStringList two = {QStringLiteral("CP1001"), QStringLiteral("CP1002")};
    for (const QString& id : fixtureIds)
        if (PListItem* r = rowOf(list, id))
            r->pSetSelected(two.contains(id));
    const QString file = workDir.filePath(QStringLiteral("notes.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(200 * 1024, 'n'));
    }

    bool chosen = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        user.stop();
        chosen = true;
        // As a user types the name once the folder's listing has loaded.
        QTimer::singleShot(300, dialog, [dialog, file] {
            dialog->setDirectory(QFileInfo(file).absolutePath());
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
    });
    user.start(50);
    auto* upload = window->findChild<QPushButton*>(QStringLiteral("pushButton_upload"));
    QVERIFY(upload);
    upload->click();
    QTRY_VERIFY(chosen);

    UploadDevs* transfer = nullptr;
    QVERIFY(waitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<UploadDevs*>(w); t && t->isVisible())
                    transfer = t;
            return transfer != nullptr;
        },
        10000));
    QCOMPARE(transfer->tileMap().size(), 2);
    transfer->form()->pushButton->click();
    const auto states = [&] {
        QStringList out{QStringLiteral("work %1").arg(transfer->getWorkState())};
        for (auto it = transfer->tileMap().cbegin(); it != transfer->tileMap().cend(); ++it)
            out << QStringLiteral("%1 %2 %3%").arg(it.key()).arg(it.value()->state).arg(it.value()->progress);
        return out.join(QStringLiteral(", "));
    };
    QVERIFY2(waitFor([&] { return transfer->getWorkState() == 5; }, 60000), qPrintable(states()));
    const QByteArray hash = sha256Of(file);
    for (const QString& id : two) {
        const QJsonArray got = sim.get(QStringLiteral("/sim/transfer/received?device=") + id).array();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0).toObject().value("sha256").toString().toLatin1(), hash);
    }
    QVERIFY(sim.get(QStringLiteral("/sim/transfer/received?device=CP1004")).array().isEmpty());
    shot(QStringLiteral("6-transfer.png"));
    transfer->close();
}

// The purchase page over the grid; the list button brings the grid back.
void TestEndToEnd::servicePageOverTheGridAndBack()
{
    auto* page = window->findChild<QWebEngineView*>();
    QVERIFY(page);
    QSignalSpy loaded(page, &QWebEngineView::loadFinished);
    auto* shop = window->findChild<QPushButton*>(QStringLiteral("pushButton_shop"));
    QVERIFY(shop);
    shop->click();
    QVERIFY(loaded.wait(15000));
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(page->isVisible());
    QCOMPARE(page->geometry(), grid->geometry());
    shot(QStringLiteral("7-page.png"));

    auto* upload = window->findChild<QPushButton*>(QStringLiteral("pushButton_upload"));
    QCOMPARE(upload->text(), QStringLiteral("设备列表"));
    upload->click();
    QTRY_VERIFY(!page->isVisible());
    QCOMPARE(upload->text(), QStringLiteral("文件上传"));
    QVERIFY(grid->isVisible());
    shot(QStringLiteral("8-back.png"));
}

int main(int argc, char** argv)
{
    runMainWindowTest<TestEndToEnd>(argc, argv);
}

#include "tst_endtoend.moc"
