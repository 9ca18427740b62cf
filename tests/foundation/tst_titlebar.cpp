// The painted title bar of tool dialogs: its three drawing modes, the
// click-to-copy text, the drag rules (maximised, disabled, right button, the
// one-second grace off the bar) and its buttons, driven by mouse events sent
// to the bar. A broken bundle ends the process with the loader's message.
#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Set in the child that missingImageEndsTheProcess() starts; main() then runs the probe instead of
// the tests.
const char* const fatalProbeEnv = "TITLEBAR_FATAL_PROBE";

// A frameless window with a 40-pixel bar across its top, as the dialogs build it.
struct Dialog {
    std::unique_ptr<QWidget> window;
    TitleBar* bar = nullptr;
    // Raised by the close action, if one was asked for.
    int closes = 0;

    explicit Dialog(bool withCloseAction = false)
    {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setGeometry(200, 150, 600, 300);
        bar = new TitleBar(window.get());
        bar->setObjectName(QStringLiteral("title"));
        bar->setGeometry(0, 0, 600, 40);
        // The bar moves, maximises and closes the window named here.
        bar->window = window.get();
        bar->title = QStringLiteral("全局设置");
        // Left empty, it tells the bar to close the window itself. When filled it captures `this`,
        // so the Dialog must stay where it was built.
        std::function<void()> action;
        if (withCloseAction)
            action = [this] { ++closes; };
        bar->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, action);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};

// Sends one mouse event to the bar, as the window system delivers it to the
// widget that holds the grab: local position and the cursor's screen position.
void send(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    // Qt's convention: a press lists its own button among those held, a release no longer does,
    // and a move names no button as its cause.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    // sendEvent() returns after the bar has handled the event, so the cases can check the result
    // on the next line without waiting.
    QApplication::sendEvent(w, &event);
}

// A drag in screen coordinates that starts at the bar's local point `from`.
struct Drag {
    TitleBar* bar;
    // Stays fixed while the window travels, so the cases can give all cursor points relative to
    // one place.
    QPoint origin; // the bar's screen position when the drag starts
    Drag(TitleBar* b, QPoint from, Qt::MouseButton button = Qt::LeftButton)
        : bar(b), origin(b->mapToGlobal(QPoint(0, 0)))
    {
        send(bar, QEvent::MouseButtonPress, from, origin + from, button);
    }
    // The cursor at a screen point; the bar sees it relative to where it is now.
    void moveTo(QPoint global)
    {
        // The bar moves along with the window, so its position is asked for anew each time. The
        // event lists no held button; the bar follows the cursor because its own `dragging` flag
        // is set.
        send(bar, QEvent::MouseMove, global - bar->mapToGlobal(QPoint(0, 0)), global, Qt::NoButton);
    }
    void releaseAt(QPoint global, Qt::MouseButton button = Qt::LeftButton)
    {
        send(bar, QEvent::MouseButtonRelease, global - bar->mapToGlobal(QPoint(0, 0)), global, button);
    }
};

QImage render(TitleBar* bar)
{
    // Without an alpha channel two images are equal when their colours are.
    return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void saveShot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(w->grab().save(QStringLiteral("screenshots/") + name));
}

} // namespace

class TitleBarTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each case and each data row. The known text shows whether a click copied
    // something or left the clipboard alone.
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }

    void initialState()
    {
        QWidget owner;
        // The bar is on the stack and also a child of `owner`. Declared second, it is destroyed
        // first and leaves its parent, so it isn't deleted twice.
        TitleBar bar(&owner);
        QVERIFY(bar.hasMouseTracking());
        QCOMPARE(bar.titleFont.pixelSize(), 20);
        // 75 is the bold weight on the 0 to 99 scale of Qt 5.
        QCOMPARE(bar.titleFont.weight(), 75);
        QCOMPARE(bar.mode, 0);
        QVERIFY(!bar.closeOnly && !bar.keepMaximized && !bar.moveDisabled && !bar.dragging);
        QCOMPARE(bar.lastDragPos, QPoint(0, 0));
        // The areas stay empty and the actions unset until initControlBtn() is called.
        QVERIFY(bar.minButton.area.isEmpty() && bar.closeButton.area.isEmpty());
        QVERIFY(!bar.closeButton.action);
    }

    void buttonsLayoutAtTheRightAndFollowResize()
    {
        Dialog d;
        const TitleBar* bar = d.bar;
        // The shared images are 40 x 32.
        QCOMPARE(bar->closeButton.area, QRectF(560, 0, 40, 32));
        QCOMPARE(bar->maxButton.area, QRectF(520, 0, 40, 32));
        QCOMPARE(bar->minButton.area, QRectF(480, 0, 40, 32));
        QVERIFY(bar->minButton.action && bar->maxButton.action && bar->closeButton.action);
        d.bar->resize(400, 40);
        // At width 400 the close button starts at 400 - 40 = 360 and the minimise button at 400 -
        // 120 = 280.
        QCOMPARE(bar->closeButton.area.x(), 360.0);
        QCOMPARE(bar->minButton.area.x(), 280.0);
    }

    // To copy takes a left click, released soon on the very same pixel, with some text to copy.
    // The first row meets all of this and each other row breaks one condition.
    void copyText_data()
    {
        QTest::addColumn<QString>("copyText");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QPoint>("releaseOffset");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("quick click copies") << "ID-0042" << 0 << QPoint() << int(Qt::LeftButton) << "ID-0042";
        QTest::newRow("held 250 ms") << "ID-0042" << 250 << QPoint() << int(Qt::LeftButton) << "before";
        QTest::newRow("moved one pixel") << "ID-0042" << 0 << QPoint(1, 0) << int(Qt::LeftButton) << "before";
        QTest::newRow("right button") << "ID-0042" << 0 << QPoint() << int(Qt::RightButton) << "before";
        QTest::newRow("nothing to copy") << "" << 0 << QPoint() << int(Qt::LeftButton) << "before";
    }
    void copyText()
    {
        QFETCH(QString, copyText);
        QFETCH(int, holdMs);
        QFETCH(QPoint, releaseOffset);
        QFETCH(int, button);
        QFETCH(QString, clipboard);
        Dialog d;
        d.bar->copyText = copyText;
        // The window is moved away from the cursor's travel so that a moved
        // click cannot be blamed on the drag.
        d.bar->moveDisabled = true;
        const auto b = Qt::MouseButton(button);
        Drag drag(d.bar, QPoint(100, 20), b);
        if (holdMs)
            QTest::qWait(holdMs);
        // With moving disabled the bar stays put, so the release lies at the press position plus
        // the offset; one pixel is enough to stop the copy.
        drag.releaseAt(drag.origin + QPoint(100, 20) + releaseOffset, b);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void dragMovesTheWindowByTheCursorTravel()
    {
        Dialog d;
        const QPoint start = d.window->pos();
        Drag drag(d.bar, QPoint(100, 20));
        QVERIFY(d.bar->dragging);
        drag.moveTo(drag.origin + QPoint(130, 30));
        // The window has moved by (30, 10) already, so this point is at (130, 50) on the bar,
        // below its 40 pixels, and is followed thanks to the grace. The total is (160, 60) - (100,
        // 20) = (60, 40).
        drag.moveTo(drag.origin + QPoint(160, 60));
        QCOMPARE(d.window->pos(), start + QPoint(60, 40));
        drag.releaseAt(drag.origin + QPoint(160, 60));
        QVERIFY(!d.bar->dragging);
        QCOMPARE(d.bar->lastDragPos, QPoint(0, 0));
        // After the release the cursor's moves leave the window alone.
        drag.moveTo(drag.origin + QPoint(200, 80));
        QCOMPARE(d.window->pos(), start + QPoint(60, 40));
    }

    void noDrag_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("moveDisabled");
        QTest::addColumn<int>("button");
        QTest::newRow("maximised window") << true << false << int(Qt::LeftButton);
        QTest::newRow("moving disabled") << false << true << int(Qt::LeftButton);
        QTest::newRow("right button") << false << false << int(Qt::RightButton);
    }
    void noDrag()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, moveDisabled);
        QFETCH(int, button);
        Dialog d;
        if (maximised) {
            d.window->showMaximized();
            QVERIFY(d.window->isMaximized());
        }
        d.bar->moveDisabled = moveDisabled;
        // Read after maximising, which may itself move the window.
        const QPoint start = d.window->pos();
        Drag drag(d.bar, QPoint(100, 20), Qt::MouseButton(button));
        QVERIFY(!d.bar->dragging);
        drag.moveTo(drag.origin + QPoint(150, 50));
        QCOMPARE(d.window->pos(), start);
        // The right button is ignored altogether, whereas a left press is recorded even when the
        // drag is refused.
        if (button == Qt::RightButton)
            QCOMPARE(d.bar->pressPos, QPoint(0, 0)); // no press position either
        else
            QCOMPARE(d.bar->pressPos, QPoint(100, 20));
    }

    void dragOutrunsTheBarForOneSecond()
    {
        Dialog d;
        const QPoint start = d.window->pos();
        Drag drag(d.bar, QPoint(100, 20));
        drag.moveTo(drag.origin + QPoint(110, 20)); // inside: the grace starts now
        QCOMPARE(d.window->pos(), start + QPoint(10, 0));
        // Off the bar (far below it) within the second: still followed.
        drag.moveTo(drag.origin + QPoint(110, 400));
        // The bar has moved by (10, 0), so the cursor is at (100, 400) on it, far below its edge.
        // The window still follows by 400 - 20 = 380.
        QCOMPARE(d.window->pos(), start + QPoint(10, 380));
        QTest::qWait(1100);
        drag.moveTo(drag.origin + QPoint(110, 900));
        // The grace has run out and the cursor is at (100, 520) on the bar, so this move changes
        // nothing.
        QCOMPARE(d.window->pos(), start + QPoint(10, 380));
        // Back on the bar, the window catches up with the whole travel.
        const QPoint onBar = d.bar->mapToGlobal(QPoint(300, 20));
        drag.moveTo(onBar);
        // The ignored move was not taken as the new reference; travel counts from the last point
        // followed, (110, 400). The bar is at (10, 380), so onBar is (310, 400), the step is (200,
        // 0) and the window ends at (210, 380) from its start.
        QCOMPARE(d.window->pos(), start + QPoint(10, 380) + (onBar - (drag.origin + QPoint(110, 400))));
        drag.releaseAt(onBar);
    }

    void maximiseRestoreAndTheirImages()
    {
        Dialog d;
        // Copies of one image share a cache key, so the keys tell which image the button holds
        // without comparing pixels.
        const qint64 maxImage = d.bar->maxButton.icon.cacheKey();
        const qint64 restoreImage = d.bar->restoreIcon.cacheKey();
        const QPoint maxCentre = d.bar->maxButton.area.center().toPoint();
        // Builds a new Drag for each click, because maximising moves the bar and its screen
        // position has to be read again.
        auto click = [&] {
            Drag drag(d.bar, maxCentre);
            drag.releaseAt(drag.origin + maxCentre);
        };
        click();
        QVERIFY(d.window->isMaximized());
        QCOMPARE(d.bar->maxButton.icon.cacheKey(), restoreImage);
        // After the click the button is neither hovered (1) nor pressed (2).
        QCOMPARE(d.bar->maxButton.state, 0);
        click();
        QVERIFY(!d.window->isMaximized());
        QCOMPARE(d.bar->maxButton.icon.cacheKey(), maxImage);

        // With this flag the button no longer toggles: the first click maximises, the second must
        // not restore.
        d.bar->keepMaximized = true;
        click();
        QVERIFY(d.window->isMaximized());
        click();
        QVERIFY(d.window->isMaximized()); // stays maximised, and the image says so
        QCOMPARE(d.bar->maxButton.icon.cacheKey(), restoreImage);
        d.bar->keepMaximized = false;

        // Maximised or restored from outside (the window manager, a maximised start).
        d.window->showNormal();
        // A state change from outside reaches the bar through an event, so the image is polled
        // until it follows.
        QTRY_COMPARE(d.bar->maxButton.icon.cacheKey(), maxImage);
        d.window->showMaximized();
        QTRY_COMPARE(d.bar->maxButton.icon.cacheKey(), restoreImage);
        d.window->showNormal();
        QTRY_COMPARE(d.bar->maxButton.icon.cacheKey(), maxImage);
    }

    void minimiseButton()
    {
        Dialog d;
        const QPoint c = d.bar->minButton.area.center().toPoint();
        Drag drag(d.bar, c);
        // The press alone marks the button; the window is minimised on release.
        QCOMPARE(d.bar->minButton.state, 2);
        drag.releaseAt(drag.origin + c);
        QVERIFY(d.window->isMinimized());
    }

    void pressOnTitleReleaseOverCloseCloses()
    {
        Dialog d;
        QVERIFY(d.window->isVisible());
        Drag drag(d.bar, QPoint(60, 20));
        // The press is on the title text, so a drag is under way when the button comes up.
        QVERIFY(d.bar->dragging);
        const QPoint closeCentre = d.bar->closeButton.area.center().toPoint();
        drag.releaseAt(d.bar->mapToGlobal(closeCentre));
        // What counts is where the button is released, not where it was pressed, so ending a drag
        // over the close button closes the window.
        QVERIFY(!d.window->isVisible());
    }

    void closeActionReplacesClosing()
    {
        Dialog d(true);
        const QPoint c = d.bar->closeButton.area.center().toPoint();
        Drag drag(d.bar, c);
        drag.releaseAt(drag.origin + c);
        // The given action runs once and takes the place of closing, so the window stays open;
        // whoever passes one must close the window if that is wanted.
        QCOMPARE(d.closes, 1);
        QVERIFY(d.window->isVisible());
    }

    void closeOnlyKeepsStatesButNotActions()
    {
        Dialog d;
        d.bar->closeOnly = true;
        const QPoint start = d.window->pos();
        const QPoint minCentre = d.bar->minButton.area.center().toPoint();
        const QPoint maxCentre = d.bar->maxButton.area.center().toPoint();

        send(d.bar, QEvent::MouseMove, maxCentre, d.bar->mapToGlobal(maxCentre), Qt::NoButton);
        // Hidden buttons keep their areas and still follow hover and press, though their clicks do
        // nothing.
        QCOMPARE(d.bar->maxButton.state, 1);
        Drag drag(d.bar, minCentre);
        QCOMPARE(d.bar->minButton.state, 2);
        QVERIFY(!d.bar->dragging); // the hidden button took the press
        drag.moveTo(drag.origin + minCentre + QPoint(0, 1));
        // The press did not start a drag, so even a move of one pixel leaves the window in place.
        // The undrawn area is no handle for the window.
        QCOMPARE(d.window->pos(), start);
        drag.releaseAt(drag.origin + minCentre);
        QVERIFY(!d.window->isMinimized());
        Drag again(d.bar, maxCentre);
        again.releaseAt(again.origin + maxCentre);
        QVERIFY(!d.window->isMaximized());
        QVERIFY(d.window->isVisible());

        // Only the close button is drawn: the other areas show the background.
        const QImage image = render(d.bar);
        // A centre pixel in plain background colour shows that neither image nor highlight was
        // painted there.
        for (const QPoint p : {minCentre, maxCentre})
            QCOMPARE(QColor(image.pixel(p)), colorPrimary);
        QVERIFY(QColor(image.pixel(d.bar->closeButton.area.center().toPoint())) != colorPrimary);
    }

    void hoverAndLeave()
    {
        Dialog d;
        const QPoint c = d.bar->closeButton.area.center().toPoint();
        send(d.bar, QEvent::MouseMove, c, d.bar->mapToGlobal(c), Qt::NoButton);
        QCOMPARE(d.bar->closeButton.state, 1);
        // A hovered close button is highlighted in the danger colour.
        QCOMPARE(QColor(render(d.bar).pixel(c.x() - 15, 2)), colorDanger);
        const QPoint m = d.bar->minButton.area.center().toPoint();
        send(d.bar, QEvent::MouseMove, m, d.bar->mapToGlobal(m), Qt::NoButton);
        // One move clears the old button and marks the new one, so two buttons are never left
        // hovered.
        QCOMPARE(d.bar->closeButton.state, 0);
        QCOMPARE(d.bar->minButton.state, 1);
        // When the cursor leaves, no further move arrives to clear the hover state, so the bar
        // must do it on this event.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(d.bar, &leave);
        QCOMPARE(d.bar->minButton.state, 0);
    }

    // The text can't be read back from the painting, so each index is drawn and compared with a
    // second one that must look the same.
    void phoneHeaderIndex_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("7 shows 007") << "7"
                                     << "007";
        QTest::newRow("12 shows 012") << "12"
                                      << "012";
        QTest::newRow("1234 stays") << "1234"
                                    << "1234";
        QTest::newRow("not a number shows 000") << "abc"
                                                << "000";
        // Compared with "0", which is itself padded to 000.
        QTest::newRow("empty shows 000") << ""
                                         << "0";
    }
    void phoneHeaderIndex()
    {
        QFETCH(QString, index);
        QFETCH(QString, sameAs);
        Dialog d;
        d.bar->mode = 1;
        d.bar->title = QStringLiteral("默认分组[云手机-12]");
        d.bar->indexText = index;
        const QImage shown = render(d.bar);
        d.bar->indexText = sameAs;
        QCOMPARE(render(d.bar), shown);
        // Proves that the index is drawn at all; if it were not, the equality above would hold for
        // any text.
        d.bar->indexText = QStringLiteral("999");
        QVERIFY(render(d.bar) != shown);
    }

    void texts()
    {
        Dialog d;
        // Plain mode: white title text on the primary colour from x 40.
        const QImage plain = render(d.bar);
        QCOMPARE(QColor(plain.pixel(5, 5)), colorPrimary);
        // Looks for one nearly white pixel. The limit of 240 out of 255 allows for smoothed text
        // edges.
        auto whiteIn = [](const QImage& img, QRect r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (QColor(img.pixel(x, y)).lightness() > 240)
                        return true;
            return false;
        };
        // Covers x 0 to 38, the margin left of the text.
        QVERIFY(!whiteIn(plain, QRect(0, 0, 39, 40)));
        QVERIFY(whiteIn(plain, QRect(40, 0, 100, 40)));

        // The three-text header draws the side note from x 150.
        d.bar->headline = QStringLiteral("云手机");
        d.bar->sideNote = QStringLiteral("v3.2.28");
        d.bar->footnote = QStringLiteral("www.example.com");
        d.bar->resize(600, 60);
        const QImage header = render(d.bar);
        QVERIFY(whiteIn(header, QRect(150, 20, 60, 20)));
        d.bar->sideNote.clear();
        // Clearing the note alone must change the picture, so the white found at x 150 was not
        // drawn by something else.
        QVERIFY(render(d.bar) != header);

        // Phone header: the badge in its colour, the info line filled in
        // order %1 remaining time, %2 resolution, %3 frame rate.
        d.bar->headline.clear();
        d.bar->mode = 1;
        d.bar->indexText = QStringLiteral("12");
        d.bar->title = QStringLiteral("默认分组[云手机-12]");
        d.bar->remainingTime = QStringLiteral("3天4时5分");
        d.bar->resolution = QStringLiteral("高");
        d.bar->fps = QStringLiteral("30");
        const QImage phone = render(d.bar);
        // (6, 4) lies in the badge's corner, off the number.
        QCOMPARE(QColor(phone.pixel(6, 4)), colorBadge);
        // A value that looks like a placeholder; the picture must still differ from the one with
        // 30, so the frame rate really reaches the info line.
        d.bar->fps = QStringLiteral("%1");
        QVERIFY(render(d.bar) != phone);
    }

    void screenshots()
    {
        Dialog d;
        saveShot(d.bar, QStringLiteral("titlebar_plain.png"));
        d.bar->mode = 1;
        d.bar->indexText = QStringLiteral("12");
        d.bar->title = QStringLiteral("默认分组[云手机-12]");
        d.bar->remainingTime = QStringLiteral("3天4时5分");
        d.bar->resolution = QStringLiteral("高");
        d.bar->fps = QStringLiteral("30");
        // The phone header is drawn with a smaller font here, which is set back to 20 before the
        // three-text header.
        d.bar->titleFont.setPixelSize(12);
        const QPoint c = d.bar->closeButton.area.center().toPoint();
        send(d.bar, QEvent::MouseMove, c, d.bar->mapToGlobal(c), Qt::NoButton);
        saveShot(d.bar, QStringLiteral("titlebar_phone_close_hover.png"));
        d.bar->mode = 0;
        d.bar->headline = QStringLiteral("云手机");
        d.bar->sideNote = QStringLiteral("v3.2.28");
        d.bar->footnote = QStringLiteral("www.example.com");
        d.bar->titleFont.setPixelSize(20);
        d.bar->resize(600, 60);
        saveShot(d.bar, QStringLiteral("titlebar_header.png"));
        // The headline, and below it the footnote, each whole inside the 60-pixel bar.
        const QImage header = render(d.bar);
        // The same search as in texts(), bound to one image.
        const auto whiteIn = [&header](const QRect& r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (QColor(header.pixel(x, y)).lightness() > 240)
                        return true;
            return false;
        };
        // The headline is looked for in rows 2 to 35 and the footnote in rows 40 to 55. The last
        // three rows must stay free of white, since text there would mean that the footnote is cut
        // off at the bottom.
        QVERIFY(whiteIn(QRect(40, 2, 100, 34)));
        QVERIFY(whiteIn(QRect(40, 40, 120, 16)));
        QVERIFY(!whiteIn(QRect(0, 57, 300, 3)));
    }

    // A fatal end can't be checked inside the test process, so the program starts itself again
    // with the probe variable set.
    void missingImageEndsTheProcess()
    {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(fatalProbeEnv), QStringLiteral("1"));
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(probe.waitForFinished(30000));
        // An abort and an orderly exit with an error code both count as ending the process.
        QVERIFY(probe.exitStatus() == QProcess::CrashExit || probe.exitCode() != 0);
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("无法载入资源文件")), qPrintable(err));
        // This text is printed after initControlBtn() has returned with the close action in place,
        // so finding it would mean that loading went on past the missing image.
        QVERIFY(!err.contains(QLatin1String("actions set")));
    }
};

// Written out instead of using QTEST_MAIN because the probe has to branch off before any test
// runs; otherwise the child would start children of its own.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(fatalProbeEnv)) {
        QWidget owner;
        TitleBar bar(&owner);
        // The first image is valid and the second is missing, so the loader has to stop in the
        // middle of its list.
        bar.initControlBtn(titleIconMin, QStringLiteral(":/resource/no-such.png"), titleIconRestore,
                           titleIconClose, {});
        // Reached if the missing image did not end the process. Together with the exit code 0 this
        // makes the parent's checks fail and shows how far the call got.
        fputs(bar.closeButton.action ? "actions set\n" : "returned\n", stderr);
        return 0;
    }
    TitleBarTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_titlebar.moc"
