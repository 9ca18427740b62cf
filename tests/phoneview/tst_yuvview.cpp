// The OpenGL picture view, read back from its frame buffer: letterboxing,
// several views in one process, three-plane frames, and the unpack state a
// three-plane upload leaves behind.
#include "foundation/GraphicsSetup.h"
#include "phoneview/render/QYUVOpenGLWidget.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QColor grey(128, 128, 128);

bool near(QRgb pixel, const QColor& expected, int tolerance = 6)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance &&
           qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

QImage solid(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// A shown top-level view of the given size, its GL set up.
std::unique_ptr<QYUVOpenGLWidget> makeView(const QSize& size)
{
    auto view = std::make_unique<QYUVOpenGLWidget>();
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

QImage showImage(QYUVOpenGLWidget& view, const QImage& image)
{
    view.setFrameSize(image.size());
    view.updateImage(image);
    view.update();
    return view.grabImage();
}

struct Planes {
    std::vector<quint8> y, u, v;
    int lineY = 0, lineC = 0;
};

// A frame whose top half is (y0, u0, v0) and bottom half (y1, u1, v1), with
// lines padded to the given sizes.
Planes twoBandFrame(const QSize& size, int lineY, int lineC, const int top[3], const int bottom[3])
{
    Planes p;
    const int cw = qRound(size.width() / 2.0);
    const int ch = qRound(size.height() / 2.0);
    p.lineY = lineY;
    p.lineC = lineC;
    p.y.assign(size_t(lineY) * size.height(), 0);
    p.u.assign(size_t(lineC) * ch, 0);
    p.v.assign(size_t(lineC) * ch, 0);
    for (int row = 0; row < size.height(); ++row) {
        const int* band = row < size.height() / 2 ? top : bottom;
        std::fill_n(p.y.begin() + row * lineY, size.width(), quint8(band[0]));
    }
    for (int row = 0; row < ch; ++row) {
        const int* band = row < ch / 2 ? top : bottom;
        std::fill_n(p.u.begin() + row * lineC, cw, quint8(band[1]));
        std::fill_n(p.v.begin() + row * lineC, cw, quint8(band[2]));
    }
    return p;
}

} // namespace

class TestYuvView : public QObject {
    Q_OBJECT

private slots:
    void viewport_data();
    void viewport();
    void letterbox_data();
    void letterbox();
    void everyViewDraws();
    void pictureShowsWithItsFirstImage();
    void threePlaneFrame_data();
    void threePlaneFrame();
    void clearFrameIsGrey();
    void rgbAfterPlanesIsNotSheared();
    void hiddenViewDropsPlanesOnly();
    void nothingBeforeFrameSize();
    void everyPictureReplacesTheLast();
    void tileShowsEachNewPicture();
};

void TestYuvView::viewport_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("landscape frame, portrait view")
        << QSize(200, 400) << QSize(1280, 720) << QRect(0, 144, 200, 112);
    QTest::newRow("portrait frame, portrait view")
        << QSize(200, 400) << QSize(720, 1280) << QRect(0, 0, 200, 400);
    QTest::newRow("portrait frame, landscape view")
        << QSize(1280, 720) << QSize(720, 1280) << QRect(437, 0, 405, 720);
    QTest::newRow("landscape in landscape, stretched")
        << QSize(300, 100) << QSize(1280, 720) << QRect(0, 0, 300, 100);
    QTest::newRow("at 150 percent") << QSize(300, 600) << QSize(1280, 720) << QRect(0, 216, 300, 168);
    QTest::newRow("square view counts as portrait")
        << QSize(100, 100) << QSize(200, 100) << QRect(0, 25, 100, 50);
}

void TestYuvView::viewport()
{
    QFETCH(QSize, target);
    QFETCH(QSize, frame);
    QFETCH(QRect, expected);
    QCOMPARE(QYUVOpenGLWidget::computeViewport(target.width(), target.height(), frame), expected);
}

void TestYuvView::letterbox_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("landscape in portrait") << QSize(200, 400) << QSize(1280, 720) << QRect(0, 144, 200, 112);
    QTest::newRow("portrait in landscape") << QSize(400, 200) << QSize(720, 1280) << QRect(144, 0, 112, 200);
    QTest::newRow("same orientation fills") << QSize(200, 400) << QSize(720, 1280) << QRect(0, 0, 200, 400);
}

void TestYuvView::letterbox()
{
    QFETCH(QSize, viewSize);
    QFETCH(QSize, frame);
    QFETCH(QRect, picture);
    auto view = makeView(viewSize);
    QVERIFY(view);
    const QColor red(230, 20, 20);
    const QImage grabbed = showImage(*view, solid(frame, red));
    QCOMPARE(view->viewRect(), picture);

    // The frame buffer is in device pixels (Xvfb's screen may not be at 96 dpi).
    const qreal ratio = view->devicePixelRatioF();
    const QSize deviceSize(qRound(viewSize.width() * ratio), qRound(viewSize.height() * ratio));
    QCOMPARE(grabbed.size(), deviceSize);
    const QRect devicePicture =
        QYUVOpenGLWidget::computeViewport(deviceSize.width(), deviceSize.height(), frame);
    const QRect whole(QPoint(0, 0), deviceSize);
    viewSize = deviceSize;
    picture = devicePicture;

    // Inside the picture red, in the bars grey; one pixel in from each edge.
    const QRect inner = picture.adjusted(1, 1, -1, -1);
    for (const QPoint& p :
         {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight(), inner.center()})
        QVERIFY2(near(grabbed.pixel(p), red), qPrintable(describe(grabbed.pixel(p))));
    if (picture != whole) {
        const QPoint before = picture.top() > 0 ? QPoint(viewSize.width() / 2, picture.top() - 2)
                                                : QPoint(picture.left() - 2, viewSize.height() / 2);
        const QPoint after = picture.top() > 0 ? QPoint(viewSize.width() / 2, picture.bottom() + 2)
                                               : QPoint(picture.right() + 2, viewSize.height() / 2);
        QVERIFY2(near(grabbed.pixel(before), grey, 2), qPrintable(describe(grabbed.pixel(before))));
        QVERIFY2(near(grabbed.pixel(after), grey, 2), qPrintable(describe(grabbed.pixel(after))));
        QVERIFY2(near(grabbed.pixel(0, 0), grey, 2), qPrintable(describe(grabbed.pixel(0, 0))));
    }
}

void TestYuvView::everyViewDraws()
{
    // Two top-level windows and a third view inside a plain widget: each has
    // its own context, and each must draw its own picture.
    auto first = makeView(QSize(120, 200));
    auto second = makeView(QSize(120, 200));
    QWidget holder;
    holder.resize(150, 220);
    auto* third = new QYUVOpenGLWidget(&holder);
    third->resize(120, 200);
    holder.show();
    QVERIFY(first && second && QTest::qWaitForWindowExposed(&holder));

    const QColor colours[] = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200)};
    QYUVOpenGLWidget* views[] = {first.get(), second.get(), third};
    for (int i = 0; i < 3; ++i) {
        views[i]->setFrameSize(QSize(72, 128));
        views[i]->updateImage(solid(QSize(72, 128), colours[i]));
        views[i]->update();
    }
    for (int i = 0; i < 3; ++i) {
        const QImage grabbed = views[i]->grabImage();
        QVERIFY2(near(grabbed.pixel(60, 100), colours[i]), qPrintable(describe(grabbed.pixel(60, 100))));
    }
}

void TestYuvView::pictureShowsWithItsFirstImage()
{
    // A phone whose screen stands still sends one picture after a size change;
    // that picture must show.
    auto view = makeView(QSize(100, 180));
    QVERIFY(view);
    QImage grabbed = showImage(*view, solid(QSize(90, 160), Qt::yellow));
    QVERIFY2(near(grabbed.pixel(50, 90), Qt::yellow), qPrintable(describe(grabbed.pixel(50, 90))));
    grabbed = showImage(*view, solid(QSize(72, 128), Qt::cyan));
    QVERIFY2(near(grabbed.pixel(50, 90), Qt::cyan), qPrintable(describe(grabbed.pixel(50, 90))));
}

void TestYuvView::threePlaneFrame_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("lineY");
    QTest::addColumn<int>("lineC");
    QTest::newRow("even, unpadded") << QSize(64, 128) << 64 << 32;
    QTest::newRow("even, padded lines") << QSize(72, 128) << 128 << 64;
    QTest::newRow("odd sides") << QSize(721, 1281) << 768 << 384;
}

void TestYuvView::threePlaneFrame()
{
    QFETCH(QSize, frame);
    QFETCH(int, lineY);
    QFETCH(int, lineC);
    auto view = makeView(QSize(100, 200));
    QVERIFY(view);
    // BT.601 limited range: (81, 90, 240) is red, (145, 54, 34) green.
    const int red[3] = {81, 90, 240};
    const int green[3] = {145, 54, 34};
    Planes p = twoBandFrame(frame, lineY, lineC, red, green);
    view->setFrameSize(frame);
    view->updateTextures(p.y.data(), p.u.data(), p.v.data(), quint32(p.lineY), quint32(p.lineC),
                         quint32(p.lineC));
    view->update();
    const QImage grabbed = view->grabImage();
    for (int x : {5, 50, 95}) {
        QVERIFY2(near(grabbed.pixel(x, 40), QColor(255, 0, 0), 12),
                 qPrintable(describe(grabbed.pixel(x, 40))));
        QVERIFY2(near(grabbed.pixel(x, 160), QColor(0, 255, 0), 12),
                 qPrintable(describe(grabbed.pixel(x, 160))));
    }
}

void TestYuvView::clearFrameIsGrey()
{
    auto view = makeView(QSize(100, 200));
    QVERIFY(view);
    showImage(*view, solid(QSize(72, 128), Qt::blue));
    QVERIFY(view->clearFrame());
    QCoreApplication::processEvents();
    const QImage grabbed = view->grabImage();
    // Luma and chroma 128 come out as a mid-grey of about 130.
    QVERIFY2(near(grabbed.pixel(50, 100), QColor(130, 130, 130), 4),
             qPrintable(describe(grabbed.pixel(50, 100))));
}

void TestYuvView::rgbAfterPlanesIsNotSheared()
{
    auto view = makeView(QSize(101, 201));
    QVERIFY(view);
    const QSize frame(101, 201);
    const int red[3] = {81, 90, 240};
    Planes p = twoBandFrame(frame, 256, 128, red, red);
    view->setFrameSize(frame);
    view->updateTextures(p.y.data(), p.u.data(), p.v.data(), quint32(p.lineY), quint32(p.lineC),
                         quint32(p.lineC));

    // Left half blue, right half green; rows of 303 bytes, padded to 304.
    QImage image(frame, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < 50 ? Qt::blue : Qt::green);
    view->updateImage(image);
    view->update();
    const QImage grabbed = view->grabImage();
    for (int y : {2, 100, 198}) {
        QVERIFY2(near(grabbed.pixel(20, y), Qt::blue), qPrintable(describe(grabbed.pixel(20, y))));
        QVERIFY2(near(grabbed.pixel(80, y), Qt::green), qPrintable(describe(grabbed.pixel(80, y))));
    }
}

void TestYuvView::hiddenViewDropsPlanesOnly()
{
    auto view = makeView(QSize(100, 200));
    QVERIFY(view);
    showImage(*view, solid(QSize(72, 128), Qt::blue));
    view->setShown(false);
    QVERIFY(!view->isShown());
    QVERIFY(!view->isVisible());

    const int red[3] = {81, 90, 240};
    Planes p = twoBandFrame(QSize(72, 128), 72, 36, red, red);
    view->updateTextures(p.y.data(), p.u.data(), p.v.data(), 72, 36, 36);
    view->setShown(true);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QImage grabbed = view->grabImage();
    // The planes were dropped while hidden: the blue picture stays.
    QVERIFY2(near(grabbed.pixel(50, 100), Qt::blue), qPrintable(describe(grabbed.pixel(50, 100))));

    view->setShown(false);
    view->updateImage(solid(QSize(72, 128), Qt::magenta));
    view->setShown(true);
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    grabbed = view->grabImage();
    QVERIFY2(near(grabbed.pixel(50, 100), Qt::magenta), qPrintable(describe(grabbed.pixel(50, 100))));
}

void TestYuvView::nothingBeforeFrameSize()
{
    auto view = makeView(QSize(100, 200));
    QVERIFY(view);
    QCOMPARE(view->frameSize(), QSize(-1, -1));
    view->updateImage(solid(QSize(72, 128), Qt::red));
    const QImage grabbed = view->grabImage();
    QVERIFY2(!near(grabbed.pixel(50, 100), Qt::red, 40), qPrintable(describe(grabbed.pixel(50, 100))));
}

// The picture texture keeps its storage between pictures of one size: each
// picture must still replace the last, also after planes or a size change.
void TestYuvView::everyPictureReplacesTheLast()
{
    auto view = makeView(QSize(100, 200));
    QVERIFY(view);
    const QSize frame(72, 128);
    struct Step {
        QSize size;
        QColor colour;
    };
    const Step steps[] = {
        {frame, Qt::red}, {frame, Qt::blue}, {QSize(36, 64), Qt::yellow}, {frame, Qt::green}};
    for (const Step& step : steps) {
        const QImage grabbed = showImage(*view, solid(step.size, step.colour));
        QVERIFY2(near(grabbed.pixel(50, 100), step.colour), qPrintable(describe(grabbed.pixel(50, 100))));
    }
    const int red[3] = {81, 90, 240};
    Planes p = twoBandFrame(frame, 72, 36, red, red);
    view->updateTextures(p.y.data(), p.u.data(), p.v.data(), 72, 36, 36);
    const QImage grabbed = showImage(*view, solid(frame, Qt::magenta));
    QVERIFY2(near(grabbed.pixel(50, 100), Qt::magenta), qPrintable(describe(grabbed.pixel(50, 100))));
}

// On a tile the scene shows the view through its proxy: a new picture must
// not leave the old one on screen.
void TestYuvView::tileShowsEachNewPicture()
{
    QGraphicsScene scene;
    QGraphicsView window(&scene);
    auto* view = new QYUVOpenGLWidget();
    view->resize(100, 200);
    QGraphicsProxyWidget* item = scene.addWidget(view);
    window.resize(160, 260);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint centre = window.mapFromScene(item->mapToScene(QPointF(50, 100)));
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)}) {
        view->setFrameSize(QSize(72, 128));
        view->updateImage(solid(QSize(72, 128), colour));
        view->update();
        QImage shot;
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(20);
            shot = window.viewport()->grab().toImage();
            if (near(shot.pixel(centre), colour))
                break;
        }
        shot.save(QStringLiteral("tile-%1.png").arg(colour.name().mid(1)));
        QVERIFY2(near(shot.pixel(centre), colour), qPrintable(describe(shot.pixel(centre))));
    }
}

int main(int argc, char** argv)
{
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    TestYuvView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_yuvview.moc"
