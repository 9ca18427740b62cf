// The frameless base window and its title bar of child widgets: the four
// window buttons and what they do to the window (minimise, maximise over the
// available area, restore to the exact earlier geometry, close), the button
// types, dragging and double-click rules, and the bar following its window's
// width. Mouse events are sent to the bar as the window system delivers them.
#include "foundation/widgets/BaseWindow.h"
#include "foundation/widgets/MyTitleBar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<BaseWindow> shownWindow(QRect geometry = QRect(300, 200, 400, 260))
{
    auto w = std::make_unique<BaseWindow>();
    w->titleBar->setTitleText(QStringLiteral("云手机"), 10);
    w->titleBar->setTitleWidth(geometry.width());
    w->setGeometry(geometry);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

QPushButton* button(MyTitleBar* bar, const char* name)
{
    return bar->findChild<QPushButton*>(QLatin1String(name));
}

void send(QWidget* w, QEvent::Type type, QPoint local, QPoint global)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(global), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses on the bar's title, moves the cursor by `by` on the screen and releases.
void dragBar(MyTitleBar* bar, QPoint by)
{
    const QPoint local(60, 15);
    const QPoint global = bar->mapToGlobal(local);
    send(bar, QEvent::MouseButtonPress, local, global);
    send(bar, QEvent::MouseMove, local, global + by / 2);
    send(bar, QEvent::MouseMove, local, global + by);
    send(bar, QEvent::MouseButtonRelease, local, global + by);
}

QStringList shownButtons(MyTitleBar* bar)
{
    QStringList names;
    for (const char* n : {"ButtonMin", "ButtonRestore", "ButtonMax", "ButtonClose"})
        if (!button(bar, n)->isHidden())
            names << QLatin1String(n);
    return names;
}

} // namespace

class FramelessWindowTest : public QObject {
    Q_OBJECT

private slots:
    void freshBar()
    {
        BaseWindow w;
        MyTitleBar* bar = w.titleBar;
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(bar->pos(), QPoint(0, 0));
        QCOMPARE(bar->height(), 30);
        QCOMPARE(shownButtons(bar), QStringList({"ButtonMin", "ButtonRestore", "ButtonMax", "ButtonClose"}));
        const QStringList tips = {QStringLiteral("最小化"), QStringLiteral("还原"), QStringLiteral("最大化"),
                                  QStringLiteral("关闭")};
        int i = 0;
        for (const char* n : {"ButtonMin", "ButtonRestore", "ButtonMax", "ButtonClose"}) {
            QCOMPARE(button(bar, n)->size(), QSize(30, 30));
            QCOMPARE(button(bar, n)->toolTip(), tips[i++]);
        }
        QVERIFY(bar->styleSheet().contains(QLatin1String(":/resource/msg/MyTitle/close1.png")));
        bar->setTitleText(QStringLiteral("提示"), 14);
        auto* title = bar->findChild<QLabel*>(QStringLiteral("TitleContent"));
        QCOMPARE(title->text(), QStringLiteral("提示"));
        QCOMPARE(title->font().pointSize(), 14);
    }

    void buttonTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("0") << 0 << QStringList({"ButtonMin", "ButtonClose"});
        QTest::newRow("1") << 1 << QStringList({"ButtonMin", "ButtonMax", "ButtonClose"});
        QTest::newRow("2") << 2 << QStringList({"ButtonClose"});
        QTest::newRow("7 only stored")
            << 7 << QStringList({"ButtonMin", "ButtonRestore", "ButtonMax", "ButtonClose"});
    }
    void buttonTypes()
    {
        QFETCH(int, type);
        QFETCH(QStringList, shown);
        BaseWindow w;
        w.titleBar->setButtonType(type);
        QCOMPARE(shownButtons(w.titleBar), shown);
    }

    void maximiseAndRestore()
    {
        auto w = shownWindow();
        QVERIFY(w);
        MyTitleBar* bar = w->titleBar;
        bar->setButtonType(1);
        const QRect before = w->geometry();
        QTest::mouseClick(button(bar, "ButtonMax"), Qt::LeftButton);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(w->geometry(), area.adjusted(-3, -3, 3, 3));
        QCOMPARE(shownButtons(bar), QStringList({"ButtonMin", "ButtonRestore", "ButtonClose"}));
        QTest::mouseClick(button(bar, "ButtonRestore"), Qt::LeftButton);
        QCOMPARE(w->geometry(), before);
        QCOMPARE(shownButtons(bar), QStringList({"ButtonMin", "ButtonMax", "ButtonClose"}));
    }

    void minimise()
    {
        auto w = shownWindow();
        QVERIFY(w);
        QTest::mouseClick(button(w->titleBar, "ButtonMin"), Qt::LeftButton);
        QVERIFY(w->isMinimized());
    }

    void minimiseHidesAToolWindow()
    {
        auto w = std::make_unique<BaseWindow>();
        w->setWindowFlags(w->windowFlags() | Qt::Tool);
        w->resize(300, 200);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::mouseClick(button(w->titleBar, "ButtonMin"), Qt::LeftButton);
        QVERIFY(w->isHidden());
        QVERIFY(!w->isMinimized());
    }

    void close()
    {
        auto w = shownWindow();
        QVERIFY(w);
        QTest::mouseClick(button(w->titleBar, "ButtonClose"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }

    void drag_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("moves");
        QTest::newRow("type 1 normal") << 1 << false << true;
        QTest::newRow("type 1 maximised") << 1 << true << false;
        QTest::newRow("type 0 after maximise") << 0 << true << true;
        QTest::newRow("type 2 after maximise") << 2 << true << true;
    }
    void drag()
    {
        QFETCH(int, type);
        QFETCH(bool, maximised);
        QFETCH(bool, moves);
        auto w = shownWindow();
        QVERIFY(w);
        MyTitleBar* bar = w->titleBar;
        bar->setButtonType(type);
        if (maximised)
            bar->onButtonMaxClicked();
        const QPoint start = w->pos();
        dragBar(bar, QPoint(70, 45));
        QCOMPARE(w->pos(), moves ? start + QPoint(70, 45) : start);
        // After the release the bar no longer drags.
        const QPoint after = w->pos();
        send(bar, QEvent::MouseMove, QPoint(60, 15), bar->mapToGlobal(QPoint(90, 40)));
        QCOMPARE(w->pos(), after);
    }

    void doubleClick_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("maxSignals");
        QTest::newRow("type 0") << 0 << 0;
        QTest::newRow("type 1") << 1 << 1;
        QTest::newRow("type 2") << 2 << 0;
    }
    void doubleClick()
    {
        QFETCH(int, type);
        QFETCH(int, maxSignals);
        auto w = shownWindow();
        QVERIFY(w);
        MyTitleBar* bar = w->titleBar;
        bar->setButtonType(type);
        QSignalSpy maxSpy(bar, &MyTitleBar::signalButtonMaxClicked);
        QSignalSpy restoreSpy(bar, &MyTitleBar::signalButtonRestoreClicked);
        const QRect before = w->geometry();
        const QPoint p(60, 15);
        send(bar, QEvent::MouseButtonDblClick, p, bar->mapToGlobal(p));
        send(bar, QEvent::MouseButtonRelease, p, bar->mapToGlobal(p));
        QCOMPARE(maxSpy.count(), maxSignals);
        QCOMPARE(restoreSpy.count(), 0);
        if (type != 1)
            return;
        QCOMPARE(w->geometry(), QGuiApplication::primaryScreen()->availableGeometry().adjusted(-3, -3, 3, 3));
        send(bar, QEvent::MouseButtonDblClick, p, bar->mapToGlobal(p));
        send(bar, QEvent::MouseButtonRelease, p, bar->mapToGlobal(p));
        QCOMPARE(restoreSpy.count(), 1);
        QCOMPARE(w->geometry(), before);
    }

    void barFollowsWindowWidth()
    {
        auto w = shownWindow(QRect(300, 200, 388, 158));
        QVERIFY(w);
        w->titleBar->setWindowBorderWidth(2);
        w->titleBar->repaint();
        QCOMPARE(w->titleBar->width(), 386);
        w->resize(500, 158);
        w->titleBar->repaint();
        QCOMPARE(w->titleBar->width(), 498);
    }

    void paintsRoundedBackground()
    {
        auto w = shownWindow();
        QVERIFY(w);
        const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor(image.pixel(200, 150)), QColor(236, 241, 245));
        QCOMPARE(qAlpha(image.pixel(0, image.height() - 1)), 0); // translucent corner
        // The bar's own grey fill with its darker top line.
        QCOMPARE(QColor(image.pixel(100, 10)), QColor(153, 153, 153));
        QCOMPARE(QColor(image.pixel(100, 0)), QColor(128, 128, 128));
        QDir().mkpath(QStringLiteral("screenshots"));
        QVERIFY(w->grab().save(QStringLiteral("screenshots/framelesswindow.png")));
    }

    void styleSheets()
    {
        BaseWindow w;
        w.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        w.loadStyleSheet(QStringLiteral("MyMessageBox/MyMessageBox"));
        QVERIFY(w.styleSheet().startsWith(QLatin1String("QLabel { color: red; }")));
        QVERIFY(w.styleSheet().contains(QLatin1String("pButtonOk")));
        const QString before = w.styleSheet();
        w.loadStyleSheet(QStringLiteral("nothing-here"));
        QCOMPARE(w.styleSheet(), before);

        const QString barSheet = w.titleBar->styleSheet();
        QTest::ignoreMessage(QtDebugMsg, "fail to loadStyleSheet:nothing-here\n");
        w.titleBar->loadStyleSheet(QStringLiteral("nothing-here"));
        QCOMPARE(w.titleBar->styleSheet(), barSheet);
    }

    void titleRoll()
    {
        BaseWindow w;
        w.titleBar->setTitleText(QStringLiteral("abc"), 10);
        auto* title = w.titleBar->findChild<QLabel*>(QStringLiteral("TitleContent"));
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            w.titleBar->onRollTitle();
            seen << title->text();
        }
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, QStringList({"", "abc", "bc", "c"}));
    }
};

QTEST_MAIN(FramelessWindowTest)
#include "tst_framelesswindow.moc"
