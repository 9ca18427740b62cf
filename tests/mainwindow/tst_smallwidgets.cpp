// The main window's small widgets: the selected-count badge, the status
// counters, the floating tool bar and its drag handle, the covers (pictures,
// the USB tutorial start and its missing-program box), the clickable frame,
// and the contact strip's QR pop-up against simcloud (a served picture, a 404
// picture, file: addresses and a redirect to one). Screenshots of each widget
// go to screenshots/ under the working folder.
#include "cloud/AccountInfo.h"
#include "foundation/CloudApi.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/ImageButton.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/MyTitleBar.h"
#include "mainwindow/widgets/ClickableFrame.h"
#include "mainwindow/widgets/ContactWX.h"
#include "mainwindow/widgets/CoverWidget.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/DownloadPixmap.h"
#include "mainwindow/widgets/FloatNumWidget.h"
#include "mainwindow/widgets/FloatingWindow.h"
#include "mainwindow/widgets/StatNums.h"
#include "platform/CompanionProgram.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// initTestCase() puts it into sessionToken, so it is in place before the first test function runs.
const QString fixtureToken = QStringLiteral("tok-demo-fixture");

// Filled by captureMessages() and emptied by init() before each test function and each data row,
// so a test that searches it sees only the messages of its own run.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

// Keeps a copy of the text, then hands the message on to the handler that was installed before, so
// messages still reach the usual test output.
void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    capturedLog << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Renders with DrawChildren alone: without DrawWindowBackground, pixels the widget does not paint
// itself stay transparent, which the clear-corner check in badgePainting() needs. One image pixel
// stands for one widget unit, so tests can use widget coordinates directly. The widget need not be
// shown first.
QImage paint(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The folder ctest started the test in; the temporary working folder goes
// away with the test.
QString shotDir;

// A failed QVERIFY here marks the running test as failed but returns only from this helper; the
// caller goes on with its next line.
void saveShot(QWidget& w, const QString& name)
{
    QDir().mkpath(shotDir);
    QVERIFY(paint(w).save(QStringLiteral("%1/%2.png").arg(shotDir, name)));
}

// Hidden boxes are skipped, because a top-level widget stays in the list while it exists, shown or
// not. Returns null when no box is up.
MyMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `step` on the first shown box once it is up, from inside its loop;
// gives up after about 5 s or when owner goes, whichever comes first.
void whenShown(QObject* owner, std::function<void(MyMessageBox*)> step)
{
    // Being a child of owner, the timer dies with it and cannot fire into a test that has ended.
    // It must be started before the click that opens the box, since that click does not return
    // while the box runs its loop; the timer is served from inside that loop.
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    // 250 tries at 20 ms each make the 5 s. The count is shared because the lambda holds its
    // captures as constants and could not change a plain int.
    auto tries = std::make_shared<int>(250);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step, tries] {
        MyMessageBox* box = shownBox();
        if (box || --*tries <= 0) {
            // Stopped before step runs, so a step that lets events through cannot be entered a
            // second time. deleteLater() puts the deletion off, which keeps the timer and this
            // lambda alive until step has returned.
            poll->stop();
            poll->deleteLater();
            if (box)
                step(box);
        }
    });
    poll->start();
}

// Writes a stand-in "usb" into the application folder that records its
// argument count and arguments, one a line, into recordPath.
bool writeUsbStub(const QString& recordPath)
{
    // Uses the same path function the program start is tested with, so the stub lands where the
    // start is expected to look.
    QFile stub(platform::companionProgramPath(QStringLiteral("usb")));
    if (!stub.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Single quotes make the shell take the path literally, blanks included.
    const QByteArray quoted = "'" + QFile::encodeName(recordPath) + "'";
    stub.write("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " + quoted +
               ".part && mv " + quoted + ".part " + quoted + "\n");
    // Closing writes out the buffered text and gives up the write handle; Linux refuses to execute
    // a file that is still open for writing.
    stub.close();
    return stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Returns the count line followed by one line per argument, or an empty list when the file cannot
// be opened.
QStringList readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drops just the one empty piece that follows the last line break, so an empty last argument
    // survives: "1\n\n" splits into "1", "", "" and becomes "1", "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// QtTest calls the private slots in the order declared here. initTestCase() runs once at the
// start, init() and cleanup() run around every data row, and a slot named with _data fills the
// table for the slot of the same name.
class TestSmallWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void badgeSize_data();
    void badgeSize();
    void badgePainting();

    void statusTexts_data();
    void statusTexts();
    void statusClicks_data();
    void statusClicks();

    void toolBarButtons_data();
    void toolBarButtons();
    void toolBarWheel();
    void toolBarDrag_data();
    void toolBarDrag();

    void coverPictures();
    void coverClick();
    void clickableFrame_data();
    void clickableFrame();

    void companionProgram_data();
    void companionProgram();
    void usbMissingShowsBox();
    void usbStubStartedWithoutArguments();

    void userInfoCarriesContact();
    void contactPictures_data();
    void contactPictures();
    void contactShowsEntry();
    void contactWithoutEntries();

private:
    // Declared before sim, so it is destroyed after it: the folder still exists while the
    // simulated cloud is torn down.
    QTemporaryDir workDir;
    SimCloud sim;
};

void TestSmallWidgets::initTestCase()
{
    // Must be worked out before the setCurrent() call below, or the pictures would go into the
    // temporary folder and vanish with it.
    shotDir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
    // One server serves all tests of the class, so a test that changes its data affects those that
    // run later.
    QVERIFY(sim.start());
    sessionToken.set(fixtureToken);
    previousHandler = qInstallMessageHandler(captureMessages);
}

void TestSmallWidgets::init()
{
    capturedLog.clear();
    // Every test starts with the "usb" program absent; usbMissingShowsBox() and the first start in
    // companionProgram() depend on that.
    QFile::remove(platform::companionProgramPath(QStringLiteral("usb")));
}

void TestSmallWidgets::cleanup()
{
    // Also removed afterwards, so that no stub stays in the application folder once the last test
    // is done.
    QFile::remove(platform::companionProgramPath(QStringLiteral("usb")));
}

void TestSmallWidgets::badgeSize_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shown");
    // The badge is 46 wide for one digit and 10 wider for each further digit: 1000 has three more,
    // so 46 + 30 = 76. It is shown only from 2 upwards.
    QTest::newRow("0") << 0 << QSize(46, 24) << false;
    QTest::newRow("1") << 1 << QSize(46, 24) << false;
    QTest::newRow("2") << 2 << QSize(46, 24) << true;
    QTest::newRow("9") << 9 << QSize(46, 24) << true;
    QTest::newRow("12") << 12 << QSize(56, 24) << true;
    QTest::newRow("128") << 128 << QSize(66, 24) << true;
    QTest::newRow("1000") << 1000 << QSize(76, 24) << true;
}

void TestSmallWidgets::badgeSize()
{
    QFETCH(int, number);
    QFETCH(QSize, size);
    QFETCH(bool, shown);
    QWidget parent;
    parent.resize(300, 200);
    // The parent has to be visible, because isVisible() is false for any child of a hidden window
    // and the "shown" rows could not pass.
    parent.show();
    auto* badge = new FloatNumWidget(&parent);
    QCOMPARE(badge->number, 20);
    // Mouse events pass through the badge to whatever lies beneath it.
    QVERIFY(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Shown first, so the rows 0 and 1 prove that setNumber() hides a visible badge and not merely
    // that it was never shown.
    badge->show();
    badge->setNumber(number);
    QCOMPARE(badge->number, number);
    QCOMPARE(badge->size(), size);
    // Minimum and maximum both equal the size, so a layout cannot stretch or squeeze the badge.
    QCOMPARE(badge->minimumSize(), size);
    QCOMPARE(badge->maximumSize(), size);
    QCOMPARE(badge->isVisible(), shown);
}

void TestSmallWidgets::badgePainting()
{
    FloatNumWidget badge;
    // Two digits give a 56 x 24 badge: y 12 is the middle row, and the samples lie at x 3 and x
    // 52.
    badge.setNumber(12);
    const QImage img = paint(badge);
    saveShot(badge, QStringLiteral("badge-12"));
    // The gradient runs from #2d7eeb at the left to #30a5f9 at the right.
    const QColor left = img.pixelColor(3, 12);
    const QColor right = img.pixelColor(img.width() - 4, 12);
    // The samples sit a few pixels inside the ends, where the gradient has already moved on a
    // little, hence the tolerance of less than 12 per channel.
    QVERIFY2(qAbs(left.green() - 0x7e) < 12 && qAbs(left.blue() - 0xeb) < 12, qPrintable(left.name()));
    QVERIFY2(qAbs(right.green() - 0xa5) < 12 && qAbs(right.blue() - 0xf9) < 12, qPrintable(right.name()));
    // The rounded corner stays clear; the phone outline is white.
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    int outline = 0;
    // Takes the brightest of three neighbouring pixels, so the thin line may fall on any of them
    // or be softened by antialiasing.
    for (int x = 9; x <= 11; ++x)
        outline = qMax(outline, img.pixelColor(x, 12).lightness());
    QVERIFY2(outline > 180, qPrintable(QString::number(outline)));
    // Some white digit pixels right of x 28.
    int white = 0;
    // Counting bright pixels instead of comparing a picture keeps the check independent of the
    // font in use.
    for (int y = 2; y < 22; ++y)
        for (int x = 28; x < img.width(); ++x)
            white += img.pixelColor(x, y).lightness() > 220;
    QVERIFY(white > 10);
}

void TestSmallWidgets::statusTexts_data()
{
    QTest::addColumn<int>("online");
    QTest::addColumn<int>("maintenance");
    QTest::addColumn<int>("expiring");
    QTest::newRow("3 1 0") << 3 << 1 << 0;
    QTest::newRow("0 0 0") << 0 << 0 << 0;
    QTest::newRow("128 12 7") << 128 << 12 << 7;
}

void TestSmallWidgets::statusTexts()
{
    QFETCH(int, online);
    QFETCH(int, maintenance);
    QFETCH(int, expiring);
    StatNums nums;
    QCOMPARE(nums.objectName(), QStringLiteral("StatNumsClass"));
    QCOMPARE(nums.size(), QSize(428, 37));
    // Before setNums() the button shows the form's own text, with the %1 unfilled and a full-width
    // colon. setNums() does not fill that in but sets a new text with an ASCII colon and a blank,
    // so it can be called again with other numbers.
    QCOMPARE(nums.btn_online->text(), QStringLiteral("在线状态：%1台"));
    QVERIFY(nums.btn_online->isChecked());
    nums.setNums(online, maintenance, expiring);
    QCOMPARE(nums.btn_online->text(), QStringLiteral("在线状态: %1台").arg(online));
    QCOMPARE(nums.btn_fix->text(), QStringLiteral("维护状态: %1台").arg(maintenance));
    QCOMPARE(nums.btn_outdate->text(), QStringLiteral("即将到期: %1台").arg(expiring));
    nums.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nums));
    saveShot(nums, QStringLiteral("statnums-") + QTest::currentDataTag());
}

void TestSmallWidgets::statusClicks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("state");
    // The expected state is the number behind the DeviceState value carried by changeStatus.
    QTest::newRow("online") << "btn_online" << 0;
    QTest::newRow("maintenance") << "btn_fix" << 1;
    QTest::newRow("expiring") << "btn_outdate" << 2;
}

void TestSmallWidgets::statusClicks()
{
    QFETCH(QString, button);
    QFETCH(int, state);
    StatNums nums;
    nums.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nums));
    QSignalSpy spy(&nums, &StatNums::changeStatus);
    auto* target = nums.findChild<QPushButton*>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(spy.at(0).at(0).value<DeviceState>()), state);
    // Exactly one button is checked after a click. In the "online" row that button was checked
    // from the start; clicking it must still emit the signal and must not uncheck it.
    for (QPushButton* b : {nums.btn_online, nums.btn_fix, nums.btn_outdate})
        QCOMPARE(b->isChecked(), b == target);
}

void TestSmallWidgets::toolBarButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("Task") << "Task"
                          << "任务";
    QTest::newRow("Home") << "Home"
                          << "主页";
    QTest::newRow("Return") << "Return"
                            << "返回";
    QTest::newRow("Control") << "Control"
                             << "放大";
    QTest::newRow("Paste") << "Paste"
                           << "粘贴";
    QTest::newRow("Install") << "Install"
                             << "上传";
    QTest::newRow("Close") << "Close"
                           << "关闭";
}

void TestSmallWidgets::toolBarButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, toolTip);
    FloatingWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The bar looks the same in every row, so one picture is enough.
    if (name == QLatin1String("Task"))
        saveShot(bar, QStringLiteral("floatingwindow"));
    QCOMPARE(bar.buttonList().size(), 7);
    QStringList order;
    for (QPushButton* b : bar.buttonList())
        order << b->objectName();
    // The object names are more than labels: buttonClicked carries them, so renaming a button
    // changes what receivers get.
    QCOMPARE(order, (QStringList{"Task", "Home", "Return", "Control", "Paste", "Install", "Close"}));
    auto* button = bar.findChild<QPushButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), toolTip);
    // The buttons show an icon only, which leaves the tool tip as their wording.
    QVERIFY(button->text().isEmpty());
    QCOMPARE(button->iconSize(), QSize(25, 25));
    QVERIFY(!button->icon().isNull());
    QSignalSpy clicked(&bar, &FloatingWindow::buttonClicked);
    QSignalSpy closed(&bar, &FloatingWindow::closeSig);
    QTest::mouseClick(button, Qt::LeftButton);
    // Close is reported through closeSig alone; the other six go through buttonClicked with their
    // name.
    if (name == QLatin1String("Close")) {
        QCOMPARE(closed.count(), 1);
        QCOMPARE(clicked.count(), 0);
    } else {
        QCOMPARE(closed.count(), 0);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), name);
    }
}

void TestSmallWidgets::toolBarWheel()
{
    FloatingWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The event pointer lives only during the emission: counted, not spied.
    int wheels = 0;
    connect(&bar, &FloatingWindow::wheelEventSig, this,
            [&wheels](QWheelEvent* event) { wheels += event != nullptr; });
    // A wheel over a child reaches the window by Qt's propagation of real
    // (spontaneous) events; a sent one stays where it was sent.
    for (int notch : {120, -120}) {
        // One wheel notch is 120 in Qt's units, positive away from the user. Both directions must
        // be passed on, so the count ends at 2.
        const QPoint pos = bar.rect().center();
        QWheelEvent event(pos, bar.mapToGlobal(pos), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &event);
    }
    QCOMPARE(wheels, 2);
}

void TestSmallWidgets::toolBarDrag_data()
{
    QTest::addColumn<bool>("onHandle");
    QTest::addColumn<bool>("moves");
    QTest::newRow("handle") << true << true;
    QTest::newRow("outside the handle") << false << false;
}

void TestSmallWidgets::toolBarDrag()
{
    QFETCH(bool, onHandle);
    QFETCH(bool, moves);
    FloatingWindow bar;
    bar.move(200, 200);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // A window system may carry out move() later, so the test waits for the position before taking
    // it as the start.
    QTRY_COMPARE(bar.pos(), QPoint(200, 200));
    const QPoint start = bar.pos();
    QLabel* handle = bar.dragHandle();
    QCOMPARE(handle->size(), QSize(15, 25));
    // Outside the handle: the margin strip right of the buttons, where the
    // window itself receives the press.
    const QPoint press = onHandle ? handle->mapTo(&bar, handle->rect().center()) : QPoint(bar.width() - 2, 1);
    // Confirms that the chosen point really lies in the handle, or really outside it, so a changed
    // layout fails here instead of making the row test the wrong thing.
    QVERIFY(onHandle == QRect(handle->mapTo(&bar, QPoint()), handle->size()).contains(press));

    // Events go straight to the bar and not to the handle label, so the bar itself has to decide
    // whether the press hit the handle.
    auto send = [&bar](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, bar.mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    };
    const QPoint globalPress = bar.mapToGlobal(press);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    // The global position lies exactly (40, 30) from the press, so a drag from the handle takes
    // the window from (200, 200) to (240, 230).
    QMouseEvent move(QEvent::MouseMove, press + QPoint(40, 30), globalPress + QPoint(40, 30), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    send(QEvent::MouseButtonRelease, press + QPoint(40, 30), Qt::NoButton);
    // Gives a late move time to arrive, which matters most for the row that expects none.
    QTest::qWait(50);
    QCOMPARE(bar.pos(), moves ? start + QPoint(40, 30) : start);

    // After the release a move with the button held does not drag.
    const QPoint now = bar.pos();
    // The extra (25, 25) in the global position would shift the window if the drag were still
    // active.
    QMouseEvent stray(QEvent::MouseMove, QPoint(5, 5), bar.mapToGlobal(QPoint(5, 5)) + QPoint(25, 25),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &stray);
    QCOMPARE(bar.pos(), now);
}

void TestSmallWidgets::coverPictures()
{
    CoverWidget2 cover;
    QCOMPARE(cover.objectName(), QStringLiteral("CoverWidget2"));
    QCOMPARE(cover.widget->geometry(), QRect(100, 130, 505, 345));
    // Compares the cover's picture with an ImageButton of the same size showing the expected file.
    // Both sides scale and paint alike, so equal images mean the same picture.
    auto looksLike = [&cover](const QString& picture) {
        ImageButton reference;
        reference.resize(cover.widget->size());
        reference.setNormalImage(picture);
        return paint(*cover.widget) == paint(reference);
    };
    const QString purchase = QStringLiteral(":/resource/main/addCloudPhone.png");
    const QString gift = QStringLiteral(":/resource/main/NewAddCloudPhone.png");
    QVERIFY(paint(*cover.widget) != QImage());
    cover.setClaimFreeProduct(true);
    QVERIFY(looksLike(gift));
    QVERIFY(!looksLike(purchase));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    saveShot(cover, QStringLiteral("cover2-gift"));
    cover.setClaimFreeProduct(false);
    QVERIFY(looksLike(purchase));
    QVERIFY(!looksLike(gift));
    saveShot(cover, QStringLiteral("cover2-purchase"));

    // Hover shows the hover picture of the chosen set.
    cover.setClaimFreeProduct(true);
    // Sent by hand, so the result does not depend on where the real mouse pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cover.widget, &enter);
    ImageButton hover;
    hover.resize(cover.widget->size());
    // The hover file is set as the normal picture of the reference, which therefore needs no hover
    // state of its own.
    hover.setNormalImage(QStringLiteral(":/resource/main/NewAddCloudPhoneHover.png"));
    QCOMPARE(paint(*cover.widget), paint(hover));
}

void TestSmallWidgets::coverClick()
{
    CoverWidget2 cover;
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QSignalSpy clicked(&cover, &CoverWidget2::clicked);
    QTest::mouseClick(cover.widget, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // A click on the frame around the picture must not count, so the total stays at 1.
    QTest::mouseClick(cover.frame_2, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(clicked.count(), 1);
}

void TestSmallWidgets::clickableFrame_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
}

void TestSmallWidgets::clickableFrame()
{
    QFETCH(int, button);
    QFETCH(int, clicks);
    ClickableFrame frame;
    frame.resize(100, 100);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QSignalSpy clicked(&frame, &ClickableFrame::clicked);
    QTest::mousePress(&frame, Qt::MouseButton(button), {}, QPoint(50, 50));
    // The signal comes with the press; the second check shows that the release adds nothing.
    QCOMPARE(clicked.count(), clicks);
    QTest::mouseRelease(&frame, Qt::MouseButton(button), {}, QPoint(50, 50));
    QCOMPARE(clicked.count(), clicks);
}

void TestSmallWidgets::companionProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    // What a shell would expand, split or run stays one argument each.
    QTest::newRow("shell text") << QStringList{"a b", "$(touch pwned)", "; rm -rf x", "*", "'\"", ""};
    QTest::newRow("token") << QStringList{"tok-demo-fixture"};
}

void TestSmallWidgets::companionProgram()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(platform::companionProgramPath(QStringLiteral("usb")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/usb"));
    const QString record = workDir.filePath(QStringLiteral("usb-args.txt"));
    // A record left by the previous row would end the wait below at once and be compared with the
    // wrong arguments.
    QFile::remove(record);
    // Without the file the start must report failure, which the USB cover needs in order to show
    // its box.
    QVERIFY(!platform::startCompanionProgram(QStringLiteral("usb"), arguments));
    QVERIFY(writeUsbStub(record));
    QVERIFY(platform::startCompanionProgram(QStringLiteral("usb"), arguments));
    // A successful start does not mean that the program has finished, so the record has to be
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    QCOMPARE(readRecord(record), QStringList{QString::number(arguments.size())} + arguments);
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    QVERIFY(!QFile::exists(workDir.filePath(QStringLiteral("pwned"))));
    QVERIFY(!platform::startCompanionProgram(QStringLiteral("missing-companion")));
}

void TestSmallWidgets::usbMissingShowsBox()
{
    CoverWidget cover;
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    saveShot(cover, QStringLiteral("cover-usb"));
    QString title;
    QString text;
    // Starting values that the checks below reject: if no box appears, the test fails instead of
    // passing on untouched variables.
    bool iconShown = true;
    int buttons = -1;
    // Set up before the click, because mouseClick() returns only after the box has been closed
    // from within this step.
    whenShown(&cover, [&](MyMessageBox* box) {
        for (QLabel* label : box->titleBar->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                title = label->text();
        text = box->findChild<QLabel*>(QStringLiteral("MessageContent"))->text();
        iconShown = box->findChild<QLabel*>(QStringLiteral("MessageIcon"))->isVisible();
        buttons = 0;
        // Buttons without text, such as icon buttons in a title bar, are left out of the count.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            buttons += b->isVisible() && !b->text().isEmpty();
        saveShot(*box, QStringLiteral("usb-missing-box"));
        // Ends the box's loop; without it the click below would never return.
        box->close();
    });
    QTest::mouseClick(cover.pushButton, Qt::LeftButton);
    QCOMPARE(text, QStringLiteral("USB教程丢失！"));
    QCOMPARE(title, QStringLiteral("提示"));
    QVERIFY(!iconShown);
    QCOMPARE(buttons, 1);
    QVERIFY(capturedLog.contains(QStringLiteral("开始更新")));
}

void TestSmallWidgets::usbStubStartedWithoutArguments()
{
    const QString record = workDir.filePath(QStringLiteral("usb-click.txt"));
    QFile::remove(record);
    QVERIFY(writeUsbStub(record));
    CoverWidget cover;
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    bool boxSeen = false;
    // Closes an unexpected box as well, so that the failure shows up as boxSeen and the test does
    // not hang.
    whenShown(&cover, [&](MyMessageBox* box) {
        boxSeen = true;
        box->close();
    });
    QTest::mouseClick(cover.pushButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    // The only line is the argument count, so the click passed no arguments at all.
    QCOMPARE(readRecord(record), QStringList{"0"});
    QVERIFY(!boxSeen);
    QVERIFY(capturedLog.contains(QStringLiteral("开始更新")));
}

void TestSmallWidgets::userInfoCarriesContact()
{
    UserInfo user;
    QString message;
    QVERIFY(fetchUserInfo(cloudApiMutex(), user, message));
    // The record holds just the path, as the restore data below shows; the fetched value has the
    // server's address in front and can be downloaded as it is.
    QCOMPARE(user.PCCloudVX, sim.baseUrl() + QStringLiteral("/static/contact/qr.png"));
    QCOMPARE(user.PCCloudQQGroup, QStringLiteral("100002"));
    QCOMPARE(user.PCCloudUrl, QStringLiteral("http://127.0.0.1/cloud"));
    QVERIFY(user.ClaimFreeProduct);
    QVERIFY(!downloadPixmap(user.PCCloudVX).isNull());

    // A test changes the record: no gift, no QR picture, another announcement.
    const QJsonObject patch{{"Balance", QJsonObject{{"ClaimFreeProduct", false}}},
                            {"InviterInfo", QJsonObject{{"PCCloudVX", ""}, {"PCCloudQQGroup", "778899"}}},
                            {"Announcement", QJsonObject{{"Title", "维护通知"}, {"Content", "今晚维护。"}}}};
    QCOMPARE(sim.post(QStringLiteral("/sim/user"), QJsonDocument(patch)).object().value("changed").toInt(),
             1);
    UserInfo changed;
    QVERIFY(fetchUserInfo(cloudApiMutex(), changed, message));
    QVERIFY(!changed.ClaimFreeProduct);
    QVERIFY(changed.PCCloudVX.isEmpty());
    QCOMPARE(changed.PCCloudQQGroup, QStringLiteral("778899"));
    QCOMPARE(changed.Title, QStringLiteral("维护通知"));
    QCOMPARE(changed.Content, QStringLiteral("今晚维护。"));
    // Not named in the patch, so it must keep its value: the patch is merged into the record and
    // does not replace it.
    QCOMPARE(changed.PCCloudName, user.PCCloudName);

    // Puts the gift flag, the QR path and the group number back to the values checked at the top,
    // since later tests share the same server.
    const QJsonObject restore{
        {"Balance", QJsonObject{{"ClaimFreeProduct", true}}},
        {"InviterInfo", QJsonObject{{"PCCloudVX", "/static/contact/qr.png"}, {"PCCloudQQGroup", "100002"}}}};
    sim.post(QStringLiteral("/sim/user"), QJsonDocument(restore));
}

void TestSmallWidgets::contactPictures_data()
{
    // A real picture on disk, so that a file: address would load if it were read.
    const QString localPicture = workDir.filePath(QStringLiteral("local.png"));
    QImage(40, 40, QImage::Format_RGB32).save(localPicture);
    const QString fileUrl = QUrl::fromLocalFile(localPicture).toString();

    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("logged");
    // The %1 stands for the server address, which contactPictures() fills in.
    QTest::newRow("served QR") << "%1/static/contact/qr.png" << true << false;
    QTest::newRow("404") << "%1/static/contact/missing.png" << false << true;
    QTest::newRow("file: address") << fileUrl << false << true;
    QTest::newRow("bare path") << localPicture << false << true;
    // The file address is percent-encoded, so that its colon and slashes travel as one query
    // value.
    QTest::newRow("redirect to file:")
        << "%1/static/contact/moved?to=" + QString::fromLatin1(QUrl::toPercentEncoding(fileUrl)) << false
        << true;
    QTest::newRow("redirect to http") << "%1/static/contact/moved?to=%2F"
                                         "static%2Fcontact%2Fqr.png"
                                      << true << false;
    // Covers a failure in which no HTTP answer arrives at all, unlike the 404 row.
    QTest::newRow("closed port") << SimClient::closedPortUrl() + "/qr.png" << false << true;
}

void TestSmallWidgets::contactPictures()
{
    QFETCH(QString, address);
    QFETCH(bool, picture);
    QFETCH(bool, logged);
    // arg() replaces only the lowest-numbered marker, so "%1/static/contact/moved?to=%2Fstatic"
    // gets its %1 filled while the %2 of "%2F" stays. Rows without the marker are skipped, as
    // arg() would log a warning for them.
    if (address.contains(QLatin1String("%1")))
        address = address.arg(sim.baseUrl());
    ContactWX contact;
    contact.setWx({address}, {QStringLiteral("微信扫码添加专属导师")});
    // A failed download still yields an entry with its name; only its image is null. The check
    // needs no wait, so setWx() has finished loading when it returns.
    QCOMPARE(contact.entries().size(), 1);
    QCOMPARE(contact.entries().at(0).name, QStringLiteral("微信扫码添加专属导师"));
    QCOMPARE(!contact.entries().at(0).image.isNull(), picture);
    if (picture) {
        // Scaled into the 160 x 160 label, aspect kept.
        QCOMPARE(contact.entries().at(0).image.size(), QSize(160, 160));
    }
    bool sawFailure = false;
    for (const QString& line : capturedLog)
        sawFailure |= line.startsWith(QLatin1String("curl_easy_perform() failed: "));
    // Every row that ends without a picture must leave the failure line in the log, and a row with
    // a picture must not, redirects included.
    QCOMPARE(sawFailure, logged);

    contact.show();
    QVERIFY(QTest::qWaitForWindowExposed(&contact));
    QCOMPARE(contact.width(), 183);
    QCOMPARE(contact.label_name1->text(), QStringLiteral("微信扫码添加专属导师"));
    if (QByteArray(QTest::currentDataTag()) == "served QR" || QByteArray(QTest::currentDataTag()) == "404")
        saveShot(contact,
                 QStringLiteral("contact-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void TestSmallWidgets::contactShowsEntry()
{
    ContactWX contact;
    const QString qr = sim.baseUrl() + QStringLiteral("/static/contact/qr.png");
    const QString missing = sim.baseUrl() + QStringLiteral("/static/contact/missing.png");
    contact.setWx({qr, missing}, {QStringLiteral("导师甲"), QStringLiteral("导师乙")});
    // A second call adds to the entries and does not replace them: 2 + 1 = 3.
    contact.setWx({qr}, {QStringLiteral("导师丙")});
    QCOMPARE(contact.entries().size(), 3);
    QCOMPARE(contact.entries().at(1).image.isNull(), true);
    QSet<QString> seen;
    // Each show() presents one entry, and which one is not fixed, so the window is shown until all
    // three names have come up, at most 60 times. If the choice were even and independent, missing
    // one in 60 tries would have a chance of about 3 x (2/3)^60, less than one in a billion.
    for (int i = 0; i < 60 && seen.size() < 3; ++i) {
        contact.show();
        QVERIFY(QTest::qWaitForWindowExposed(&contact));
        const QString name = contact.label_name1->text();
        seen.insert(name);
        const bool hasPicture = !contact.label_img1->pixmap(Qt::ReturnByValue).isNull();
        // Only the entry whose download failed may have no picture. This also catches a picture
        // left in the label from the entry shown before.
        QVERIFY2(hasPicture == (name != QStringLiteral("导师乙")), qPrintable(name + QString::number(i)));
        // Needed because show() on a window that is already visible does nothing, so no new entry
        // would be picked.
        contact.hide();
    }
    QCOMPARE(seen, (QSet<QString>{"导师甲", "导师乙", "导师丙"}));
}

void TestSmallWidgets::contactWithoutEntries()
{
    ContactWX contact;
    QCOMPARE(contact.size(), QSize(183, 210));
    contact.show();
    QVERIFY(QTest::qWaitForWindowExposed(&contact));
    // With no entries, showing the window leaves the form's placeholder texts in place.
    QCOMPARE(contact.label_name1->text(), QStringLiteral("TextLabel"));
    QCOMPARE(contact.label_img1->text(), QStringLiteral("wx1"));
}

// Creates the QApplication that widgets need before any test runs. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
