// The MP4 recorder's files as ffprobe reads them: codec, format, size, rate,
// frame count, duration and key-frame spacing; an empty recording; repeated
// close; refused paths and sizes; a frame of the wrong size left out.
#include "control/view/Mp4Recorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A YUV 4:2:0 frame whose luma ramps with n, so the encoder has motion to code.
FramePtr makeFrame(int width, int height, int n, int format = AV_PIX_FMT_YUV420P)
{
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = quint8((x + y + n * 4) & 0xff);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < height / 2; ++y)
            memset(frame->data[p] + y * frame->linesize[p], 128 + p * 10, size_t(width / 2));
    return frame;
}

QJsonObject probe(const QString& file, const QStringList& extra)
{
    QProcess ffprobe;
    QStringList args{"-v", "error", "-of", "json"};
    args << extra << file;
    ffprobe.start(QStringLiteral("ffprobe"), args);
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

} // namespace

class TestMp4Recorder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoHundredFiftyFrames();
    void openThenClose();
    void closeTwiceAndDestroy();
    void refusedOpen_data();
    void refusedOpen();
    void foreignFrameDropped();

private:
    QTemporaryDir dir;
};

void TestMp4Recorder::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable("ffprobe").isEmpty(), "ffprobe is needed to read the files");
}

void TestMp4Recorder::twoHundredFiftyFrames()
{
    const QString file = dir.filePath("rec250.mp4");
    {
        Mp4Recorder recorder(file);
        QVERIFY(recorder.open(320, 240));
        for (int n = 0; n < 250; ++n) {
            FramePtr frame = makeFrame(320, 240, n);
            QVERIFY(frame);
            recorder.writeFrame(frame.get());
        }
        recorder.close();
    }
    const QJsonObject info = probe(file, {"-count_frames", "-show_streams", "-show_format"});
    const QJsonArray streams = info.value("streams").toArray();
    QCOMPARE(streams.size(), 1);
    const QJsonObject video = streams.at(0).toObject();
    QCOMPARE(video.value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    QCOMPARE(video.value("width").toInt(), 320);
    QCOMPARE(video.value("height").toInt(), 240);
    QCOMPARE(video.value("r_frame_rate").toString(), QStringLiteral("25/1"));
    QCOMPARE(video.value("nb_read_frames").toString(), QStringLiteral("250"));
    QVERIFY(qAbs(info.value("format").toObject().value("duration").toString().toDouble() - 10.0) < 0.05);
    QVERIFY(info.value("format").toObject().value("format_name").toString().contains("mp4"));

    // Key frames at most ten frames apart.
    const QJsonArray frames =
        probe(file, {"-select_streams", "v", "-show_entries", "frame=key_frame"}).value("frames").toArray();
    QCOMPARE(frames.size(), 250);
    int sinceKey = 0;
    QCOMPARE(frames.at(0).toObject().value("key_frame").toInt(), 1);
    for (const QJsonValue& f : frames) {
        sinceKey = f.toObject().value("key_frame").toInt() ? 0 : sinceKey + 1;
        QVERIFY2(sinceKey < 10, "a group of pictures longer than ten frames");
    }
}

void TestMp4Recorder::openThenClose()
{
    const QString file = dir.filePath("empty.mp4");
    Mp4Recorder recorder(file);
    QVERIFY(recorder.open(64, 48));
    recorder.close();
    QVERIFY(QFile::exists(file));
    const QJsonObject info = probe(file, {"-show_streams", "-show_format"});
    QVERIFY2(!info.isEmpty(), "ffprobe cannot read the empty recording");
    // The muxer leaves out a track without samples: a readable MP4 with no video.
    QVERIFY(info.value("format").toObject().value("format_name").toString().contains("mp4"));
    QCOMPARE(info.value("streams").toArray().size(), 0);
}

void TestMp4Recorder::closeTwiceAndDestroy()
{
    const QString file = dir.filePath("twice.mp4");
    auto recorder = std::make_unique<Mp4Recorder>(file);
    QVERIFY(recorder->open(64, 48));
    FramePtr frame = makeFrame(64, 48, 1);
    recorder->writeFrame(frame.get());
    recorder->close();
    const qint64 size = QFileInfo(file).size();
    recorder->close();
    recorder->writeFrame(frame.get());
    recorder.reset();
    QCOMPARE(QFileInfo(file).size(), size);
    QCOMPARE(probe(file, {"-count_frames", "-show_streams"})
                 .value("streams")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("nb_read_frames")
                 .toString(),
             QStringLiteral("1"));

    Mp4Recorder never(dir.filePath("never.mp4"));
    never.close();
    never.close();
    QVERIFY(!QFile::exists(dir.filePath("never.mp4")));
}

void TestMp4Recorder::refusedOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("missing folder") << dir.filePath("no/such/folder/x.mp4") << 64 << 48;
    QTest::newRow("zero size") << dir.filePath("zero.mp4") << 0 << 0;
    QTest::newRow("odd size") << dir.filePath("odd.mp4") << 63 << 47;
    QTest::newRow("no format from name") << dir.filePath("noformat.unknownext") << 64 << 48;
}

void TestMp4Recorder::refusedOpen()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    Mp4Recorder recorder(path);
    QVERIFY(!recorder.open(width, height));
    QVERIFY(!recorder.isOpen());
    FramePtr frame = makeFrame(64, 48, 0);
    recorder.writeFrame(frame.get());
    recorder.close();
}

void TestMp4Recorder::foreignFrameDropped()
{
    const QString file = dir.filePath("foreign.mp4");
    {
        Mp4Recorder recorder(file);
        QVERIFY(recorder.open(64, 48));
        for (int n = 0; n < 5; ++n) {
            FramePtr frame = makeFrame(64, 48, n);
            recorder.writeFrame(frame.get());
        }
        FramePtr bigger = makeFrame(128, 96, 9);
        recorder.writeFrame(bigger.get());
        FramePtr rgb = makeFrame(64, 48, 9, AV_PIX_FMT_YUV444P);
        recorder.writeFrame(rgb.get());
        recorder.writeFrame(nullptr);
    }
    const QJsonObject video =
        probe(file, {"-count_frames", "-show_streams"}).value("streams").toArray().at(0).toObject();
    QCOMPARE(video.value("nb_read_frames").toString(), QStringLiteral("5"));
    QCOMPARE(video.value("width").toInt(), 64);
}

QTEST_GUILESS_MAIN(TestMp4Recorder)
#include "tst_mp4recorder.moc"
