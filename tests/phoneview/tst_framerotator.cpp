// Frame rotation over FFmpeg's filter graph, and the tile context's state
// record and readiness.
#include "phoneview/render/FrameRotator.h"
#include "phoneview/render/YUVScaler.h"
#include "phoneview/tile/PhoneCtx.h"

#include <QTest>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <memory>

namespace {

// av_frame_free takes the address of a pointer and clears it; here that is the local copy, and
// unique_ptr drops its own.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// brightQuarter compares with this value exactly, so the rotation has to move luma samples without
// blending them.
constexpr int bright = 200;
constexpr int dark = 40;

// A YUV420P frame whose top-left quarter of luma is bright and the rest dark.
FramePtr markedFrame(int w, int h)
{
    FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    f->sample_aspect_ratio = AVRational{1, 1};
    // FFmpeg needs format, width and height before it can size the planes. Its rows may be longer
    // than the picture, so the loops below step by linesize and not by w.
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = (x < w / 2 && y < h / 2) ? bright : dark;
    // The chroma planes are half the size both ways, so w and h must be even; 128 is neutral,
    // without colour.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < h / 2; ++y)
            memset(f->data[p] + y * f->linesize[p], 128, size_t(w / 2));
    return f;
}

// Which quarter of the luma is bright: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; -1 none.
int brightQuarter(const AVFrame* f)
{
    const int w = f->width;
    const int h = f->height;
    // Listed clockwise, so the index found is also the number of quarter turns. In a 720x1280
    // frame the points are (180, 320), (540, 320), (540, 960) and (180, 960).
    const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        if (f->data[0][centres[i].y() * f->linesize[0] + centres[i].x()] == bright) {
            // A second bright quarter means the picture is not a plain turn of the marked one, so
            // it counts as none.
            if (found != -1)
                return -1;
            found = i;
        }
    }
    return found;
}

} // namespace

// Turns marked frames and looks where the bright quarter lands, then checks a bare PhoneCtx: its
// first state, who owns the scaler, and the 800 ms it must have been online to be ready.
class TestFrameRotator : public QObject {
    Q_OBJECT

private slots:
    void rotates_data();
    void rotates();
    void unknownAngleKeepsGraph();
    void unknownAngleBuildsNothing();
    void keepsCallersFrame();
    void sourceArguments();
    void newStateRecord();
    void deletingStateDeletesScaler();
    void readiness_data();
    void readiness();
    void waitStopsWhenNotReady();
};

void TestFrameRotator::rotates_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<int>("quarter");
    // The bright top-left quarter moves clockwise with the picture.
    QTest::newRow("0: unchanged") << 0.0f << QSize(720, 1280) << 0;
    // A quarter turn swaps the sides, and the top-left quarter lands at the top right, index 1.
    QTest::newRow("90 clockwise") << 90.0f << QSize(1280, 720) << 1;
    QTest::newRow("180") << 180.0f << QSize(720, 1280) << 2;
    QTest::newRow("270 clockwise") << 270.0f << QSize(1280, 720) << 3;
}

void TestFrameRotator::rotates()
{
    QFETCH(float, angle);
    QFETCH(QSize, expectedSize);
    QFETCH(int, quarter);
    FramePtr in = markedFrame(720, 1280);
    QVERIFY(in);
    FrameRotator rotator;
    rotator.initFilters(in.get(), angle);
    // The frame returned belongs to the rotator, so it is a plain pointer here and is not freed.
    AVFrame* out = rotator.filterFrame(in.get());
    QVERIFY(out);
    QCOMPARE(QSize(out->width, out->height), expectedSize);
    QCOMPARE(out->format, int(AV_PIX_FMT_YUV420P));
    QCOMPARE(brightQuarter(out), quarter);

    // The next frame reuses the rotator's output frame.
    FramePtr second = markedFrame(720, 1280);
    // The same pointer comes back, so a caller must be done with one picture before it filters the
    // next.
    QCOMPARE(rotator.filterFrame(second.get()), out);
    QCOMPARE(brightQuarter(out), quarter);
}

void TestFrameRotator::unknownAngleKeepsGraph()
{
    FramePtr in = markedFrame(64, 128);
    FrameRotator rotator;
    rotator.initFilters(in.get(), 90.0f);
    // 45 degrees has no graph. The 90 degree one stays in use, so 64x128 still comes out as
    // 128x64.
    rotator.initFilters(in.get(), 45.0f);
    AVFrame* out = rotator.filterFrame(in.get());
    QVERIFY(out);
    QCOMPARE(QSize(out->width, out->height), QSize(128, 64));
    QCOMPARE(brightQuarter(out), 1);
}

void TestFrameRotator::unknownAngleBuildsNothing()
{
    FramePtr in = markedFrame(64, 128);
    FrameRotator rotator;
    QVERIFY(!rotator.filterFrame(in.get()));
    rotator.initFilters(in.get(), 45.0f);
    QVERIFY(!rotator.filterFrame(in.get()));
}

void TestFrameRotator::keepsCallersFrame()
{
    FramePtr in = markedFrame(64, 128);
    // A deep copy of the luma plane, row padding included, taken before the filter sees the frame.
    const QByteArray before(reinterpret_cast<const char*>(in->data[0]), in->linesize[0] * in->height);
    FrameRotator rotator;
    rotator.initFilters(in.get(), 90.0f);
    QVERIFY(rotator.filterFrame(in.get()));
    QCOMPARE(QSize(in->width, in->height), QSize(64, 128));
    // The planes are still there, so the graph got a reference or a copy and did not take the
    // caller's buffers over.
    QVERIFY(in->data[0]);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(in->data[0]), in->linesize[0] * in->height), before);
}

void TestFrameRotator::sourceArguments()
{
    FramePtr in = markedFrame(720, 1280);
    // pix_fmt is the number of AV_PIX_FMT_YUV420P. markedFrame sets no time base, so the 1/25 is
    // the rotator's own.
    QCOMPARE(FrameRotator::sourceArguments(in.get()),
             QByteArray("video_size=720x1280:pix_fmt=0:time_base=1/25:pixel_aspect=1/1"));
}

void TestFrameRotator::newStateRecord()
{
    PhoneCtx ctx;
    const PhoneCtxState& s = *ctx.state;
    QVERIFY(!s.inControl && !s.disconnected && !s.offline && !s.onOff && !s.devOffline);
    QVERIFY(s.host.isEmpty());
    QCOMPARE(s.port, 0);
    QVERIFY(!s.offlineCallback && !s.offlineContext && !s.clipboardCallback && !s.clipboardContext);
    QVERIFY(s.scaler);
    // The scaler object exists from the start, but its context is not built yet.
    QVERIFY(!s.scaler->context());
    QCOMPARE(ctx.onlineSince.load(), quint64(0));
    // A new tile counts as online, and ready, from the start.
    QVERIFY(!ctx.isOffline());
}

void TestFrameRotator::deletingStateDeletesScaler()
{
    auto state = std::make_unique<PhoneCtxState>();
    // QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<YUVScaler> scaler = state->scaler;
    QVERIFY(scaler);
    state.reset();
    QVERIFY(!scaler);
}

void TestFrameRotator::readiness_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("onlineForMs");
    QTest::addColumn<bool>("ready");
    QTest::newRow("online 500 ms") << false << 500 << false;
    QTest::newRow("online 799 ms") << false << 799 << false;
    QTest::newRow("online 800 ms") << false << 800 << true;
    QTest::newRow("offline") << true << 5000 << false;
}

void TestFrameRotator::readiness()
{
    QFETCH(bool, offline);
    QFETCH(int, onlineForMs);
    QFETCH(bool, ready);
    PhoneCtx ctx;
    ctx.setOffline(false);
    // setOffline(false) stamps the time, and within the next 800 ms isOffline still answers true.
    // The next line moves the stamp back so that the test need not wait.
    QVERIFY(ctx.isOffline()); // just went online
    ctx.onlineSince = PhoneCtx::tickCount() - quint64(onlineForMs);
    // Written directly, not through setOffline, so the stamp stays 5000 ms old and the offline
    // flag alone decides that row.
    ctx.state->offline = offline;
    QCOMPARE(!ctx.isOffline(), ready);
}

void TestFrameRotator::waitStopsWhenNotReady()
{
    PhoneCtx ctx;
    // A new context is ready, so the 30 ms run out and the answer is false; once it is set offline
    // the answer is true.
    QVERIFY(!ctx.waitOffline(30));
    ctx.setOffline(true);
    QVERIFY(ctx.waitOffline(3000));
    ctx.localStarted = true;
    ctx.stopLocalConnection();
    QVERIFY(!ctx.localStarted);
}

QTEST_GUILESS_MAIN(TestFrameRotator)

#include "tst_framerotator.moc"
