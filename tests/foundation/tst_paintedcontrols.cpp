// The painted controls: the switch's states, slide and end positions, the
// progress bar's fill at chosen values, the image button's pictures.
#include "foundation/widgets/ImageButton.h"
#include "foundation/widgets/MyProcessBar.h"
#include "foundation/widgets/SwitchButton.h"
#include "simcloud/client/WaitFor.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

QImage paint(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

const QRgb barFill = qRgb(0x67, 0xB5, 0xB7);

} // namespace

class TestPaintedControls : public QObject {
    Q_OBJECT
private slots:
    void switchSlidesInSteps_data();
    void switchSlidesInSteps();
    void switchJumpsWithoutAnimation();
    void switchAnnouncesOnlyChanges();
    void setCheckedLeavesTheKnob();
    void knobFollowsResize_data();
    void knobFollowsResize();
    void knobIsDrawnAtItsEnd();
    void progressFill_data();
    void progressFill();
    void progressFillHeight();
    void imageButtonPictures();
    void screenshot();
};

void TestPaintedControls::switchSlidesInSteps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("offsets");
    QTest::newRow("60x24") << QSize(60, 24) << QList<int>{6, 12, 18, 24, 30, 36, 36};
    // Not a whole number of steps: the last step stops at the end.
    QTest::newRow("55x20") << QSize(55, 20) << QList<int>{5, 10, 15, 20, 25, 30, 35, 35};
    // Narrower than 10 px: a tenth of the width is 0, the knob still moves.
    QTest::newRow("8x4") << QSize(8, 4) << QList<int>{1, 2, 3, 4, 4};
}

void TestPaintedControls::switchSlidesInSteps()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, offsets);
    SwitchButton sw;
    sw.resize(size);
    sw.setAnimation(true);
    auto* timer = sw.findChild<QTimer*>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 10);
    QList<int> seen;
    QList<int> offsetWhenAnnounced;
    connect(timer, &QTimer::timeout, this, [&] { seen << sw.getKnobOffset(); });
    connect(&sw, &SwitchButton::statusChanged, this, [&](bool on) {
        QVERIFY(on);
        offsetWhenAnnounced << sw.getKnobOffset();
    });
    QTest::mouseClick(&sw, Qt::LeftButton);
    QVERIFY(sw.isChecked());
    QCOMPARE(offsetWhenAnnounced, QList<int>{0});
    QVERIFY(waitFor([&] { return !timer->isActive(); }, 3000));
    QCOMPARE(seen, offsets);
    QCOMPARE(sw.getKnobOffset(), size.width() - size.height());

    // And back to the off end.
    seen.clear();
    disconnect(&sw, &SwitchButton::statusChanged, this, nullptr);
    QTest::mouseClick(&sw, Qt::RightButton);
    QVERIFY(!sw.isChecked());
    QVERIFY(waitFor([&] { return !timer->isActive(); }, 3000));
    QCOMPARE(sw.getKnobOffset(), 0);
    QCOMPARE(seen.last(), 0);
}

void TestPaintedControls::switchJumpsWithoutAnimation()
{
    SwitchButton sw;
    sw.resize(60, 24);
    QSignalSpy spy(&sw, &SwitchButton::statusChanged);
    sw.setValue(true);
    QCOMPARE(sw.getKnobOffset(), 36);
    QCOMPARE(sw.getSlideStep(), 6);
    QVERIFY(!sw.findChild<QTimer*>()->isActive());
    sw.setValue(false);
    QCOMPARE(sw.getKnobOffset(), 0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestPaintedControls::switchAnnouncesOnlyChanges()
{
    SwitchButton sw;
    sw.resize(60, 24);
    QSignalSpy spy(&sw, &SwitchButton::statusChanged);
    sw.setValue(false);
    QCOMPARE(spy.count(), 0);
    sw.setValue(true);
    sw.setValue(true);
    QCOMPARE(spy.count(), 1);
}

void TestPaintedControls::setCheckedLeavesTheKnob()
{
    SwitchButton sw;
    sw.resize(60, 24);
    QSignalSpy spy(&sw, &SwitchButton::statusChanged);
    sw.setChecked(true);
    QVERIFY(sw.isChecked());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(sw.getKnobOffset(), 0);
    const QImage img = paint(sw);
    // Track green at the right end, knob white at the left end.
    const QColor track = img.pixelColor(50, 12);
    QVERIFY2(track.green() > track.red() && track.green() > track.blue(), qPrintable(track.name()));
    QCOMPARE(img.pixelColor(12, 12), QColor(Qt::white));
    // A resize (the first show has one) does not move it either.
    sw.show();
    sw.resize(80, 24);
    QCOMPARE(sw.getKnobOffset(), 0);
}

void TestPaintedControls::knobFollowsResize_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("animation");
    QTest::addColumn<int>("expected");
    QTest::newRow("on, jumping") << true << false << 76;
    QTest::newRow("on, sliding") << true << true << 76;
    QTest::newRow("off") << false << false << 0;
}

void TestPaintedControls::knobFollowsResize()
{
    QFETCH(bool, on);
    QFETCH(bool, animation);
    QFETCH(int, expected);
    SwitchButton sw;
    sw.resize(60, 24);
    sw.setAnimation(animation);
    sw.show(); // a hidden widget gets its resize only when shown
    sw.setValue(on);
    auto* timer = sw.findChild<QTimer*>();
    QVERIFY(waitFor([&] { return !timer->isActive(); }, 3000));
    sw.resize(100, 24);
    QVERIFY(waitFor([&] { return !timer->isActive(); }, 3000));
    QCOMPARE(sw.getKnobOffset(), expected);
    QCOMPARE(sw.getTargetOffset(), expected);
    QCOMPARE(sw.getSlideStep(), 10);
}

void TestPaintedControls::knobIsDrawnAtItsEnd()
{
    SwitchButton sw;
    sw.resize(60, 24);
    // Knob: diameter 20, 2 px inside the end.
    QImage img = paint(sw);
    QCOMPARE(img.pixelColor(12, 12), QColor(Qt::white));
    QVERIFY(img.pixelColor(48, 12) != QColor(Qt::white));
    sw.setValue(true);
    img = paint(sw);
    QCOMPARE(img.pixelColor(48, 12), QColor(Qt::white));
    QVERIFY(img.pixelColor(12, 12) != QColor(Qt::white));
    // Enabled: translucent track, one even colour across ends and middle.
    for (QPoint p : {QPoint(4, 12), QPoint(12, 1), QPoint(30, 1), QPoint(30, 22), QPoint(48, 1)}) {
        const QColor c = img.pixelColor(p);
        // Within the rounding of a translucent colour.
        QVERIFY2(c.alpha() == 150 && qAbs(c.red() - 0x67) <= 2 && qAbs(c.green() - 0xC2) <= 2 &&
                     qAbs(c.blue() - 0x3A) <= 2,
                 qPrintable(c.name(QColor::HexArgb)));
    }
    sw.setEnabled(false);
    QCOMPARE(paint(sw).pixelColor(30, 1), QColor(0x67, 0xC2, 0x3A));
}

void TestPaintedControls::progressFill_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("filledX");
    QTest::addColumn<QList<int>>("emptyX");
    // 200 x 20: R = 10, D = 20; X = 2 x value.
    QTest::newRow("0") << 0 << QList<int>{} << QList<int>{2, 10, 100, 197};
    QTest::newRow("X below R") << 3 << QList<int>{2, 4} << QList<int>{8, 100};
    QTest::newRow("X between R and D") << 7 << QList<int>{2, 10, 12} << QList<int>{16, 100};
    QTest::newRow("half") << 50 << QList<int>{2, 50, 95} << QList<int>{105, 197};
    QTest::newRow("full") << 100 << QList<int>{2, 100, 197} << QList<int>{};
}

void TestPaintedControls::progressFill()
{
    QFETCH(int, value);
    QFETCH(QList<int>, filledX);
    QFETCH(QList<int>, emptyX);
    MyProcessBar bar;
    bar.resize(200, 20);
    bar.setValue(value);
    const QImage img = paint(bar);
    for (int x : filledX)
        QVERIFY2(img.pixel(x, 10) == barFill, qPrintable(QString::number(x)));
    for (int x : emptyX)
        QVERIFY2(img.pixel(x, 10) == qRgba(255, 255, 255, 51) || qAlpha(img.pixel(x, 10)) == 51,
                 qPrintable(QString::number(x)));
}

void TestPaintedControls::progressFillHeight()
{
    MyProcessBar bar;
    bar.resize(120, 9);
    bar.setValue(100);
    const QImage img = paint(bar);
    int filled = 0;
    for (int y = 0; y < img.height(); ++y)
        filled += img.pixel(60, y) == barFill;
    QCOMPARE(filled, 8);
}

void TestPaintedControls::imageButtonPictures()
{
    ImageButton button;
    button.resize(40, 40);
    button.setNormalImage(QStringLiteral(":/resource/close.png"));
    button.setPressedImage(QStringLiteral(":/resource/min.png"));
    const QImage normal = paint(button);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(button.getState(), 1);
    // No hover picture: nothing at all is drawn.
    const QImage hovered = paint(button);
    QImage blank(button.size(), QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    QCOMPARE(hovered, blank);
    QVERIFY(normal != blank);

    QSignalSpy clicked(&button, &ImageButton::clicked);
    QTest::mousePress(&button, Qt::RightButton);
    QCOMPARE(button.getState(), 1);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.getState(), 2);
    QVERIFY(paint(button) != blank);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.getState(), 1);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(button.getState(), 0);
}

void TestPaintedControls::screenshot()
{
    QWidget host;
    host.resize(260, 190);
    host.setStyleSheet(QStringLiteral("background: #3C6E8F;"));
    auto* off = new SwitchButton(&host);
    off->setGeometry(20, 20, 60, 24);
    auto* on = new SwitchButton(&host);
    on->setGeometry(100, 20, 60, 24);
    on->setValue(true);
    auto* disabled = new SwitchButton(&host);
    disabled->setGeometry(180, 20, 60, 24);
    disabled->setValue(true);
    disabled->setEnabled(false);
    int y = 60;
    for (int value : {0, 3, 7, 50, 100}) {
        auto* bar = new MyProcessBar(&host);
        bar->setGeometry(20, y, 220, 16);
        bar->setValue(value);
        y += 22;
    }
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QDir().mkpath(QStringLiteral("shots"));
    const QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shot.save(QStringLiteral("shots/controls.png")));
    // The half-full bar's fill ends half way along it; the full one's reaches its end.
    const int half = 60 + 3 * 22 + 8;
    const QRgb fill = shot.pixel(30, half);
    int end = 30;
    while (end < 240 && shot.pixel(end, half) == fill)
        ++end;
    QVERIFY2(qAbs(end - (20 + 110)) <= 4, qPrintable(QString::number(end)));
    QCOMPARE(shot.pixel(234, half + 22), fill);
    // The knob sits left when off and right when on.
    QCOMPARE(QColor(shot.pixel(32, 32)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(100 + 48, 32)), QColor(Qt::white));
    QVERIFY(QColor(shot.pixel(100 + 12, 32)) != QColor(Qt::white));
}

QTEST_MAIN(TestPaintedControls)
#include "tst_paintedcontrols.moc"
