// The control window against simcloud's phones, with tiles made by the
// device registry: a double-clicked tile shown live with its header, input
// and tool buttons landing in the phone's log, the sync targets, the device
// operations and the screenshot poll with every outcome, the app operations,
// the sizes and the layout switch, the per-phone window, and the paste window
// beside it.
#include "control/clipboard/Clips.h"
#include "control/panels/MoreButtons.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyButton.h"
#include "control/window/MyCheckBox.h"
#include "control/window/MyTextEdit.h"
#include "control/window/NewPhoneDlg.h"
#include "control/window/Ui_ControlWindow.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/TitleBar.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/ControlFixture.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

using Device::DeviceManager;
using Device::DevicePhone;

namespace {

// A one-colour frame of the given size. The size tests feed such frames straight into a view, so
// they need no phone and depend on nothing but width and height.
QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(30, 120, 200));
    return image;
}

// Answers the message boxes and dialogs that open while it lives: clicks the
// named button of each and keeps their texts.
class BoxAnswerer : public QObject {
public:
    // Has to exist before the click that opens a box. Such a click comes back only once the box is
    // gone, and meanwhile the 30 ms timer goes on firing in the box's own event loop, which is how
    // look() gets to answer it.
    explicit BoxAnswerer(QString button) : buttonName(std::move(button))
    {
        connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start(30);
    }
    // Entry i of texts and entry i of titles belong to the same box, in the order the boxes were
    // found, so the size of either list is the number of boxes answered so far.
    QStringList texts;
    QStringList titles;

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Hidden boxes are passed over without being marked as seen, so one that exists before
            // it is shown still gets its answer on a later tick.
            if (!w->isVisible() || !(qobject_cast<MyMessageBox*>(w) || qobject_cast<NewPhoneDlg*>(w)))
                continue;
            if (seen.contains(w))
                continue;
            seen.append(w);
            QString text;
            QString title = w->windowTitle();
            // The two box classes name their content label differently. The text of that label
            // goes to texts; the other labels are joined to the window title with a bar, except
            // those still holding Designer's default "TextLabel".
            const QString contentName = qobject_cast<MyMessageBox*>(w) ? QStringLiteral("MessageContent")
                                                                       : QStringLiteral("label_content");
            for (QLabel* label : w->findChildren<QLabel*>()) {
                if (label->objectName() == contentName)
                    text = label->text();
                else if (!label->text().isEmpty() && label->text() != QLatin1String("TextLabel"))
                    title += QLatin1Char('|') + label->text();
            }
            // The bar keeps its title in a field, which a search for QLabel children does not
            // read, so it is joined to the titles separately.
            if (auto* tb = w->findChild<TitleBar*>())
                title += QLatin1Char('|') + tb->title;
            texts.append(text);
            titles.append(title);
            // The answer is queued, so the box is fully recorded and the loop over the top-level
            // widgets has ended before anything closes. Without a button of that name the box is
            // closed instead, which newDeviceChoices uses by asking for "none".
            if (auto* b = w->findChild<QPushButton*>(buttonName))
                QTimer::singleShot(0, b, &QPushButton::click);
            else
                QTimer::singleShot(0, w, &QWidget::close);
        }
    }
    QString buttonName;
    QTimer timer;
    // Boxes already answered. The click is only queued, so a box may still be visible at the next
    // tick and would otherwise be counted twice. A QPointer turns null when its box is deleted, so
    // a new box at the same address is not taken for the old one.
    QList<QPointer<QWidget>> seen;
};

} // namespace

// Qt Test runs the slots in the order they are declared, and most of them share one dialog and one
// simulated cloud. tileShowsLivePhoneWithHeader has to come first because it expects a dialog that
// was never shown; later tests call take() to get the phone they need, whatever the test before
// left behind.
class TestControlWindow : public QObject, ControlFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void tileShowsLivePhoneWithHeader();
    void inputReachesThePhone();
    // Before the device operations: the simulated phone restarts on them.
    void screenshotsPortraitLandscape();
    void navigationAndVolumeCodes();
    void keyTargetsFollowSameKey();
    void deviceOperationsOnTheControlledPhone_data();
    void deviceOperationsOnTheControlledPhone();
    void newDeviceChoices();
    void screenshotPoll_data();
    void screenshotPoll();
    void appOperations();
    void closeButtonReleasesThePhone();
    void noPhoneSendsNothing();

    void remainingTime_data();
    void remainingTime();
    void playInfoTitle_data();
    void playInfoTitle();
    void sizes_data();
    void sizes();
    void sizeKeptOnScreenAndPresets();
    void layoutSwitch();
    void paintedControls();
    void switchPhoneOrder();
    void perPhoneWindow();
    void dockedViewTakesTheFocus();
    void pasteWindowBeside();

private:
    void take(const QString& id);
    QJsonArray serviceActions(const QString& id) const;
    // A per-phone window with frames of the given size fed in, without a phone.
    ControlWindowDialog* sizedWindow(QSize frame, bool input, int preset);

    // The main control window, built with false as its second argument and shared from
    // initTestCase to cleanupTestCase. Windows built with true are the per-phone ones; the tests
    // create and delete those themselves.
    ControlWindowDialog* dialog = nullptr;
};

// Narrows a phone's log to its "service" entries, by which appOperations proves that an operation
// arrived at each phone exactly once.
QJsonArray TestControlWindow::serviceActions(const QString& id) const
{
    return events(id, QStringLiteral("service"));
}

// Puts the phone under the main window's control the way its tile does, and returns early if it is
// already there and visible. Otherwise it waits for the window and then for a first frame of valid
// size, so callers can click at positions in the view and expect them to map onto the phone.
void TestControlWindow::take(const QString& id)
{
    // The id alone is not enough: the tests click on the window's widgets, so it has to be on
    // screen as well.
    if (dialog->controlPhoneId() == id && dialog->isVisible())
        return;
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone(id);
    QVERIFY(tile);
    tile->handOver();
    QCOMPARE(dialog->controlPhoneId(), id);
    QTRY_VERIFY(dialog->isVisible());
    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    QVERIFY(waitFor([&] { return view->getFrameSize().isValid(); }, 10000));
}

void TestControlWindow::initTestCase()
{
    // startCloud and showPhones return an empty string on success and otherwise the reason, which
    // QVERIFY2 prints. A failure in initTestCase makes Qt Test skip all the test functions.
    const QString notStarted = startCloud();
    QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted));
    QDir().mkpath(QStringLiteral("shots"));
    // Screenshots go to a folder under the working directory, given as an absolute path.
    // screenshotsPortraitLandscape empties and lists the same folder.
    ed_jpg.set(QDir(QStringLiteral("shots")).absolutePath());

    dialog = new ControlWindowDialog(nullptr, false);
    // Tiles: CP1001 to CP1004; selected: CP1001 to CP1003 (CP1003 offline).
    const QPoint topLeft(0, 0);
    // The tiles are set up with the dialog's view as the place for a controlled phone, so the
    // dialog has to be built before this call.
    const QString notShown = showPhones(dialog->getControlRender(), QSize(1000, 800), &topLeft);
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown));
}

void TestControlWindow::cleanupTestCase()
{
    // The order matters: control ends first, then the jobs in the global pool run out, then the
    // event loop gets 200 ms to deliver what they posted while the dialog still exists. Only then
    // is the dialog deleted and the shared control pool drained.
    static_cast<ControlWindowQOpenGL*>(dialog->getControlRender())->stopControl();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(200);
    delete dialog;
    sharedControlPool()->waitForDone();
}

void TestControlWindow::init()
{
    // Runs before every test function and every data row. A failed check leaves a test early and
    // skips its own resets, so the shared options start here from known values: no mouse or key
    // sync, no direct operation, the small size preset.
    writeSyncOptions(false, false);
    cb_directOp.set(false);
    hs_main_cloud.set(0);
}

void TestControlWindow::tileShowsLivePhoneWithHeader()
{
    QVERIFY(!dialog->isVisible());
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1001");
    const QGraphicsProxyWidget* video = tile->videoItem();
    // The tiles need their final places before the position is worked out. The centre of the video
    // item is then mapped from the item to the scene and from there to the grid's viewport, which
    // is the widget that receives the event.
    grid->layoutPhones();
    const QPoint at = grid->mapFromScene(video->mapToScene(video->boundingRect().center()));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &dbl);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->controlPhoneId(), QStringLiteral("CP1001"));
    QCOMPARE(dialog->headerId(), QStringLiteral("CP1001"));
    QVERIFY(tile->isInControl());

    const QSharedPointer<DevicePhone> d = device("CP1001");
    TitleBar* bar = dialog->form()->CTitleBar;
    QCOMPARE(bar->mode, 1);
    // The header shows the group followed by the name in square brackets, while the window title
    // carries the name alone.
    QCOMPARE(bar->title, d->getGroup() + "[" + d->getName() + "]");
    QCOMPARE(bar->indexText, QString::number(d->getOrder()));
    QCOMPARE(bar->copyText, QStringLiteral("CP1001"));
    QCOMPARE(dialog->windowTitle(), d->getName());
    QVERIFY(bar->remainingTime.contains(QStringLiteral("天")));
    QVERIFY(dialog->form()->check_same->isVisible());

    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    QVERIFY(waitFor([&] { return view->getFrameSize().isValid(); }, 10000));
    // A valid frame size says that a frame came in, not that it is painted yet, so the view gets
    // 800 ms before its picture is read.
    QTest::qWait(800);
    const QImage shown = view->grabFramebuffer();
    QSet<QRgb> colours;
    // Samples every seventh pixel in both directions. A blank or one-colour view gives a single
    // colour, so more than 8 different ones show that a real picture is being drawn.
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            colours.insert(shown.pixel(x, y));
    QVERIFY2(colours.size() > 8, "the view shows a flat picture, not the phone's screen");
    QVERIFY(dialog->grab().save(shotDir + QStringLiteral("/live_portrait.png")));
    // The fps tick fills the header's frame rate.
    QTRY_VERIFY_WITH_TIMEOUT(bar->fps.toInt() > 0, 3000);
}

void TestControlWindow::inputReachesThePhone()
{
    take("CP1001");
    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    clearEvents("CP1001");
    // A quarter across and halfway down. The phone logs touches in its own reference size: with
    // 720 by 1280, for example, the press should be near x 180 and y 640. The two units of
    // tolerance take up the rounding between view pixels and phone pixels.
    const QPoint at(view->width() / 4, view->height() / 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    const QJsonArray touches = waitEvents("CP1001", "touch", 2);
    QVERIFY(touches.size() >= 2);
    const QJsonObject down = touches.at(0).toObject();
    QVERIFY(qAbs(down.value("x").toDouble() - 0.25 * down.value("refWidth").toDouble()) <= 2.0);
    QVERIFY(qAbs(down.value("y").toDouble() - 0.5 * down.value("refHeight").toDouble()) <= 2.0);

    // The input strip: Ctrl+Return breaks the line, Return sends and empties the box.
    QTest::mouseClick(dialog->form()->btn_key, Qt::LeftButton);
    // The same button opens and closes the strip. While the strip is open its title reads "取消";
    // the last lines of this test press it again and expect the strip to go.
    QVERIFY(dialog->form()->frame_input->isVisible());
    QCOMPARE(dialog->form()->btn_key->title(), QStringLiteral("取消"));
    MyTextEdit* edit = dialog->form()->textEdit;
    edit->setPlainText(QStringLiteral("你好"));
    // setPlainText leaves the cursor at the start, where Ctrl+Return would put the line break in
    // front of the text instead of after it.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(edit->toPlainText(), QStringLiteral("你好\n"));
    edit->insertPlainText(QStringLiteral("abc"));
    clearEvents("CP1001");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), QString());
    QJsonArray texts = waitEvents("CP1001", "text", 1);
    QCOMPARE(texts.size(), 1);
    // The logged text can carry NUL characters; they are removed so that only the typed characters
    // are compared. The line break from Ctrl+Return has to arrive inside the one text event.
    QCOMPARE(texts.at(0).toObject().value("text").toString().remove(QChar(0)), QStringLiteral("你好\nabc"));
    // With direct operation on the box still empties, and nothing is sent.
    cb_directOp.set(true);
    edit->setPlainText(QStringLiteral("dropped"));
    QTest::mouseClick(dialog->form()->btn_send, Qt::LeftButton);
    QCOMPARE(edit->toPlainText(), QString());
    cb_directOp.set(false);

    // An input-method commit on the view.
    clearEvents("CP1001");
    // The commit goes to the view itself and not through the input strip. It has to reach the
    // phone as one text event holding the whole string.
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("输入法"));
    QApplication::sendEvent(view, &ime);
    texts = waitEvents("CP1001", "text", 1);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0).toObject().value("text").toString().remove(QChar(0)), QStringLiteral("输入法"));
    QVERIFY(dialog->grab().save(shotDir + QStringLiteral("/input_strip.png")));
    QTest::mouseClick(dialog->form()->btn_key, Qt::LeftButton);
    QVERIFY(!dialog->form()->frame_input->isVisible());
}

void TestControlWindow::navigationAndVolumeCodes()
{
    take("CP1001");
    // Each button with the key code the phone has to log for it.
    const struct {
        MyButton* button;
        int code;
    } rows[] = {
        {dialog->form()->btn_home, 172}, {dialog->form()->btn_return, 158}, {dialog->form()->btn_task, 139}};
    for (const auto& row : rows) {
        clearEvents("CP1001");
        QTest::mouseClick(row.button, Qt::LeftButton);
        const QJsonArray keys = waitEvents("CP1001", "key", 1);
        QVERIFY(!keys.isEmpty());
        // Waiting for one event may return before or after the release is logged, so the number is
        // left open, but whatever has arrived must carry this button's code.
        for (const QJsonValue& k : keys)
            QCOMPARE(k.toObject().value("code").toInt(), row.code);
    }
    // Volume: key down, then 100 ms later key up.
    for (const auto& [signal, code] :
         {std::make_pair(&MoreButtons::sigVolUp, 115), std::make_pair(&MoreButtons::sigVolDown, 114)}) {
        clearEvents("CP1001");
        // The signal is held as a pointer to member, so one loop body serves both directions.
        // Emitting it on the panel stands in for a click there, and the panel need not be open.
        emit(dialog->moreButtonsPanel()->*signal)();
        const QJsonArray keys = waitEvents("CP1001", "key", 2);
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys.at(0).toObject().value("code").toInt(), code);
        QCOMPARE(keys.at(0).toObject().value("action").toInt(), 1);
        QCOMPARE(keys.at(1).toObject().value("code").toInt(), code);
        QCOMPARE(keys.at(1).toObject().value("action").toInt(), 2);
        const double gap =
            keys.at(1).toObject().value("time").toDouble() - keys.at(0).toObject().value("time").toDouble();
        // The gap is judged only if the log entries carry a time. The limit is 80 and not 100,
        // which leaves room for timer and delivery jitter.
        if (keys.at(0).toObject().contains("time"))
            QVERIFY2(gap >= 80, qPrintable(QString::number(gap)));
    }
}

void TestControlWindow::keyTargetsFollowSameKey()
{
    take("CP1001");
    // The ids in the order targetDevices(1) gives them. The comparisons below depend on that
    // order, since the controlled phone has to lead.
    auto ids = [this] {
        QStringList out;
        for (const auto& d : dialog->targetDevices(1))
            out << d->getId();
        return out;
    };
    QCOMPARE(ids(), QStringList{"CP1001"});
    // The first argument of writeSyncOptions switches mouse sync and the second key sync, so here
    // only keys are shared.
    writeSyncOptions(false, true);
    // Selected, checked, online, with the controlled phone first; CP1003 is offline.
    QCOMPARE(ids(), (QStringList{"CP1001", "CP1002"}));
    // The controlled phone leads even when its row is unchecked.
    device("CP1001")->getListItem()->pSetChecked(false);
    QCOMPARE(ids(), (QStringList{"CP1001", "CP1002"}));
    device("CP1001")->getListItem()->pSetChecked(true);
    // With key sync alone switched on, argument 1 gave two phones above; argument 0 still gives
    // just the controlled one.
    QCOMPARE(dialog->targetDevices(0).size(), 1);
    // The next click reaches the other phone too.
    clearEvents("CP1001");
    clearEvents("CP1002");
    QTest::mouseClick(dialog->form()->btn_home, Qt::LeftButton);
    QVERIFY(!waitEvents("CP1001", "key", 1).isEmpty());
    QVERIFY(!waitEvents("CP1002", "key", 1).isEmpty());
    QCOMPARE(waitEvents("CP1002", "key", 1).at(0).toObject().value("code").toInt(), 172);
    // Pointer input follows same_mouse.
    writeSyncOptions(true, true);
    clearEvents("CP1002");
    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, view->height() / 3));
    QVERIFY(waitEvents("CP1002", "touch", 2).size() >= 2);
    writeSyncOptions(false, false);
}

void TestControlWindow::deviceOperationsOnTheControlledPhone_data()
{
    // The button column holds an object name for findChild, and the action column is the last part
    // of the request path. Note that btn_file is the button that sends DeviceRest.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("boxTitle");
    QTest::newRow("reboot") << "btn_reboot"
                            << "DeviceRestart"
                            << "重启手机";
    QTest::newRow("factory reset") << "btn_file"
                                   << "DeviceRest"
                                   << "恢复出厂设置";
}

void TestControlWindow::deviceOperationsOnTheControlledPhone()
{
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(QString, boxTitle);
    take("CP1001");
    // Both sync switches are on deliberately: a request body that names CP1001 and not CP1002 then
    // proves that these operations leave the synced phones alone.
    writeSyncOptions(true, true);
    auto* b = dialog->findChild<MyButton*>(button);
    QVERIFY(b);
    sim.clearRequests();
    {
        // Each answerer lives in a block of its own. Its timer ends with the block, so it cannot
        // press its button in a box meant for the next answerer, which gives a different answer.
        BoxAnswerer cancel(QStringLiteral("pButtonCancel"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(cancel.titles.size(), 1);
        QVERIFY2(cancel.titles.at(0).contains(boxTitle), qPrintable(cancel.titles.at(0)));
    }
    // A request that must not come cannot be waited for, so the test gives it 300 ms to turn up
    // and then looks.
    QTest::qWait(300);
    QVERIFY(sim.requests("/api/pulvane/" + action).isEmpty());
    {
        BoxAnswerer ok(QStringLiteral("pButtonOk"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(ok.titles.size(), 1);
    }
    // Cancelling sent nothing, so the confirmed click has to account for exactly one request. It
    // is waited for because it may reach the service after the click has returned.
    QTRY_COMPARE(sim.requests("/api/pulvane/" + action).size(), 1);
    const QString body = sim.requests("/api/pulvane/" + action).at(0).toObject().value("body").toString();
    QVERIFY2(body.contains("CP1001") && !body.contains("CP1002"), qPrintable(body));
    // A failure comes back as a box with the service's text, shown as plain text.
    sim.post("/sim/canned",
             QJsonDocument(QJsonObject{{"path", "/api/pulvane/" + action},
                                       {"body", QJsonObject{{"data", QJsonObject{{"msg", "<b>忙</b>"}}}}},
                                       {"times", 1}}));
    {
        // One answerer handles two boxes here: the confirmation at index 0 and the failure at
        // index 1. The escaped "&lt;b&gt;" shows that markup in a service message is displayed as
        // typed and not interpreted.
        BoxAnswerer ok(QStringLiteral("pButtonOk"));
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(ok.texts.size(), 2);
        QVERIFY2(ok.texts.at(1).contains("&lt;b&gt;忙"), qPrintable(ok.texts.at(1)));
    }
    writeSyncOptions(false, false);
}

void TestControlWindow::newDeviceChoices()
{
    take("CP1001");
    writeSyncOptions(true, true);
    // Counts the hand-over to whoever deals with a specified new device. It must fire for btn_spec
    // only, so its size is checked again after the random choice.
    QSignalSpy spec(dialog, &ControlWindowDialog::newPhoneSig);
    sim.clearRequests();
    {
        // No button has this name, so the dialog is simply closed, which has to count as choosing
        // neither.
        BoxAnswerer closeIt(QStringLiteral("none"));
        QTest::mouseClick(dialog->form()->btn_trans, Qt::LeftButton);
        QCOMPARE(closeIt.titles.size(), 1);
        QVERIFY2(closeIt.titles.at(0).startsWith(QStringLiteral("一键新机|一键新机")),
                 qPrintable(closeIt.titles.at(0)));
        QVERIFY(closeIt.texts.at(0).startsWith(QStringLiteral("您正在进行一键新机")));
    }
    {
        // This choice only reports the phone's id through newPhoneSig. The window itself sends no
        // DeviceNew request for it, as the check after the 300 ms wait shows.
        BoxAnswerer specified(QStringLiteral("btn_spec"));
        QTest::mouseClick(dialog->form()->btn_trans, Qt::LeftButton);
    }
    QCOMPARE(spec.size(), 1);
    QCOMPARE(spec.at(0).at(0).toString(), QStringLiteral("CP1001"));
    QTest::qWait(300);
    QVERIFY(sim.requests("/api/pulvane/DeviceNew").isEmpty());
    {
        // The random choice is the opposite case: one DeviceNew request, without CP1002 although
        // sync is on, and no further newPhoneSig.
        BoxAnswerer random(QStringLiteral("btn_rand"));
        QTest::mouseClick(dialog->form()->btn_trans, Qt::LeftButton);
    }
    QTRY_COMPARE(sim.requests("/api/pulvane/DeviceNew").size(), 1);
    QVERIFY(
        !sim.requests("/api/pulvane/DeviceNew").at(0).toObject().value("body").toString().contains("CP1002"));
    QCOMPARE(spec.size(), 1);
    writeSyncOptions(false, false);
}

void TestControlWindow::screenshotPoll_data()
{
    QTest::addColumn<QJsonArray>("canned");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("queries");
    // A prepared answer to the status query, given for the stated number of requests. An empty
    // list in a row leaves the simulated cloud to answer by itself.
    const auto query = [](QJsonValue body, int times, int status = 200) {
        return QJsonObject{{"path", "/api/pulvane/DeviceScreenshotTaskQuery"},
                           {"body", body},
                           {"times", times},
                           {"status", status}};
    };
    const auto statusBody = [](int s) {
        return QJsonObject{{"message", "操作成功"}, {"data", QJsonArray{QJsonObject{{"taskStatus", s}}}}};
    };
    // With the cloud's own answers the second query finds the task finished, hence two queries.
    QTest::newRow("done") << QJsonArray{} << "截图成功" << 2;
    // A status of 3 ends the polling at once, and the number is added to the message in brackets.
    QTest::newRow("another status") << QJsonArray{query(statusBody(3), 1)} << "截图成功[3]" << 1;
    // Status 6 keeps the polling going until it gives up after 15 queries. The answer is prepared
    // 20 times so that it cannot run out first and let the cloud's own reply end the row
    // differently. The space at the end of the message is part of the comparison.
    QTest::newRow("timeout") << QJsonArray{query(statusBody(6), 20)} << "截图超时 " << 15;
    QTest::newRow("failed query") << QJsonArray{query("oops", 1, 500)} << "截图失败" << 1;
    // Here the screenshot request itself is refused, so the polling never starts and the service's
    // own message is shown.
    QTest::newRow("failed request") << QJsonArray{QJsonObject{{"path", "/api/pulvane/DeviceScreenshot"},
                                                              {"body", QJsonObject{{"message", "设备忙"}}},
                                                              {"times", 1}}}
                                    << "设备忙" << 0;
}

void TestControlWindow::screenshotPoll()
{
    QFETCH(QJsonArray, canned);
    QFETCH(QString, message);
    QFETCH(int, queries);
    take("CP1001");
    // A row that failed halfway would leave its prepared answers behind, and they would be served
    // to this one.
    sim.del("/sim/canned");
    for (const QJsonValue& c : canned)
        sim.post("/sim/canned", QJsonDocument(c.toObject()));
    sim.clearRequests();
    // The notice about where the files go is shown once per run, so just the first row that gets
    // here sees two boxes. This has to be read before the click, which changes it.
    const bool firstShot = !ControlWindowDialog::screenshotNoticeWasShown();
    BoxAnswerer ok(QStringLiteral("pButtonOk"));
    QTest::mouseClick(dialog->form()->btn_jpg, Qt::LeftButton);
    const int expectedBoxes = firstShot ? 2 : 1;
    // The limit has to cover the longest row: 15 queries within 10 seconds, so a polling interval
    // above roughly 0.6 s would fail the timeout row.
    QTRY_COMPARE_WITH_TIMEOUT(ok.texts.size(), expectedBoxes, 10000);
    if (firstShot)
        QVERIFY(ok.texts.at(0).startsWith(QStringLiteral("截图文件会同时存放到手机和电脑。")));
    // The outcome is the last box whether or not the notice came first.
    QCOMPARE(ok.texts.last(), message);
    QCOMPARE(sim.requests("/api/pulvane/DeviceScreenshotTaskQuery").size(), queries);
    sim.del("/sim/canned");
}

void TestControlWindow::appOperations()
{
    take("CP1001");
    // Key sync decides which phones an app operation goes to, so CP1001 and CP1002 are both meant.
    // CP1003 is selected too but offline, which is why the confirmation speaks of 2 devices.
    writeSyncOptions(false, true);
    sim.clearRequests();
    {
        BoxAnswerer cancel(QStringLiteral("pButtonCancel"));
        dialog->AppOpsSlot(3, QStringLiteral("com.example.notes"));
        QCOMPARE(cancel.texts.size(), 1);
        QCOMPARE(cancel.texts.at(0),
                 QStringLiteral("您正在对2台设备进行卸载应用操作，此操作不可逆转，请谨慎操作"));
    }
    QVERIFY(sim.requests("/api/assets/AppOps").isEmpty());
    {
        BoxAnswerer ok(QStringLiteral("pButtonOk"));
        dialog->AppOpsSlot(1, QStringLiteral("com.example.notes"));
        // Operation 1 goes ahead without asking. Only operation 3, the uninstall, is confirmed
        // first.
        QCOMPARE(ok.texts.size(), 0);
    }
    // Read without waiting: when AppOpsSlot returns, the request has already been made. A call
    // that returned earlier would break the checks that follow it here.
    QCOMPARE(sim.requests("/api/assets/AppOps").size(), 1);
    const QString body = sim.requests("/api/assets/AppOps").at(0).toObject().value("body").toString();
    QVERIFY2(body.contains("CP1001") && body.contains("CP1002"), qPrintable(body));
    // Confirmed: one request for both phones.
    clearEvents("CP1001");
    clearEvents("CP1002");
    {
        BoxAnswerer ok(QStringLiteral("pButtonOk"));
        dialog->AppOpsSlot(3, QStringLiteral("com.example.notes"));
        QCOMPARE(ok.texts.size(), 1);
    }
    // The request list has not been cleared since the start of the test, so the total is two:
    // operation 1 and this one. Two phones still make one request.
    QCOMPARE(sim.requests("/api/assets/AppOps").size(), 2);
    for (const char* id : {"CP1001", "CP1002"}) {
        // The phones' logs were cleared after operation 1, so the one entry left on each has to be
        // operation 3, logged as a string.
        const QJsonArray done = serviceActions(id);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).toObject().value("op").toString(), QStringLiteral("3"));
    }
    sim.post("/sim/canned", QJsonDocument(QJsonObject{{"path", "/api/assets/AppOps"},
                                                      {"body", QJsonObject{{"message", "没有权限"}}},
                                                      {"times", 1}}));
    {
        BoxAnswerer ok(QStringLiteral("pButtonOk"));
        dialog->AppOpsSlot(2, QStringLiteral("com.example.notes"));
        // Operation 2 asks nothing beforehand, so the only box is the failure, with the service's
        // message in its text.
        QCOMPARE(ok.titles.size(), 1);
        QVERIFY2(ok.titles.at(0).contains(QStringLiteral("操作失败!")), qPrintable(ok.titles.at(0)));
        QVERIFY(ok.texts.at(0).contains(QStringLiteral("没有权限")));
    }
    writeSyncOptions(false, false);
}

void TestControlWindow::screenshotsPortraitLandscape()
{
    take("CP1001");
    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    // The client's own screenshot shows the phone.
    QDir shots(QStringLiteral("shots"));
    // Files from earlier runs would spoil the count: exactly one new picture is expected.
    for (const QString& f : shots.entryList(QDir::Files))
        shots.remove(f);
    QVERIFY(view->screenshot());
    const QStringList files = shots.entryList({"*.png"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    // Loading the file back proves that it is a readable image and not merely a file with the
    // right ending.
    const QImage saved(shots.filePath(files.at(0)));
    QVERIFY(!saved.isNull());
    QVERIFY(saved.save(shotDir + QStringLiteral("/client_screenshot.png")));

    QTest::mouseClick(dialog->form()->btn_tTop, Qt::LeftButton);
    QTRY_VERIFY(dialog->moreButtonsPanel()->isVisible());
    QVERIFY(dialog->grab().save(shotDir + QStringLiteral("/extra_buttons.png")));
    QVERIFY(dialog->moreButtonsPanel()->grab().save(shotDir + QStringLiteral("/extra_buttons_panel.png")));
    // The panel is a window of its own: the screen shows both, its bottom level with the "more" button.
    const QRect both = dialog->frameGeometry().united(dialog->moreButtonsPanel()->frameGeometry());
    QTest::qWait(300);
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                .save(shotDir + QStringLiteral("/extra_buttons_screen.png")));
    // Beside the window, clear of its border line.
    QCOMPARE(dialog->moreButtonsPanel()->x(), dialog->geometry().right() + 1);
    MyButton* more = dialog->form()->btn_tTop;
    // bottom() is likewise the last row inside the panel, so it is compared with the button's last
    // row, height minus one.
    QCOMPARE(dialog->moreButtonsPanel()->geometry().bottom(),
             more->mapToGlobal(QPoint(0, more->height() - 1)).y());
    // Landscape: the right click turns the picture.
    QTest::mouseClick(dialog->form()->btn_clockwise, Qt::RightButton);
    // A right click turns back by a quarter, from 0 to 270. The left click further down adds 90,
    // which makes 360 and so 0 again.
    QCOMPARE(dialog->currentRotation(), 270);
    QVERIFY(dialog->isHorizontal());
    // The resize comes some time after the turn, so both directions wait for the new proportions
    // instead of reading them at once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->width() > dialog->height(), 3000);
    // The tile turns its picture: the view gets landscape frames.
    auto* shown = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    QTRY_VERIFY_WITH_TIMEOUT(shown->getFrameSize().width() > shown->getFrameSize().height(), 5000);
    QTest::qWait(500);
    QVERIFY(dialog->grab().save(shotDir + QStringLiteral("/live_landscape.png")));
    // The wider window moved: the panel came with it, whole on the screen, while "更多" is checked.
    QVERIFY(dialog->form()->btn_tTop->isChecked());
    QVERIFY(dialog->moreButtonsPanel()->isVisible());
    QTRY_VERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(
        dialog->moreButtonsPanel()->geometry()));
    QTest::mouseClick(dialog->form()->btn_clockwise, Qt::LeftButton);
    QCOMPARE(dialog->currentRotation(), 0);
    QVERIFY(!dialog->isHorizontal());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->width() < dialog->height(), 3000);
    QTest::mouseClick(dialog->form()->btn_tTop, Qt::LeftButton);
    QVERIFY(!dialog->moreButtonsPanel()->isVisible());
}

void TestControlWindow::closeButtonReleasesThePhone()
{
    take("CP1001");
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1001");
    QSignalSpy closed(dialog, &ControlWindowDialog::closeSig);
    TitleBar* bar = dialog->form()->CTitleBar;
    // The close button is an area inside the title bar and not a widget of its own, so the click
    // goes to the bar at the centre of that area.
    const QPoint at = bar->closeButton.area.center().toPoint();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->controlPhoneId(), QString());
    QVERIFY(!tile->isInControl());
    // Closing the main window reports once. The per-phone window in perPhoneWindow reports twice,
    // so listeners cannot count on the same number from both.
    QCOMPARE(closed.size(), 1);
    // The tile draws its own frames again.
    QTest::qWait(500);
    QVERIFY(grid->grab().save(shotDir + QStringLiteral("/grid_after_close.png")));
}

void TestControlWindow::noPhoneSendsNothing()
{
    auto* view = static_cast<ControlWindowQOpenGL*>(dialog->getControlRender());
    // Releases whatever phone may still be held, so the test does not depend on the one before it.
    view->releaseControlPhone();
    sim.clearRequests();
    // No box is expected, but if one opened it would block the test. The answerer would close it
    // and its count would then fail the check.
    BoxAnswerer ok(QStringLiteral("pButtonOk"));
    // Emits the signal by name. The window may be hidden at this point, and a simulated mouse
    // click needs a visible widget.
    QMetaObject::invokeMethod(dialog->form()->btn_reboot, "clicked");
    QMetaObject::invokeMethod(dialog->form()->btn_file, "clicked");
    QMetaObject::invokeMethod(dialog->form()->btn_trans, "clicked");
    QTest::qWait(400);
    QCOMPARE(ok.texts.size(), 0);
    QVERIFY(sim.requests("/api/pulvane/DeviceRestart").isEmpty());
    QVERIFY(sim.requests("/api/pulvane/DeviceRest").isEmpty());
    QVERIFY(sim.requests("/api/pulvane/DeviceNew").isEmpty());
    QVERIFY(dialog->targetDevices(1).isEmpty());
}

void TestControlWindow::remainingTime_data()
{
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("text");
    // Whole minutes only: the 30 seconds are dropped and not rounded up.
    QTest::newRow("days") << qint64(2 * 86400 + 5 * 3600 + 7 * 60 + 30) << "2天5时7分";
    QTest::newRow("under a minute") << qint64(59) << "0天0时0分";
    // A time already past keeps its sign in every part, because integer division and remainder
    // round toward zero: -90120 s is -1 day with -3720 s left, then -1 hour with -120 s left, then
    // -2 minutes.
    QTest::newRow("negative") << qint64(-(86400 + 3600 + 120)) << "-1天-1时-2分";
}

void TestControlWindow::remainingTime()
{
    QFETCH(qint64, left);
    QFETCH(QString, text);
    const qint64 now = 1700000000123;
    // The end time is in seconds and the current time in milliseconds. Dividing by 1000 drops the
    // 123 ms, so the difference is exactly the number of seconds in the row.
    QCOMPARE(ControlWindowDialog::remainingTimeText(now / 1000 + left, now), text);
    QCOMPARE(ControlWindowDialog::qualityText(3), QStringLiteral("超高"));
    QCOMPARE(ControlWindowDialog::qualityText(0), QStringLiteral("低"));
    // Levels outside 0 to 3 give an empty text.
    QCOMPARE(ControlWindowDialog::qualityText(4), QString());
    QCOMPARE(ControlWindowDialog::qualityText(-1), QString());
}

void TestControlWindow::playInfoTitle_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("title");
    QTest::newRow("json") << R"({"delayTime":37})"
                          << "37";
    QTest::newRow("json without delay") << R"({"fps":3})"
                                        << "0";
    QTest::newRow("not json") << "delay 12"
                              << "0";
    // An empty report leaves the displayed delay as it was, unlike one that cannot be parsed,
    // which sets it to 0.
    QTest::newRow("empty keeps") << ""
                                 << "55";
}

void TestControlWindow::playInfoTitle()
{
    QFETCH(QString, info);
    QFETCH(QString, title);
    // A value that no other row expects, so keeping the old title and writing a new one can be
    // told apart.
    dialog->form()->btn_wifi->setTitle(QStringLiteral("55"), QString());
    dialog->playInfo(info);
    QCOMPARE(dialog->form()->btn_wifi->title(), title);
}

// The caller owns the window. The preset is a global option that stays set afterwards; init() puts
// it back to 0 before the next test.
ControlWindowDialog* TestControlWindow::sizedWindow(QSize frame, bool input, int preset)
{
    hs_main_cloud.set(preset);
    auto* w = new ControlWindowDialog(nullptr, true);
    w->move(100, 50);
    w->show();
    auto* view = static_cast<ControlWindowQOpenGL*>(w->getControlRender());
    // A first frame of the other orientation makes the view store the size.
    if (frame.isValid()) {
        // Width and height are swapped for the first frame, so the second one, of the wanted size,
        // brings the change of orientation.
        view->renderImageSlot(solid(frame.height(), frame.width()), 0, 0);
        view->renderImageSlot(solid(frame.width(), frame.height()), 0, 0);
    }
    // A change of layout triggers a delayed refresh. It has to be over before the caller attaches
    // its spies, or it would be counted among their signals.
    QTest::qWait(400);
    if (input)
        w->setInputVisible(true);
    w->refreshDefaultSize();
    return w;
}

void TestControlWindow::sizes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("wifi");
    // An invalid size means that no frame is fed in, which leaves the window at its size from
    // before any picture.
    QTest::newRow("no frame yet") << QSize() << false << 0 << QSize(656 + 33, 698) << false;
    // The wifi button is hidden in this narrow window. The same picture at preset 60 has room for
    // it.
    QTest::newRow("portrait small") << QSize(720, 1280) << false << 0 << QSize(402, 698) << false;
    QTest::newRow("portrait big") << QSize(720, 1280) << false << 60 << QSize(530, 927) << true;
    QTest::newRow("landscape small") << QSize(1280, 720) << false << 0 << QSize(805, 476) << true;
    QTest::newRow("landscape middle") << QSize(1280, 720) << false << 30 << QSize(1019, 596) << true;
    // The same frame and preset as "portrait big", now with the strip open: the window becomes 24
    // narrower and 29 taller.
    QTest::newRow("portrait input strip") << QSize(720, 1280) << true << 60 << QSize(506, 956) << true;
}

void TestControlWindow::sizes()
{
    QFETCH(QSize, frame);
    QFETCH(bool, input);
    QFETCH(int, preset);
    QFETCH(QSize, windowSize);
    QFETCH(bool, wifi);
    // The expected sizes hold for this screen only, so another one fails here with a clear reason
    // instead of in the size comparison.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    std::unique_ptr<ControlWindowDialog> w(sizedWindow(frame, input, preset));
    QSignalSpy sized(w.get(), &ControlWindowDialog::SizeChanged);
    w->refreshDefaultSize();
    QCOMPARE(w->size(), windowSize);
    // sizedWindow has already refreshed the window in this state, so the signal has to come from a
    // refresh as such and not only from a changed size.
    QCOMPARE(sized.size(), 1);
    QCOMPARE(sized.at(0).at(0).toSize(), windowSize);
    QCOMPARE(w->form()->btn_wifi->isVisible(), wifi);
    QVERIFY(!w->form()->check_same->isVisible());
    hs_main_cloud.set(0);
}

void TestControlWindow::sizeKeptOnScreenAndPresets()
{
    std::unique_ptr<ControlWindowDialog> w(sizedWindow(QSize(720, 1280), false, 0));
    w->move(1700, 900);
    w->refreshDefaultSize();
    // From 1700, 900 the 402 by 698 window would reach 2102, 1598. It is pushed back just far
    // enough to end at the screen's edges, at 1518, 382.
    QTRY_COMPARE(w->pos(), QPoint(1920 - 402, 1080 - 698));
    // Beyond the only screen's right edge it comes back whole (a second screen is in tst_placement).
    w->move(1920, 100);
    w->refreshDefaultSize();
    QCOMPARE(w->pos(), QPoint(1920 - 402, 100));

    QSignalSpy values(&hs_main_cloud, &IntOption::valueChanged);
    const struct {
        const char* action;
        int value;
    } presets[] = {{"大屏", 60}, {"中屏", 30}, {"中屏", 30}, {"小屏", 0}};
    int emitted = 0;
    for (const auto& p : presets) {
        const int before = hs_main_cloud.get();
        // Set up before the menu opens, because the menu holds up the test in its own event loop
        // until an entry is chosen. The timer fires inside that loop. Capturing by reference works
        // because the choice is made before this round of the loop ends.
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromUtf8(p.action))
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QMetaObject::invokeMethod(w->form()->btn_form, "clicked");
        QCOMPARE(hs_main_cloud.get(), p.value);
        // A fresh QSettings on the file shows that the choice was saved and not just held in
        // memory.
        QCOMPARE(QSettings("set.ini", QSettings::IniFormat).value("hs_main_cloud").toInt(), p.value);
        if (before != p.value)
            ++emitted;
        QCOMPARE(values.size(), emitted);
    }
}

void TestControlWindow::layoutSwitch()
{
    std::unique_ptr<ControlWindowDialog> w(sizedWindow(QSize(720, 1280), false, 0));
    Ui_ControlWindow* f = w->form();
    w->setInputVisible(true);
    f->btn_key->setTitle(QStringLiteral("取消"), QString());
    QSignalSpy turned(w.get(), &ControlWindowDialog::horizonChangedSig);
    QSignalSpy refreshed(w.get(), &ControlWindowDialog::resize1Sig);
    // With cb_trans off, turning the window changes its layout but reports nothing through
    // horizonChangedSig.
    cb_trans.set(false);
    QElapsedTimer clock;
    clock.start();
    w->setHorizen(true);
    // Turning closes the input strip, and the title of its button has to go back with it, or it
    // would offer to cancel something no longer open.
    QVERIFY(!f->frame_input->isVisible());
    QCOMPARE(f->btn_key->title(), QStringLiteral("输入"));
    QCOMPARE(turned.size(), 0);
    // The landscape layout uses flatter buttons; the heights after turning back show that the
    // portrait ones are restored.
    QCOMPARE(f->btn_home->height(), 23);
    QCOMPARE(f->btn_home->isIconVisible(), true);
    QCOMPARE(f->btn_jpg->height(), 24);
    QCOMPARE(f->btn_file->height(), 42);
    QCOMPARE(f->btn_send->height(), 41);
    QCOMPARE(f->btn_shortMsg->height(), 24);
    // The refresh comes later, not within setHorizen. The clock was started before the call, so
    // the lower limit catches a refresh made at once.
    QVERIFY(refreshed.wait(2000));
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    cb_trans.set(true);
    w->setHorizen(false);
    QCOMPARE(turned.size(), 1);
    QCOMPARE(turned.at(0).at(0).toBool(), false);
    QCOMPARE(f->btn_home->height(), 41);
    QCOMPARE(f->btn_jpg->height(), 41);
    QCOMPARE(f->btn_file->height(), 59);
    QVERIFY(!f->frame_input->isVisible());
    // Setting the orientation the window already has is not a turn, so the count of signals stays
    // at one even with cb_trans on.
    w->setHorizen(false);
    QCOMPARE(turned.size(), 1);
    cb_trans.set(false);
    // The rotation to landscape and back.
    w->trans2Horizon(true);
    QCOMPARE(w->currentRotation(), 90);
    // Asking for landscape twice must not add another 90 degrees.
    w->trans2Horizon(true);
    QCOMPARE(w->currentRotation(), 90);
    w->trans2Horizon(false);
    QCOMPARE(w->currentRotation(), 0);
    // A window destroyed before its delayed refresh gets nothing.
    w->setHorizen(true);
    w.reset();
    // Longer than the refresh delay, so a timer that outlived the window would fire within this
    // wait.
    QTest::qWait(400);
}

void TestControlWindow::paintedControls()
{
    MyButton button;
    button.setTitle(QStringLiteral("恢复"), QStringLiteral("出厂"));
    // The two parts are shown as separate lines but read back joined, and the tooltip takes the
    // first part only.
    QCOMPARE(button.title(), QStringLiteral("恢复出厂"));
    QCOMPARE(button.toolTip(), QStringLiteral("恢复"));
    // Room for an icon and two lines of text; without the icon the same title needs 42.
    QCOMPARE(button.height(), 59);
    button.setIconVisible(false);
    QCOMPARE(button.height(), 42);
    QSignalSpy clicked(&button, &MyButton::clicked);
    QSignalSpy right(&button, &MyButton::RightClicked);
    QSignalSpy checked(&button, &MyButton::CheckedChanged);
    button.show();
    QTest::mouseClick(&button, Qt::RightButton);
    // A right click emits both signals, so whatever is connected to clicked also runs for the
    // right button.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(right.size(), 1);
    button.setChecked(false);
    QCOMPARE(checked.size(), 1);

    MyCheckBox box;
    QSignalSpy state(&box, &MyCheckBox::CheckStateChanged);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(state.size(), 1);
    QVERIFY(box.isChecked());
    // Setting the state it already has emits nothing.
    box.setChecked(true);
    QCOMPARE(state.size(), 1);

    // insertFromMimeData is protected in the base class. The using declaration makes it callable,
    // so a paste can be tested without the clipboard.
    struct PastingEdit : MyTextEdit {
        using MyTextEdit::insertFromMimeData;
    } edit;
    QSignalSpy finished(&edit, &MyTextEdit::inputFinish);
    // Shift+Return ends the input just as plain Return does and leaves no line break; Ctrl+Return
    // is the combination that adds one.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(edit.toPlainText(), QString());
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>粗</b>体"));
    rich.setText(QStringLiteral("粗体"));
    edit.insertFromMimeData(&rich);
    // The data offers both HTML and plain text. The plain text has to be used, so no bold weight
    // may appear in the document.
    QCOMPARE(edit.toHtml().contains(QStringLiteral("font-weight:600")), false);
    QCOMPARE(edit.toPlainText(), QStringLiteral("粗体"));
}

void TestControlWindow::switchPhoneOrder()
{
    take("CP1002");
    QSignalSpy moved(dialog, &ControlWindowDialog::ControlIDChanged);
    // Steps to the phone before the current one. The window only announces the move with the old
    // and the new id and lets go of its phone; taking the next one is up to whoever listens, which
    // is why take() follows below.
    emit dialog->moreButtonsPanel()->sigLast();
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), QStringLiteral("CP1002"));
    QCOMPARE(moved.at(0).at(1).toString(), QStringLiteral("CP1001"));
    // The main window released its phone first.
    QCOMPARE(dialog->controlPhoneId(), QString());
    take("CP1001");
    BoxAnswerer ok(QStringLiteral("pButtonOk"));
    emit dialog->moreButtonsPanel()->sigLast();
    // At the first phone there is nothing to step to: the count stays at one, a box says so, and
    // the phone is kept.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(ok.texts.size(), 1);
    QCOMPARE(ok.texts.at(0), QStringLiteral("已经是第一台！"));
    QCOMPARE(dialog->controlPhoneId(), QStringLiteral("CP1001"));
}

void TestControlWindow::perPhoneWindow()
{
    // The main window holds a phone of its own during this test, so the second window has to work
    // beside it.
    take("CP1001");
    auto* w = new ControlWindowDialog(nullptr, true);
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1004");
    // Giving the tile the new window's view is all it takes: the window picks up the phone and
    // shows itself without a call to show().
    tile->setControlRender(w->getControlRender());
    QCOMPARE(w->controlPhoneId(), QStringLiteral("CP1004"));
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!w->form()->check_same->isVisible());
    auto* view = static_cast<ControlWindowQOpenGL*>(w->getControlRender());
    QVERIFY(waitFor([&] { return view->getFrameSize().isValid(); }, 10000));
    QTest::qWait(500);
    QVERIFY(w->grab().save(shotDir + QStringLiteral("/per_phone.png")));
    device("CP1004")->setFpsLevel(1);
    QTest::qWait(300);
    // The level change above logs its own event. It gets 300 ms to arrive and is cleared, so the
    // videoLevel event checked at the end has to come from closing the window.
    clearEvents("CP1004");
    QSignalSpy closed(w, &ControlWindowDialog::closeSig);
    TitleBar* bar = w->form()->CTitleBar;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->closeButton.area.center().toPoint());
    QTRY_COMPARE(closed.size(), 2);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("CP1004"));
    QCOMPARE(closed.at(1).at(0).toString(), QStringLiteral("CP1004"));
    QVERIFY(!w->isVisible());
    QVERIFY(!waitEvents("CP1004", "videoLevel", 1).isEmpty());
    // The tile is detached first so that it does not keep a pointer to a view deleted on the next
    // line.
    tile->setControlRender(nullptr);
    delete w;
}

// Docked in the main window's container, the view takes the keyboard focus
// with its phone: typing reaches the phone without a click on the picture.
void TestControlWindow::dockedViewTakesTheFocus()
{
    take("CP1001");
    QWidget mainWindow;
    mainWindow.resize(1200, 900);
    auto* container = new QFrame(&mainWindow);
    container->setGeometry(0, 0, 700, 900);
    auto* search = new QLineEdit(&mainWindow);
    search->setGeometry(800, 10, 200, 30);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    mainWindow.activateWindow();
    // The focus starts in another widget on purpose. The view then has to take it over when it
    // gets its phone, which it could not prove if it had the focus from the beginning.
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());

    auto* w = new ControlWindowDialog(nullptr, true);
    w->setParent(container);
    w->move(0, 0);
    w->disableMove(true);
    std::shared_ptr<Phone> tile = DeviceManager::instance()->getPhone("CP1004");
    tile->setControlRender(w->getControlRender());
    QTRY_VERIFY(w->isVisible());
    auto* view = static_cast<ControlWindowQOpenGL*>(w->getControlRender());
    QVERIFY(waitFor([&] { return view->getFrameSize().isValid(); }, 10000));
    QTRY_VERIFY(view->hasFocus());
    clearEvents("CP1004");
    // Sent to whichever widget has the focus and not to the view directly. If the focus had stayed
    // in the search box, the letter would end up there and the phone would log nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QVERIFY(!waitEvents("CP1004", "key", 1).isEmpty());
    QVERIFY(search->text().isEmpty());
    tile->setControlRender(nullptr);
    // The window is a child of the container by now. Deleting it here takes it out of the
    // container, so it is not deleted again when mainWindow goes out of scope.
    delete w;
}

void TestControlWindow::pasteWindowBeside()
{
    take("CP1001");
    // With no side panel open it stands right beside the window.
    dialog->form()->btn_tTop->setChecked(false);
    Clips clips;
    clips.resize(418, 400);
    dialog->move(200, 100);
    clips.PosMoveC(dialog);
    // 200 is half of the paste window's height of 400, which centres it on the dialog. With a
    // dialog of 402 by 698 at 200, 100 this gives x 602 and y 100 + 349 - 200 = 249.
    QCOMPARE(clips.pos(), QPoint(dialog->x() + dialog->width(), dialog->y() + dialog->height() / 2 - 200));
    connect(dialog, &ControlWindowDialog::PosMove, &clips, &Clips::PosMove);
    // Only the dialog is moved; the paste window has to follow through the PosMove connection.
    dialog->move(300, 120);
    QTRY_COMPARE(clips.pos(),
                 QPoint(dialog->x() + dialog->width(), dialog->y() + dialog->height() / 2 - 200));
    // Not from a control window: nothing.
    const QPoint kept = clips.pos();
    // Called directly and not through the signal, so there is no control window behind the call to
    // line up with.
    clips.PosMove();
    QCOMPARE(clips.pos(), kept);
}

// On a display of its own: it reads the X11 clipboard, which other tests on a shared display change.
CLOUD_TEST_MAIN_OWN_DISPLAY(TestControlWindow)
#include "tst_controlwindow.moc"
