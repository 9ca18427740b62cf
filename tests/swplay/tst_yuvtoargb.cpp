// The streaming library's own 4:2:0 conversion against libswscale's, which
// it stands in for on full-size pictures: the same colours within a few
// levels, opaque, and nothing written beyond the picture (libswscale's own
// unscaled conversion writes whole blocks of 16 pixels).
#include "swplay/FrameConverter.h"
#include "swplay/YuvToArgb.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

struct Frame {
    AVFrame* f = av_frame_alloc();
    ~Frame() { av_frame_free(&f); }
};

// A picture of noise, with the planes' extremes (outside the limited range) in its first row.
void fill(AVFrame* f, int width, int height, unsigned seed, AVPixelFormat format = AV_PIX_FMT_YUV420P)
{
    f->format = format;
    f->width = width;
    f->height = height;
    QCOMPARE(av_frame_get_buffer(f, 0), 0);
    std::mt19937 random(seed);
    for (int p = 0; p < 3; ++p) {
        const bool subsampled = p && format != AV_PIX_FMT_YUV444P;
        const int w = subsampled ? (width + 1) / 2 : width;
        const int h = subsampled ? (height + 1) / 2 : height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t(y == 0 ? (x % 2 ? 255 : 0) : random());
    }
}

std::vector<uint32_t> bySwscale(const AVFrame* f)
{
    // libswscale may write a few pixels past a picture whose width is not a multiple of 8.
    std::vector<uint32_t> out(size_t(f->width) * size_t(f->height) + 64);
    SwsContext* sws = sws_getContext(f->width, f->height, AV_PIX_FMT_YUV420P, f->width, f->height,
                                     AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
    int strides[4] = {f->width * 4, 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, planes, strides);
    sws_freeContext(sws);
    return out;
}

// A picture through the library's converter, as the decode thread calls it,
// into a buffer with guard words after the picture.
struct Guarded {
    bool converted = false;
    bool guardIntact = false;
    std::vector<uint32_t> pixels;
};

Guarded convertGuarded(const AVFrame* f)
{
    constexpr uint32_t guard = 0x5A5A5A5A;
    const size_t pixels = size_t(f->width) * size_t(f->height);
    std::vector<uint32_t> out(pixels + 16, guard);
    swplay::FrameConverter converter;
    Guarded r;
    r.converted = converter.convert(f, out.data(), f->width, f->height);
    r.guardIntact = std::all_of(out.begin() + long(pixels), out.end(), [](uint32_t p) { return p == guard; });
    out.resize(pixels);
    r.pixels = std::move(out);
    return r;
}

} // namespace

class TestYuvToArgb : public QObject {
    Q_OBJECT
private slots:
    void matchesLibswscale_data();
    void matchesLibswscale();
    void oddSizesCutFromEvenOnes_data();
    void oddSizesCutFromEvenOnes();
    void libswscaleStaysInTheBuffer_data();
    void libswscaleStaysInTheBuffer();
};

void TestYuvToArgb::matchesLibswscale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("phone") << 720 << 1280;
    QTest::newRow("rows not a multiple of 16") << 360 << 640;
    QTest::newRow("tile") << 144 << 256;
    QTest::newRow("rows off 16-byte boundaries") << 30 << 18;
    QTest::newRow("narrower than one vector") << 6 << 4;
}

void TestYuvToArgb::matchesLibswscale()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Frame frame;
    fill(frame.f, width, height, unsigned(width * 31 + height));
    const std::vector<uint32_t> expected = bySwscale(frame.f);

    const size_t pixels = size_t(width) * size_t(height);
    const Guarded r = convertGuarded(frame.f);
    QVERIFY(r.converted);
    QVERIFY(r.guardIntact);
    const std::vector<uint32_t>& converted = r.pixels;

    int worst = 0;
    for (size_t i = 0; i < pixels; ++i) {
        QCOMPARE(converted[i] >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst,
                             std::abs(int(converted[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF)));
    }
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("a channel differs by %1 levels").arg(worst)));
}

// libswscale places the chroma of odd sizes its own way (and leaves a pixel
// transparent): an odd picture is checked against the even one it is cut from.
void TestYuvToArgb::oddSizesCutFromEvenOnes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("odd both") << 37 << 21;
    QTest::newRow("odd width") << 37 << 20;
    QTest::newRow("odd height") << 48 << 21;
    QTest::newRow("one pixel") << 1 << 1;
}

void TestYuvToArgb::oddSizesCutFromEvenOnes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    Frame even;
    fill(even.f, width + 1, height + 1, 7);
    std::vector<uint32_t> whole(size_t(width + 1) * size_t(height + 1));
    swplay::yuv420ToArgb(even.f, whole.data());

    Frame odd;
    QCOMPARE(av_frame_ref(odd.f, even.f), 0);
    odd.f->width = width;
    odd.f->height = height;
    const Guarded r = convertGuarded(odd.f);
    QVERIFY(r.converted);
    QVERIFY(r.guardIntact);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(r.pixels[size_t(y) * size_t(width) + size_t(x)],
                     whole[size_t(y) * size_t(width + 1) + size_t(x)]);
}

// The formats the library leaves to libswscale, at widths where its
// unscaled SIMD rows would run past the picture.
void TestYuvToArgb::libswscaleStaysInTheBuffer_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("full-range 4:2:0, 30 wide") << int(AV_PIX_FMT_YUVJ420P) << 30 << 18;
    QTest::newRow("full-range 4:2:0, 360 wide") << int(AV_PIX_FMT_YUVJ420P) << 360 << 64;
    QTest::newRow("4:4:4, 37 wide") << int(AV_PIX_FMT_YUV444P) << 37 << 20;
}

void TestYuvToArgb::libswscaleStaysInTheBuffer()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    Frame frame;
    fill(frame.f, width, height, 11, AVPixelFormat(format));
    const Guarded r = convertGuarded(frame.f);
    QVERIFY(r.converted);
    QVERIFY(r.guardIntact);
    // Every pixel written: none still holds the guard's transparent value.
    QVERIFY(std::none_of(r.pixels.begin(), r.pixels.end(), [](uint32_t p) { return p >> 24 != 0xFF; }));
}

QTEST_GUILESS_MAIN(TestYuvToArgb)
#include "tst_yuvtoargb.moc"
