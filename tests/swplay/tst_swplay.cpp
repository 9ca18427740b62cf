// The streaming library: its wire format byte for byte, a real session with
// simcloud's phones (login, frames, every input call, clipboard, drop and
// reconnect), and peers that misbehave, played by a tiny server in the test.
#include "simcloud/client/SimCloud.h"
#include "swplay/Protocol.h"
#include "swplay/SWDataSource.h"
#include "swplay/SWDataSourceListener.h"
#include "swplay/SWErrors.h"
#include "swplay/SWPlayer.h"
#include "swplay/SWRuntime.h"
#include "swplay/SpsParser.h"
#include "swplay/VideoDisplayWinBase.h"
#include "tests/support/ProcessWatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace proto = swplay::proto;

namespace {

// Copies the vector, so the result stays valid after a temporary such as the return value of
// proto::encode is gone.
QByteArray bytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size()));
}

// Everything the library told the listener, in order; written on library threads.
class Recorder : public SWDataSourceListener {
public:
    // One callback. What value holds depends on kind: the attempt number for reconnecting, the
    // code for disconnected, the byte count for clipboard, and 0 for the others.
    struct Event {
        QString kind;
        int value = 0;
        QByteArray text;
    };

    void onReconnecting(int n) override { add("reconnecting", n); }
    void onConnected() override { add("connected", 0); }
    void onDisconnected(int code, const char* message) override { add("disconnected", code, message); }
    void onPlayInfo(const char* text) override { add("playInfo", 0, text); }
    void onCopyFromRemote(const char* data, int length) override
    {
        // Built from the given length and not up to a terminator, so zero bytes in the data are
        // kept. The other texts arrive as C strings and end at their first zero byte.
        add("clipboard", length, QByteArray(data, length));
    }

    // Returns a copy taken under the lock, so the test thread can walk it while library threads
    // append. kinds, count and last each take their own copy, so two calls in a row may see
    // different lengths; the list only grows, so an index found in one copy still holds in a later
    // one.
    QList<Event> events() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
    QStringList kinds() const
    {
        QStringList k;
        for (const Event& e : events())
            k << e.kind;
        return k;
    }
    int count(const QString& kind) const { return kinds().count(kind); }
    // Searches from the newest entry back. If the kind was never recorded, the result is a default
    // Event with value 0 and empty text, so the tests wait for count to rise before they read it.
    Event last(const QString& kind) const
    {
        const QList<Event> all = events();
        for (int i = all.size() - 1; i >= 0; --i)
            if (all[i].kind == kind)
                return all[i];
        return {};
    }

private:
    // The one place that appends. Taking the lock here puts callbacks from different threads into
    // a single order, which the tests compare through kinds.
    void add(const QString& kind, int value, const QByteArray& text = {})
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.append({kind, value, text});
    }
    mutable std::mutex mutex;
    QList<Event> list;
};

// A display that measures each picture on the library's thread and publishes the results through
// atomics for the test thread to poll. opaque and onMainThread are sticky: a single bad picture or
// a single call on the main thread changes them for good, so one check at the end covers the
// pictures seen so far.
class TestDisplay : public VideoDisplayWinBase {
public:
    std::atomic<int> frames{0};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> opaque{true};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<int64_t> latencyUs{0};
    std::atomic<int> sleepMs{0};
    // A plain function object without a lock, unlike the atomics above, so changing it while
    // pictures arrive would race with the call in onFrameReady.
    std::function<void()> afterFrame; // set before the stream starts

    void onFrameReady() override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread = true;
        // The size and the pixels are read under one lock so that they belong to the same picture.
        lockFrameBuffer();
        width = getFrameWidth();
        height = getFrameHeight();
        // Looks at the first and last pixel only, taking the top byte of each 32-bit value as
        // alpha. The last index is width * height - 1, which counts on rows without padding: for
        // 360 x 640 it is 230399.
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(getFrameBuffer());
        if (!pixels || (pixels[0] >> 24) != 0xFF || (pixels[width * height - 1] >> 24) != 0xFF)
            opaque = false;
        using namespace std::chrono;
        latencyUs = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() -
                    getFrameCaptureTime();
        // Released before the sleep and the hook below, so a slow hook, or one that stops the
        // player, doesn't run with the frame buffer locked.
        unlockFrameBuffer();
        // Counted after the measurements are stored, so a test that sees frames reach 1 can read
        // width, height and opaque of a finished picture. It also comes before afterFrame, so a
        // picture whose hook stops the player is still counted.
        ++frames;
        if (sleepMs)
            QThread::msleep(sleepMs);
        if (afterFrame)
            afterFrame();
    }
};

// Tests fill this by position: {true, 3, 1} means reconnect, at most three attempts, one second of
// timeout. Reordering the fields would silently change those tests.
struct StreamOptions {
    bool reconnect = false;
    int maxReconnect = 5;
    int timeoutSec = 5;
};

// One player, data source, display and listener, stopped before they go.
struct Stream {
    // Members are destroyed in reverse order, so the source and the player go before the display
    // and the listener they were given raw pointers to. Keep the listener and the display declared
    // first.
    Recorder listener;
    TestDisplay display;
    std::shared_ptr<SWPlayer> player = std::make_shared<SWPlayer>();
    std::shared_ptr<SWDataSource> source;

    Stream(const QString& address, int port, const QString& sessionId, const QString& instanceCode,
           StreamOptions o = {})
    {
        // Created here and not in the member's initializer because it needs the player's id and
        // the listener's address. Those addresses are also why a Stream is held by unique_ptr when
        // a test keeps several in a vector.
        source = std::make_shared<SWDataSource>(player->getId(), &listener);
        source->setLoginParams(address.toUtf8().constData(), uint16_t(port), 0,
                               sessionId.toUtf8().constData(), instanceCode.toUtf8().constData(), 0);
        source->setReconnectable(o.reconnect);
        // timeoutSec fills two arguments. The badPeer rows for a peer that never answers the login
        // and for one that goes idle after it both count on the one second passed this way.
        source->setPlayParams("", -1, 0, 0, o.maxReconnect, 0, 0, 0, o.timeoutSec, o.timeoutSec, 1, 1, 0);
        source->setBusinessType(1);
        player->setDataSource(source);
        player->setDisplay(&display);
    }
    ~Stream() { stop(); }
    // A failed QCOMPARE returns from this function only: the failure is recorded, but the calling
    // test goes on to its next line.
    void start() { QCOMPARE(player->start(), int(SW_OK)); }
    // Detaches first so that callbacks have ended before the player is stopped. It may run twice,
    // and does when a test calls it before the destructor, because both player calls also succeed
    // with nothing attached.
    void stop()
    {
        player->detachDataSource();
        player->stop();
    }
};

using Action = std::function<int(Stream&)>;

// A peer that answers the login with canned bytes, for what a real phone never does.
class FakePhone : public QObject {
public:
    // AtOnce replies on connection, before any login has been read. Never keeps the connection
    // open and silent, which leaves the client to its timeout.
    enum Answer { AfterLogin, AtOnce, Never };

    FakePhone(QByteArray reply, Answer when, bool closeAfter)
        : reply_(reply), when_(when), closeAfter_(closeAfter)
    {
        // Port 0 lets the system pick a free port. Listening starts in the constructor, so port()
        // can be passed to a Stream straight away.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, &FakePhone::accept);
    }
    int port() const { return server_.serverPort(); }
    int connections() const { return connections_; }
    // After the answer, one byte of these every intervalMs, to every peer.
    void trickle(QByteArray bytes, int intervalMs)
    {
        trickle_ = bytes;
        // Each socket carries its own position in the "trickled" property, so several connections
        // progress independently. A socket that hasn't been answered yet is skipped, which keeps
        // the login reply ahead of the trickled bytes.
        QObject::connect(&trickleTimer_, &QTimer::timeout, this, [this] {
            for (QTcpSocket* s : findChildren<QTcpSocket*>())
                if (s->property("answered").toBool() && s->property("trickled").toInt() < trickle_.size()) {
                    const int at = s->property("trickled").toInt();
                    s->write(trickle_.mid(at, 1));
                    s->setProperty("trickled", at + 1);
                }
        });
        trickleTimer_.start(intervalMs);
    }

private:
    // The server and its sockets live on the test's thread, so they are served only while that
    // thread runs its event loop, as it does inside the QTRY macros and qWait. A test that blocked
    // without them would get no answer from this peer.
    void accept()
    {
        // One newConnection signal may stand for several waiting sockets, so the loop takes them
        // until none is left.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            // Sockets from a QTcpServer belong to the server. Making them children of this object
            // is what lets the trickle timer find them with findChildren.
            s->setParent(this);
            ++connections_;
            if (when_ == AtOnce)
                answer(s);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                received_ += s->readAll();
                // The login isn't parsed: a header's worth of bytes, eight, is enough to trigger
                // the answer. The buffer is then emptied, so a later connection has to send bytes
                // of its own to be answered.
                if (when_ == AfterLogin && received_.size() >= int(proto::kHeaderSize)) {
                    received_.clear();
                    answer(s);
                }
            });
        }
    }
    void answer(QTcpSocket* s)
    {
        s->setProperty("answered", true);
        s->write(reply_);
        // Hands the bytes to the system now instead of at the next turn of the event loop, ahead
        // of a possible close.
        s->flush();
        if (closeAfter_)
            s->disconnectFromHost();
    }

    QTcpServer server_;
    QTimer trickleTimer_;
    QByteArray trickle_;
    int connections_ = 0;
    QByteArray reply_;
    QByteArray received_;
    Answer when_;
    bool closeAfter_;
};

QByteArray loginOk()
{
    return bytes(proto::encode(proto::LoginResultMsg{proto::kLoginOk, "ok"}));
}

// A valid 64 x 64 configuration followed by well-formed frame messages whose contents are noise.
// The framing passes, so the failure has to come from the video decoder, and the tests expect
// SW_DISC_DECODE and not SW_DISC_PROTOCOL.
QByteArray garbageVideo(int frames)
{
    QByteArray out = bytes(proto::encode(proto::VideoConfigMsg{64, 64, 64, 64, 0, 10, 100}));
    // The fixed seed gives the same noise on every run, and carrying it over from frame to frame
    // makes the frames differ. The multiplication wraps, which is well defined for unsigned
    // values.
    quint32 seed = 12345;
    for (int i = 0; i < frames; ++i) {
        // Begins with an H.264 start code, so the noise after it is taken as a NAL unit.
        std::vector<uint8_t> data = {0, 0, 0, 1};
        for (int k = 0; k < 200; ++k) {
            seed = seed * 1103515245u + 12345u;
            data.push_back(uint8_t(seed >> 16));
        }
        out += bytes(proto::encodeVideoFrame({1, proto::kFrameKey}, data.data(), data.size()));
    }
    return out;
}

// Bits of an H.264 parameter set, for pictures a phone never streams.
class BitWriter {
public:
    // Collects bits with the most significant first and stores a byte once eight are in. Up to
    // seven bits can be waiting in cur_, so the output is complete only after finish.
    void bit(int b)
    {
        cur_ = uint8_t(cur_ << 1 | (b & 1));
        if (++n_ == 8) {
            out_.push_back(char(cur_));
            cur_ = 0;
            n_ = 0;
        }
    }
    void bits(uint32_t v, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit(int(v >> i) & 1);
    }
    // Unsigned Exp-Golomb code: v + 1 in binary, preceded by one zero for each bit after its
    // first. For v = 2, x is 3 and len is 1, giving 011; for v = 44, x is 45 and len is 5, giving
    // 00000101101. The value 0 takes the single bit 1.
    void ue(uint32_t v)
    {
        const uint32_t x = v + 1;
        int len = 0;
        while ((x >> len) > 1)
            ++len;
        bits(0, len);
        bits(x, len + 1);
    }
    // Adds the closing 1 bit and pads with zeros to a whole byte, as H.264 requires at the end of
    // a parameter set. Call it once per unit, since another call would append a further stop bit.
    QByteArray finish()
    {
        bit(1); // stop bit
        while (n_)
            bit(0);
        return out_;
    }

private:
    QByteArray out_;
    uint8_t cur_ = 0;
    int n_ = 0;
};

// A baseline SPS NAL unit (with start code) declaring width x height.
QByteArray spsNal(int width, int height, int profile = 66)
{
    // The size is written as counts of 16-pixel macroblocks less one, so width and height must be
    // multiples of 16. For 720 x 1280 the codes are 44 and 79. With no cropping written, a
    // remainder would be lost in the division.
    BitWriter w;
    w.bits(uint32_t(profile), 8);
    w.bits(0, 8);
    w.bits(51, 8);
    w.ue(0); // sps id
    // The high profile puts chroma, bit depth and scaling fields ahead of the size. A parser that
    // doesn't walk through them correctly reads the size from the wrong bits, which is what the
    // scaling list row of spsSizes checks.
    if (profile == 100) {
        w.ue(1); // 4:2:0
        w.ue(0); // 8 bits
        w.ue(0);
        w.bit(0);
        w.bit(1); // scaling matrices present
        // Eight presence flags, with only the first list written out. Its running scale starts at
        // 8 and doesn't reach 0 with these deltas, so a reader has to take all sixteen before the
        // next flag.
        for (int i = 0; i < 8; ++i) {
            w.bit(i == 0);
            if (i == 0)
                for (int j = 0; j < 16; ++j)
                    w.ue(j == 0 ? 2 : 0); // se(+1) then deltas of 0
        }
    }
    w.ue(0); // log2 max frame num - 4
    w.ue(0); // poc type 0
    w.ue(0);
    w.ue(1); // reference frames
    w.bit(0);
    w.ue(uint32_t(width / 16 - 1));
    w.ue(uint32_t(height / 16 - 1));
    w.bit(1); // frame mbs only
    w.bit(1);
    w.bit(0); // no cropping
    w.bit(0); // no vui
    QByteArray rbsp = w.finish();
    QByteArray nal = QByteArray::fromHex("0000000167");
    // H.264 doesn't allow a start code to appear inside a unit, so a 3 is inserted when two zero
    // bytes are followed by a byte of 3 or less: 00 00 01 becomes 00 00 03 01. The start code
    // already in nal stays as it is because the loop runs over the contents only.
    int zeros = 0;
    for (char c : rbsp) {
        if (zeros >= 2 && uint8_t(c) <= 3) {
            nal += char(3);
            zeros = 0;
        }
        // Counts the current byte after the reset above, so a zero that follows an inserted 3
        // starts a new run of one.
        zeros = c == 0 ? zeros + 1 : 0;
        nal += c;
    }
    return nal;
}

// Tiny key frames whose SPS declares a huge picture: an SPS, a PPS and an IDR slice.
QByteArray hugePictureFrames(int frames)
{
    // The three units form one access unit and are sent together in each frame message. The
    // configuration below still says 64 x 64, so the SPS is the only place where 16000 x 16000
    // shows up.
    QByteArray au = spsNal(16000, 16000) + QByteArray::fromHex("0000000168ce3880") +
                    QByteArray::fromHex("0000000165888400ff");
    QByteArray out = bytes(proto::encode(proto::VideoConfigMsg{64, 64, 64, 64, 0, 30, 100}));
    for (int i = 0; i < frames; ++i)
        out += bytes(proto::encodeVideoFrame(
            {1, proto::kFrameKey}, reinterpret_cast<const uint8_t*>(au.constData()), size_t(au.size())));
    return out;
}

// The process's peak resident memory in kB.
qint64 peakRssKb()
{
    // Linux keeps this high-water mark for the whole process and it doesn't fall when memory is
    // freed. The tests therefore compare a reading before with one after, and growth that stays
    // under an earlier peak counts as 0. Where the file can't be opened the result is 0.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

// Lets test tables hold these types in a column and QFETCH take them out. The macro has to stand
// at global scope, which is why it follows the end of the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(FakePhone::Answer)

class TestSwplay : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared, and some cases depend on it.
    // logsInAndDeliversFrames and dropThenReconnect expect exact login counts on phones that later
    // cases log in to again, and logHasNoSessionId needs the log that earlier sessions wrote.
    void initTestCase();
    void cleanupTestCase();

    void wireFormat_data();
    void wireFormat();
    void decodeRoundTrip();
    void truncatedPayloadsAreRejected_data();
    void truncatedPayloadsAreRejected();
    void headerChecks_data();
    void headerChecks();

    void logsInAndDeliversFrames();
    void wrongSessionIsRefused();
    void inputReachesThePhone_data();
    void inputReachesThePhone();
    void inputBeforeConnectIsRefused();
    void videoLevelAndSourceSizeShapeThePicture();
    void remoteClipboardAndPlayInfo();
    void dropThenReconnect();
    void dropWithoutReconnect();
    void reconnectGivesUp();
    void slowFrameHookDoesNotPileUp();
    void streamsShareTheDecodeThreads();
    void stopFromTheFrameHook();
    void noCallbackAfterDetach();
    void callsInTheWrongOrder();
    void logHasNoSessionId();

    void badPeer_data();
    void badPeer();
    void spsSizes_data();
    void spsSizes();
    void nothingSizedAfterTheEnd_data();
    void nothingSizedAfterTheEnd();
    void hugePictureEndsTheStream();
    void tricklingPhoneTimesOut();
    void droppedLoginsUseUpTheAttempts();

private:
    QJsonObject phone(const QString& id) const { return sim.phone(id); }
    QJsonArray events(const QString& id, const QString& type) const { return sim.phoneEvents(id, type); }
    // Polls up to 150 times with 20 ms between, about three seconds, and keeps the event loop
    // running meanwhile. On a timeout it returns what it has, so callers must check the size.
    QJsonArray waitEvents(const QString& id, const QString& type, int n = 1)
    {
        QJsonArray got;
        for (int i = 0; i < 150 && got.size() < n; ++i) {
            got = events(id, type);
            if (got.size() < n)
                QTest::qWait(20);
        }
        return got;
    }
    // As in Stream::start, a failure here is recorded but doesn't end the test that called it.
    void control(const QString& id, const QJsonObject& body) { QCOMPARE(sim.controlPhone(id, body), true); }
    // Asks the simulator for the session id and instance code at the time of the call. The stream
    // comes back unstarted, so that a test can set the video level, output size or hooks first.
    std::unique_ptr<Stream> streamTo(const QString& id, StreamOptions o = {})
    {
        const QJsonObject p = phone(id);
        return std::make_unique<Stream>("127.0.0.1", sim.phonePort(), p.value("sessionId").toString(),
                                        p.value("instanceCode").toString(), o);
    }

    // Declared first so that it is removed last, after the simulator and the shared stream are
    // gone.
    QTemporaryDir workDir;
    SimCloud sim;
    std::unique_ptr<Stream> shared; // the stream of the input table, to CP1002
};

void TestSwplay::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Must come before init: the log folder there is a relative path, and logHasNoSessionId looks
    // for it below workDir.
    QVERIFY(QDir::setCurrent(workDir.path()));
    SWRuntime::getInstance()->init(2, "./swlog/");
    QVERIFY(sim.start());
}

void TestSwplay::cleanupTestCase()
{
    // Ends the stream kept open since the input table while its phone is still running.
    shared.reset();
    sim.stop();
}

void TestSwplay::wireFormat_data()
{
    // Expected values are hex text. Each starts with an eight-byte header: the magic 5357, a
    // two-byte type and a four-byte payload length, all big-endian.
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("expected");

    // The length 2e is 46 bytes: 14 of leading fields, 24 for the untouched video level, and two
    // strings of four bytes each. A string is a two-byte length followed by its bytes, so "i1"
    // becomes 0002 6931.
    proto::LoginMsg login;
    login.businessType = 1;
    login.instanceCode = "i1";
    login.sessionId = "s2";
    QTest::newRow("login") << bytes(proto::encode(login))
                           << QByteArray("535700010000002e"
                                         "0001000101000000000000000000"
                                         "000000000000000000000000000000000000000000000000"
                                         "0002693100027332");
    QTest::newRow("login result") << bytes(proto::encode(proto::LoginResultMsg{0, "ok"}))
                                  << QByteArray("5357800100000008000000000002"
                                                "6f6b");
    QTest::newRow("key down") << bytes(proto::encode(proto::KeyMsg{1, 29}))
                              << QByteArray("5357001000000008000000010000001d");
    QTest::newRow("heartbeat") << bytes(proto::encode(proto::KeyMsg{2, 0}))
                               << QByteArray("53570010000000080000000200000000");
    // The payload is 24 bytes, of which each point takes 12: x, y and a float pressure. 720 and
    // 1280 appear as 02d0 and 0500, in two bytes each.
    proto::TouchMsg touch;
    touch.action = 0;
    touch.refWidth = 720;
    touch.refHeight = 1280;
    touch.points = {{100, 200, 0.0f}};
    QTest::newRow("touch") << bytes(proto::encode(touch))
                           << QByteArray("535700110000001800000000"
                                         "02d005000001"
                                         "0000"
                                         "00000064000000c800000000");
    // The length is passed separately, so the zero byte counts as content and the payload is 3
    // bytes long.
    QTest::newRow("text with zero") << bytes(proto::encodeBytes(proto::MsgType::Text, "ab\0", 3))
                                    << QByteArray("5357001200000003616200");
    // Eight doubles and an empty string make 64 + 2 = 66 bytes, hex 42. 116.5 and 39.25 have exact
    // binary forms, so the expected bytes need no rounding.
    proto::LocationMsg location;
    location.values[0] = 116.5;
    location.values[1] = 39.25;
    QTest::newRow("location") << bytes(proto::encode(location))
                              << QByteArray("5357001300000042405d2000000000004043a00000000000"
                                            "000000000000000000000000000000000000000000000000"
                                            "000000000000000000000000000000000000000000000000"
                                            "0000");
    QTest::newRow("gyro") << bytes(proto::encode(proto::GyroMsg{600, 0, 0}))
                          << QByteArray("535700140000000c441600000000000000000000");
    proto::GameControllerMsg pad{{0, 1, 13, 0x8000, 0, 0, 0, 0, 0}};
    QTest::newRow("game controller") << bytes(proto::encode(pad))
                                     << QByteArray("53570015000000240000000000000001"
                                                   "0000000d00008000"
                                                   "0000000000000000000000000000000000000000");
    QTest::newRow("screen cast off") << bytes(proto::encode(proto::ScreenCastMsg{false}))
                                     << QByteArray("535700160000000100");
    QTest::newRow("video level") << bytes(proto::encode(proto::VideoLevelMsg{0, 288, 512, 0, 1024, 6}))
                                 << QByteArray("535700170000001800000000000001200000020000000000"
                                               "0000040000000006");
    QTest::newRow("key frame request")
        << bytes(proto::frame(proto::MsgType::KeyframeRequest, {})) << QByteArray("5357001800000000");
    QTest::newRow("ping") << bytes(proto::encode(proto::PingMsg{1}))
                          << QByteArray("53570100000000080000000000000001");
    // The two expected literals are joined in the middle of a byte: the first ends with the 0 that
    // begins 02d0, the width 720.
    QTest::newRow("video config") << bytes(proto::encode(
                                         proto::VideoConfigMsg{288, 512, 720, 1280, 1, 8, 1024}))
                                  << QByteArray("5357800200000010012002000"
                                                "2d005000100000800000400");
    // The payload is 14 bytes: eight of capture time, one of flags and the five of the unit. Nine
    // is therefore the least a frame message can hold, which the short frame in
    // nothingSizedAfterTheEnd falls below.
    const uint8_t nal[] = {0, 0, 0, 1, 0x65};
    QTest::newRow("video frame") << bytes(proto::encodeVideoFrame({0x0102030405060708ull, proto::kFrameKey},
                                                                  nal, 5))
                                 << QByteArray("535780030000000e0102030405060708010000000165");
    QTest::newRow("clipboard") << bytes(proto::encodeBytes(proto::MsgType::Clipboard, "{}", 2))
                               << QByteArray("53578004000000027b7d");
}

void TestSwplay::wireFormat()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, expected);
    QCOMPARE(encoded.toHex(), expected);
}

void TestSwplay::decodeRoundTrip()
{
    // Fields get values that would show a mistake in width or sign: a negative user id, a false
    // flag, and an instance code with a multi-byte character.
    proto::LoginMsg login;
    login.businessType = 7;
    login.screenCast = false;
    login.userId = -3;
    login.level = {1, 288, 512, 2, 1024, 6};
    login.instanceCode = "inst-云";
    login.sessionId = "sess";
    auto wire = proto::encode(login);
    proto::LoginMsg back;
    // decode takes the payload alone, so the header is skipped in both the pointer and the length.
    QVERIFY(proto::decode(wire.data() + proto::kHeaderSize, wire.size() - proto::kHeaderSize, back));
    QCOMPARE(back.businessType, uint16_t(7));
    QCOMPARE(back.screenCast, false);
    QCOMPARE(back.userId, -3);
    QVERIFY(back.level == login.level);
    QCOMPARE(back.instanceCode, login.instanceCode);
    QCOMPARE(back.sessionId, login.sessionId);

    proto::TouchMsg touch;
    touch.action = 2;
    touch.refWidth = 288;
    touch.refHeight = 512;
    touch.points = {{-1, -1, 0.5f}, {10, 20, 0}};
    wire = proto::encode(touch);
    proto::TouchMsg t;
    QVERIFY(proto::decode(wire.data() + proto::kHeaderSize, wire.size() - proto::kHeaderSize, t));
    QCOMPARE(t.points.size(), size_t(2));
    QCOMPARE(t.points[0].x, -1);
    QCOMPARE(t.points[0].pressure, 0.5f);
    QCOMPARE(t.points[1].y, 20);
}

void TestSwplay::truncatedPayloadsAreRejected_data()
{
    QTest::addColumn<QByteArray>("wire");
    // Chooses the message type in the decodes lambda below, so the numbers here and the cases
    // there have to change together.
    QTest::addColumn<int>("kind");
    QTest::newRow("key") << bytes(proto::encode(proto::KeyMsg{1, 2})) << 0;
    QTest::newRow("login result") << bytes(proto::encode(proto::LoginResultMsg{0, "welcome"})) << 1;
    QTest::newRow("video config") << bytes(proto::encode(proto::VideoConfigMsg{1, 2, 3, 4, 0, 5, 6})) << 2;
    proto::TouchMsg touch;
    touch.points = {{1, 2, 0}};
    QTest::newRow("touch") << bytes(proto::encode(touch)) << 3;
}

void TestSwplay::truncatedPayloadsAreRejected()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, kind);
    // Points into wire's own buffer, so wire must stay unchanged while decodes is in use.
    const auto* p = reinterpret_cast<const uint8_t*>(wire.constData()) + proto::kHeaderSize;
    const size_t whole = size_t(wire.size()) - proto::kHeaderSize;
    auto decodes = [&](size_t n) {
        switch (kind) {
        case 0: {
            proto::KeyMsg m;
            return proto::decode(p, n, m);
        }
        case 1: {
            proto::LoginResultMsg m;
            return proto::decode(p, n, m);
        }
        case 2: {
            proto::VideoConfigMsg m;
            return proto::decode(p, n, m);
        }
        default: {
            proto::TouchMsg m;
            return proto::decode(p, n, m);
        }
        }
    };
    QVERIFY(decodes(whole));
    // Tries every shorter length, the empty payload included. A key message has 8 bytes, so 0 to 7
    // must fail, and only the whole payload checked above may pass.
    for (size_t n = 0; n < whole; ++n)
        QVERIFY2(!decodes(n), qPrintable(QString("accepted %1 of %2 bytes").arg(n).arg(whole)));
}

void TestSwplay::headerChecks_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("valid");
    // The rows sit on both sides of the payload limit: 00400000 is 4194304 bytes, or 4 MiB, and
    // passes, while one byte more is refused. The HTTP text is exactly eight bytes long, so it
    // fills a header and fails by its magic.
    QTest::newRow("empty ping") << QByteArray::fromHex("5357010000000000") << true;
    QTest::newRow("largest payload") << QByteArray::fromHex("5357800300400000") << true;
    QTest::newRow("one byte too long") << QByteArray::fromHex("5357800300400001") << false;
    QTest::newRow("impossible length") << QByteArray::fromHex("53578003ffffffff") << false;
    QTest::newRow("not our magic") << QByteArray("HTTP/1.1") << false;
}

void TestSwplay::headerChecks()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, valid);
    proto::Header h;
    QCOMPARE(proto::parseHeader(reinterpret_cast<const uint8_t*>(header.constData()), h), valid);
}

void TestSwplay::logsInAndDeliversFrames()
{
    auto s = streamTo("CP1001");
    // Asks for an output of half the phone's size. The checks below tell the two apart:
    // getFrameWidth gives the scaled 360, getSrcWidth the 720 of the video itself.
    s->display.setDstFormat(-1, 360, 640, 0);
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(s->display.frames >= 1, 5000);
    QCOMPARE(s->display.width.load(), 360);
    QCOMPARE(s->display.height.load(), 640);
    QCOMPARE(s->display.onMainThread.load(), false);
    QVERIFY(s->display.opaque);
    QCOMPARE(s->display.getSrcWidth(), 720);
    QCOMPARE(s->display.getSrcHeight(), 1280);
    QVERIFY(s->source->isConnected());

    const QJsonObject p = phone("CP1001");
    QCOMPARE(p.value("logins").toInt(), 1);
    QCOMPARE(p.value("connected").toInt(), 1);
    const QJsonArray logins = events("CP1001", "login");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins[0].toObject().value("businessType").toInt(), 1);
    QCOMPARE(s->listener.count("disconnected"), 0);
}

void TestSwplay::wrongSessionIsRefused()
{
    const QJsonObject p = phone("CP1003");
    // A real instance with a wrong session first, then below a real session with an unknown
    // instance. Both must end in a disconnected callback without a connected one or a login
    // counted for the first.
    Stream s("127.0.0.1", sim.phonePort(), "not-the-session", p.value("instanceCode").toString());
    s.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.listener.count("disconnected"), 1, 5000);
    QCOMPARE(s.listener.last("disconnected").value, int(SW_DISC_LOGIN_REFUSED));
    QCOMPARE(s.listener.count("connected"), 0);
    QCOMPARE(phone("CP1003").value("failedLogins").toInt(), 1);
    QCOMPARE(phone("CP1003").value("logins").toInt(), 0);

    Stream unknown("127.0.0.1", sim.phonePort(), p.value("sessionId").toString(), "no-such-instance");
    unknown.start();
    QTRY_COMPARE_WITH_TIMEOUT(unknown.listener.count("disconnected"), 1, 5000);
    QVERIFY(unknown.listener.last("disconnected").text.contains("404"));
}

void TestSwplay::inputReachesThePhone_data()
{
    QTest::addColumn<Action>("act");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("expected");

    // The values are captured by copy because the action runs later, when the row is executed. The
    // arrays are made inside the action so that they exist during the call.
    auto touch = [](int action, int x, int y) {
        return Action([=](Stream& s) {
            int xs[1] = {x}, ys[1] = {y};
            float ps[1] = {0};
            return s.display.OnTouchEvent(action, 1, xs, ys, ps);
        });
    };
    QTest::newRow("key down") << Action([](Stream& s) { return s.source->sendKeyEvent(1, 29); }) << "key"
                              << QJsonObject{{"action", 1}, {"code", 29}};
    QTest::newRow("key up") << Action([](Stream& s) { return s.source->sendKeyEvent(2, 29); }) << "key"
                            << QJsonObject{{"action", 2}, {"code", 29}};
    QTest::newRow("heartbeat") << Action([](Stream& s) { return s.source->sendKeyEvent(2, 0); }) << "key"
                               << QJsonObject{{"action", 2}, {"code", 0}};
    QTest::newRow("home button") << Action([](Stream& s) { return s.source->sendKeyEvent(3, 172); }) << "key"
                                 << QJsonObject{{"action", 3}, {"code", 172}};
    // The picture is 288 x 512, the phone's screen 720 x 1280.
    QTest::newRow("touch down") << touch(0, 144, 256) << "touch"
                                << QJsonObject{{"action", 0},     {"x", 144},         {"y", 256},
                                               {"refWidth", 288}, {"refHeight", 512}, {"screenX", 360},
                                               {"screenY", 640},  {"pressure", 0}};
    // Coordinates scale by 720 / 288 = 2.5. 28 gives 70, and 51 gives 127.5, which is cut to 127.
    // In the next row -1 stays -1 and isn't scaled, since it stands for no position.
    QTest::newRow("touch move")
        << touch(2, 28, 51) << "touch"
        << QJsonObject{{"action", 2}, {"x", 28}, {"y", 51}, {"screenX", 70}, {"screenY", 127}};
    QTest::newRow("touch up") << touch(1, -1, -1) << "touch"
                              << QJsonObject{{"action", 1}, {"x", -1}, {"y", -1}, {"screenX", -1}};
    QTest::newRow("text") << Action([](Stream& s) { return s.source->sendInputString("ab", 2); }) << "text"
                          << QJsonObject{{"length", 2}, {"hex", "6162"}};
    QTest::newRow("paste keeps its zero byte")
        << Action([](Stream& s) { return s.source->sendInputString("ab\0", 3); }) << "text"
        << QJsonObject{{"length", 3}, {"hex", "616200"}};
    // Lengths count bytes and not characters: this one character takes three.
    QTest::newRow("utf-8 text") << Action([](Stream& s) {
        return s.source->sendInputString("\xe4\xb8\xad", 3);
    }) << "text" << QJsonObject{{"hex", "e4b8ad"}, {"text", QString::fromUtf8("中")}};
    QTest::newRow("location") << Action([](Stream& s) {
        return s.source->sendInputLocation(116.397128, 39.916527, 0, 0, 0, 0, 0, 0, nullptr);
    }) << "location" << QJsonObject{{"longitude", 116.397128}, {"latitude", 39.916527}, {"provider", ""}};
    QTest::newRow("gyro") << Action([](Stream& s) { return s.source->sendInputGyro(600, 0, -600); }) << "gyro"
                          << QJsonObject{{"x", 600}, {"y", 0}, {"z", -600}};
    QTest::newRow("game controller") << Action([](Stream& s) {
        return s.source->sendInputGameController(0, 1, 13, 0x8000, 0, 0, 0, 0, 0);
    }) << "gameController" << QJsonObject{{"values", QJsonArray{0, 1, 13, 32768, 0, 0, 0, 0, 0}}};
    // Off comes before on, so the phone shared by the rows is sending video again afterwards.
    QTest::newRow("screen cast off") << Action([](Stream& s) { return s.source->screenCast(0); })
                                     << "screenCast" << QJsonObject{{"on", false}};
    QTest::newRow("screen cast on") << Action([](Stream& s) { return s.source->screenCast(1); })
                                    << "screenCast" << QJsonObject{{"on", true}};
    QTest::newRow("video level")
        << Action([](Stream& s) { return s.source->setVideoLevel(0, 288, 512, 0, 1024, 6); }) << "videoLevel"
        << QJsonObject{
               {"width", 288}, {"height", 512}, {"bitrate", 1024}, {"fps", 6}, {"resolutionLevel", 0}};
}

void TestSwplay::inputReachesThePhone()
{
    QFETCH(Action, act);
    QFETCH(QString, type);
    QFETCH(QJsonObject, expected);
    // The first row to run opens the stream and the others reuse it. Waiting for a source width of
    // 288 matters because the touch rows expect 288 x 512 as the reference size.
    if (!shared) {
        shared = streamTo("CP1002");
        shared->source->setVideoLevel(0, 288, 512, 0, 1024, 6);
        shared->start();
        QTRY_VERIFY_WITH_TIMEOUT(shared->display.getSrcWidth() == 288, 5000);
    }
    // Events from earlier rows, or from the login, would break the check for exactly one event
    // below.
    sim.clearPhoneEvents("CP1002");
    QCOMPARE(act(*shared), int(SW_OK));
    const QJsonArray got = waitEvents("CP1002", type);
    QCOMPARE(got.size(), 1);
    const QJsonObject event = got[0].toObject();
    // Compares only the keys a row names; other keys in the event are ignored.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(event.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + QJsonDocument(event).toJson(QJsonDocument::Compact)));
    // The command's effect on the phone is polled, since it may show later than the event.
    if (type == "screenCast")
        QTRY_COMPARE(phone("CP1002").value("paused").toBool(), !expected.value("on").toBool());
}

void TestSwplay::inputBeforeConnectIsRefused()
{
    auto s = streamTo("CP1004");
    // Input needs a live connection and is refused without one, here before the start and again at
    // the end after the stop. The video level and the screen cast switch are accepted early
    // instead, and the login event shows both.
    QCOMPARE(s->source->sendKeyEvent(1, 29), int(SW_ERR_NOT_CONNECTED));
    int x[1] = {1}, y[1] = {1};
    QCOMPARE(s->display.OnTouchEvent(0, 1, x, y, nullptr), int(SW_ERR_NOT_CONNECTED));
    // Wishes about the video are kept and sent with the login.
    QCOMPARE(s->source->setVideoLevel(0, 144, 256, 0, 256, 3), int(SW_OK));
    QCOMPARE(s->source->screenCast(0), int(SW_OK));
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    const QJsonArray logins = waitEvents("CP1004", "login");
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins[0].toObject().value("screenCast").toBool(), false);
    QCOMPARE(logins[0].toObject().value("level").toObject().value("width").toInt(), 144);
    QCOMPARE(phone("CP1004").value("paused").toBool(), true);
    QCOMPARE(s->source->sendKeyEvent(1, 29), int(SW_OK));
    // A width of 0 with a height of 256 is turned down as an argument even though the stream is
    // connected.
    QCOMPARE(s->source->setVideoLevel(0, 0, 256, 0, 256, 3), int(SW_ERR_INVALID_ARG));
    s->stop();
    QCOMPARE(s->source->sendKeyEvent(1, 29), int(SW_ERR_NOT_CONNECTED));
}

void TestSwplay::videoLevelAndSourceSizeShapeThePicture()
{
    auto s = streamTo("CP1005");
    s->display.setDstFormat(-1, 0, 0, 0); // the video's own size
    s->source->setVideoLevel(0, 288, 512, 0, 512, 10);
    s->start();
    QTRY_VERIFY_WITH_TIMEOUT(s->display.frames >= 1, 5000);
    QCOMPARE(s->display.width.load(), 288);
    QCOMPARE(s->display.height.load(), 512);

    // A taller screen keeps the asked long side.
    control("CP1005", {{"action", "sourceSize"}, {"width", 1080}, {"height", 2400}});
    // The long side stays at 512 and the short one follows the new shape: 1080 * 512 / 2400 =
    // 230.4, cut to 230. The display's own width is polled separately below because it changes
    // only when a picture of the new size reaches onFrameReady.
    QTRY_COMPARE_WITH_TIMEOUT(s->display.getSrcWidth(), 230, 5000);
    QCOMPARE(s->display.getSrcHeight(), 512);
    QTRY_COMPARE_WITH_TIMEOUT(s->display.width.load(), 230, 5000);

    control("CP1005", {{"action", "rotation"}, {"rotation", 1}});
    QTRY_COMPARE_WITH_TIMEOUT(s->source->getScreenRotation(), 1, 5000);
}

void TestSwplay::remoteClipboardAndPlayInfo()
{
    auto s = streamTo("CP1006");
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    control("CP1006", {{"action", "clipboard"}, {"text", QString::fromUtf8("复制 this")}});
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("clipboard"), 1, 5000);
    const Recorder::Event e = s->listener.last("clipboard");
    // The reported length has to match the bytes of the JSON text, which is longer than its
    // character count because the content isn't all ASCII.
    QCOMPARE(e.value, e.text.size());
    const QJsonObject message = QJsonDocument::fromJson(e.text).object();
    QCOMPARE(message.value("opType").toString(), QString("clipboardChanged"));
    QCOMPARE(message.value("content").toString(), QString::fromUtf8("复制 this"));

    control("CP1006", {{"action", "playInfo"}, {"text", "hello"}});
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("playInfo"), 1, 5000);
    QCOMPARE(s->listener.last("playInfo").text, QByteArray("hello"));
}

void TestSwplay::dropThenReconnect()
{
    auto s = streamTo("CP1007", {true});
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    control("CP1007", {{"action", "drop"}});
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 2, 5000);
    // The loss is reported before the first new attempt, and the attempt before the new
    // connection. Comparing the whole list also rules out extra callbacks in between.
    QCOMPARE(s->listener.kinds(), (QStringList{"connected", "disconnected", "reconnecting", "connected"}));
    QCOMPARE(s->listener.last("disconnected").value, int(SW_DISC_CLOSED));
    QCOMPARE(s->listener.last("reconnecting").value, 1);
    QCOMPARE(phone("CP1007").value("logins").toInt(), 2);
    // Video flows again on the new connection.
    const int before = s->display.frames;
    QTRY_VERIFY_WITH_TIMEOUT(s->display.frames > before, 5000);
}

void TestSwplay::dropWithoutReconnect()
{
    auto s = streamTo("CP1008", {false});
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    control("CP1008", {{"action", "drop"}});
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("disconnected"), 1, 5000);
    // Leaves time for an unwanted reconnect to show up before the list is compared.
    QTest::qWait(400);
    QCOMPARE(s->listener.kinds(), (QStringList{"connected", "disconnected"}));
    QCOMPARE(s->source->isConnected(), false);
}

void TestSwplay::reconnectGivesUp()
{
    auto s = streamTo("CP1008", {true, 2});
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    // Set before the drop, or the first new login could slip through. Ten refusals are more than
    // the two attempts allowed.
    control("CP1008", {{"action", "refuseLogins"}, {"count", 10}});
    control("CP1008", {{"action", "drop"}});
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("disconnected"), 2, 5000);
    // The first disconnected is the drop and the second the final failure. The refused attempts in
    // between appear only as reconnecting.
    QCOMPARE(s->listener.kinds(),
             (QStringList{"connected", "disconnected", "reconnecting", "reconnecting", "disconnected"}));
    QCOMPARE(s->listener.last("disconnected").value, int(SW_DISC_RECONNECT_FAILED));
    // Clears the refusals that are left, because later cases log in to this phone again.
    control("CP1008", {{"action", "refuseLogins"}, {"count", 0}});
}

void TestSwplay::slowFrameHookDoesNotPileUp()
{
    auto s = streamTo("CP1001");
    control("CP1001", {{"action", "animate"}, {"on", true}});
    s->source->setVideoLevel(0, 288, 512, 0, 1024, 30);
    // With 150 ms per picture the hook can take about ten in the 1500 ms below, while the phone
    // sends 30 a second. If pictures queued up, the tenth would have been captured near 0.33 s and
    // shown more than a second late, so the 600 ms limit on latency tells dropping from queuing.
    s->display.sleepMs = 150;
    s->start();
    QTRY_VERIFY_WITH_TIMEOUT(s->display.frames >= 1, 5000);
    QTest::qWait(1500);
    // About 45 pictures came in; the hook took at most ten and the last was a recent one.
    const int frames = s->display.frames;
    QVERIFY2(frames <= 12, qPrintable(QString::number(frames)));
    QVERIFY2(s->display.latencyUs < 600000, qPrintable(QString::number(s->display.latencyUs)));
    control("CP1001", {{"action", "animate"}, {"on", false}});
}

// Twelve streams cost no thread each beyond their session: they share a few
// decode threads, and every one of them keeps showing pictures.
void TestSwplay::streamsShareTheDecodeThreads()
{
    // Twelve streams over eight phones: i % 8 gives CP1001 to CP1008, and the first four phones
    // serve two streams each.
    std::vector<std::unique_ptr<Stream>> streams;
    for (int i = 0; i < 12; ++i) {
        streams.push_back(streamTo(QStringLiteral("CP100%1").arg(1 + i % 8)));
        streams.back()->display.setDstFormat(-1, 144, 256, 0);
        streams.back()->start();
    }
    for (auto& s : streams)
        QTRY_VERIFY_WITH_TIMEOUT(s->display.frames >= 1, 5000);
    const QStringList names = processwatch::threadNames(QCoreApplication::applicationPid());
    const int decode = int(names.count(QStringLiteral("sw-decode")));
    QVERIFY2(decode >= 1 && decode <= 8, qPrintable(names.join(',')));
    QVERIFY2(!names.contains(QStringLiteral("sw-render")), qPrintable(names.join(',')));
    // At least and not exactly twelve, since the stream of the input table may still be open with
    // a session thread of its own.
    QCOMPARE(int(names.count(QStringLiteral("sw-session"))) >= 12, true);

    std::vector<int> seen;
    // Pictures so far, noted for each stream, so that the loop below shows that none of them has
    // stalled while sharing decode threads.
    for (auto& s : streams)
        seen.push_back(s->display.frames);
    for (size_t i = 0; i < streams.size(); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(streams[i]->display.frames > seen[i], 5000);
}

// A player stopped from its own frame hook ends there and then; the streams
// that share its decode thread go on.
void TestSwplay::stopFromTheFrameHook()
{
    std::vector<std::unique_ptr<Stream>> streams;
    std::atomic<bool> stopped{false};
    for (int i = 0; i < 12; ++i) {
        streams.push_back(streamTo(QStringLiteral("CP100%1").arg(1 + i % 8)));
        streams.back()->display.setDstFormat(-1, 144, 256, 0);
    }
    Stream* first = streams.front().get();
    // Installed before any stream starts, and run on a library thread. The exchange makes sure
    // that stop is called once only.
    first->display.afterFrame = [first, &stopped] {
        if (!stopped.exchange(true))
            first->player->stop();
    };
    for (auto& s : streams)
        s->start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.load(), 5000);
    for (auto& s : streams)
        QTRY_VERIFY_WITH_TIMEOUT(s->display.frames >= 1, 5000);
    std::vector<int> seen;
    for (auto& s : streams)
        seen.push_back(s->display.frames);
    // Starts at 1 because the first stream has been stopped and can't show more pictures.
    for (size_t i = 1; i < streams.size(); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(streams[i]->display.frames > seen[i], 5000);
    // Exactly one: the picture whose hook called stop was already counted, and none may follow it.
    QCOMPARE(first->display.frames.load(), 1);
    QVERIFY(!first->source->isConnected());
}

void TestSwplay::noCallbackAfterDetach()
{
    auto s = streamTo("CP1006", {true});
    s->start();
    QTRY_COMPARE_WITH_TIMEOUT(s->listener.count("connected"), 1, 5000);
    s->player->detachDataSource();
    s->player->stop();
    // Both counts are taken once stop has returned. The clipboard message sent next is something
    // the phone would normally pass on, so an unchanged count shows that the listener is no longer
    // called.
    const int events = s->listener.events().size();
    const int frames = s->display.frames;
    control("CP1006", {{"action", "clipboard"}, {"text", "late"}});
    QTest::qWait(300);
    QCOMPARE(s->listener.events().size(), events);
    QCOMPARE(s->display.frames.load(), frames);
    // The phone must also see its side closed. Reconnecting is switched on for this stream, so
    // this shows too that detaching isn't treated as a drop.
    QTRY_COMPARE_WITH_TIMEOUT(phone("CP1006").value("connected").toInt(), 0, 3000);
    QVERIFY(!s->player->getDataSource());
}

void TestSwplay::callsInTheWrongOrder()
{
    SWPlayer player;
    QCOMPARE(player.stop(), int(SW_OK));
    QCOMPARE(player.detachDataSource(), int(SW_OK));
    QCOMPARE(player.start(), int(SW_ERR_STATE));
    QVERIFY(!player.getDataSource());

    // A valid DataSource of another class than SWDataSource, which the player must refuse.
    class OtherSource : public DataSource {};
    QCOMPARE(player.setDataSource(std::make_shared<OtherSource>()), int(SW_ERR_INVALID_ARG));

    // Nothing listens on that port: the refusal arrives as a callback, not a hang.
    Recorder listener;
    auto source = std::make_shared<SWDataSource>(player.getId(), &listener);
    const int port = QUrl(SimCloud::closedPortUrl()).port();
    source->setLoginParams("127.0.0.1", uint16_t(port), 0, "s", "i", 0);
    QCOMPARE(player.setDataSource(source), int(SW_OK));
    QCOMPARE(player.start(), int(SW_OK));
    // A second start is an error even though the first connection is bound to fail.
    QCOMPARE(player.start(), int(SW_ERR_STATE));
    QTRY_COMPARE_WITH_TIMEOUT(listener.count("disconnected"), 1, 5000);
    QCOMPARE(listener.last("disconnected").value, int(SW_DISC_CONNECT_FAILED));
    // The listener is declared after the player and is destroyed before it, so callbacks have to
    // be ended here and not left to the player's destructor.
    player.detachDataSource();
    player.stop();
}

void TestSwplay::logHasNoSessionId()
{
    QFile log(workDir.filePath("swlog/swplay.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Shows that the sessions really were logged; without it, an empty log would pass the check
    // below.
    QVERIFY(text.contains("connected"));
    for (const QJsonValue p : sim.phones())
        QVERIFY(!text.contains(p.toObject().value("sessionId").toString().toUtf8()));
}

void TestSwplay::badPeer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<FakePhone::Answer>("when");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<bool>("connectsFirst");
    QTest::addColumn<int>("code");

    QByteArray hugeHeader = QByteArray::fromHex("53578001fffffff0");
    // Announces 1000 bytes, hex 3e8, and sends 10 before the connection closes. Half a message
    // counts as a closed connection and not as a protocol error.
    QByteArray midMessage = loginOk() + QByteArray::fromHex("53578003000003e8") + QByteArray(10, 'x');
    QTest::newRow("impossible length")
        << hugeHeader << FakePhone::AfterLogin << false << false << false << int(SW_DISC_PROTOCOL);
    QTest::newRow("not a phone") << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") << FakePhone::AfterLogin
                                 << false << false << false << int(SW_DISC_PROTOCOL);
    QTest::newRow("video before login")
        << garbageVideo(1) << FakePhone::AtOnce << false << false << false << int(SW_DISC_PROTOCOL);
    QTest::newRow("login refused") << bytes(
                                          proto::encode(proto::LoginResultMsg{proto::kLoginBadSession, "no"}))
                                   << FakePhone::AfterLogin << false << false << false
                                   << int(SW_DISC_LOGIN_REFUSED);
    QTest::newRow("silent peer") << QByteArray() << FakePhone::Never << false << false << false
                                 << int(SW_DISC_TIMEOUT);
    QTest::newRow("close after login")
        << loginOk() << FakePhone::AfterLogin << true << false << true << int(SW_DISC_CLOSED);
    QTest::newRow("close mid-message")
        << midMessage << FakePhone::AfterLogin << true << false << true << int(SW_DISC_CLOSED);
    QTest::newRow("garbage video") << loginOk() + garbageVideo(40) << FakePhone::AfterLogin << false << false
                                   << true << int(SW_DISC_DECODE);
    // The reason must still be reported as a decode failure when a reconnect follows it.
    QTest::newRow("garbage video, reconnect on") << loginOk() + garbageVideo(40) << FakePhone::AfterLogin
                                                 << false << true << true << int(SW_DISC_DECODE);
    QTest::newRow("idle after login")
        << loginOk() << FakePhone::AfterLogin << false << false << true << int(SW_DISC_TIMEOUT);
}

void TestSwplay::badPeer()
{
    QFETCH(QByteArray, reply);
    QFETCH(FakePhone::Answer, when);
    QFETCH(bool, closeAfter);
    QFETCH(bool, reconnect);
    QFETCH(bool, connectsFirst);
    QFETCH(int, code);

    FakePhone peer(reply, when, closeAfter);
    // Declared after the peer, so the stream is stopped before the peer goes. The options allow
    // one attempt and one second of timeout, which keeps the silent and idle rows short.
    Stream s("127.0.0.1", peer.port(), "sess", "inst", {reconnect, 1, 1});
    s.start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("disconnected") >= 1, 6000);
    QStringList kinds = s.listener.kinds();
    QCOMPARE(kinds.first(), QString(connectsFirst ? "connected" : "disconnected"));
    // Takes the first disconnected entry, since with reconnecting on others may follow with
    // different codes.
    QCOMPARE(s.listener.events()[kinds.indexOf("disconnected")].value, code);
    if (reconnect)
        QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("reconnecting") >= 1, 5000);
    s.stop();
    // Checked after the stop, when the count can no longer change: no peer in the table sends a
    // picture that can be shown.
    QCOMPARE(s.display.frames.load(), 0);
}

void TestSwplay::spsSizes_data()
{
    QTest::addColumn<QByteArray>("nal");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("phone picture") << spsNal(720, 1280) << 720 << 1280 << false;
    QTest::newRow("largest phone") << spsNal(1440, 3200) << 1440 << 3200 << false;
    // 1088 and not 1080, because spsNal can only express multiples of 16.
    QTest::newRow("high profile with scaling list") << spsNal(1088, 1920, 100) << 1088 << 1920 << false;
    // 8192 x 64 is only 524288 pixels, far fewer than the accepted 1440 x 3200, so it is refused
    // for its side. The next row has sides half that long but 16777216 pixels.
    QTest::newRow("too wide") << spsNal(8192, 64) << 8192 << 64 << true;
    QTest::newRow("too many pixels") << spsNal(4096, 4096) << 4096 << 4096 << true;
    QTest::newRow("huge") << spsNal(16000, 16000) << 16000 << 16000 << true;
}

void TestSwplay::spsSizes()
{
    QFETCH(QByteArray, nal);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, tooLarge);
    // Puts a delimiter unit in front of the SPS and a slice behind it, so the search has to pick
    // the right unit out of a whole access unit.
    const QByteArray au = QByteArray::fromHex("0000000109f0") + nal + QByteArray::fromHex("0000000165888400");
    swplay::SpsSize size;
    QVERIFY(
        swplay::largestSpsSize(reinterpret_cast<const uint8_t*>(au.constData()), size_t(au.size()), size));
    QCOMPARE(size.width, width);
    QCOMPARE(size.height, height);
    QCOMPARE(swplay::pictureTooLarge(size), tooLarge);
    // Cut short, the unit is unreadable rather than misread.
    swplay::SpsSize cut;
    // Skips the four-byte start code and gives five bytes, which end before the fields that hold
    // the size.
    QVERIFY(!swplay::parseSpsSize(reinterpret_cast<const uint8_t*>(nal.constData()) + 4, 5, cut));
}

void TestSwplay::nothingSizedAfterTheEnd_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<FakePhone::Answer>("when");
    QTest::addColumn<int>("code");
    // What follows a message that ends the connection: a header declaring 4 GB.
    const QByteArray huge = QByteArray::fromHex("53578003fffffff0");
    QTest::newRow("after a refused login")
        << bytes(proto::encode(proto::LoginResultMsg{proto::kLoginRefused, "no"})) + huge
        << FakePhone::AfterLogin << int(SW_DISC_LOGIN_REFUSED);
    QTest::newRow("after video before the login")
        << bytes(proto::encode(proto::VideoConfigMsg{64, 64, 64, 64, 0, 10, 100})) + huge << FakePhone::AtOnce
        << int(SW_DISC_PROTOCOL);
    QTest::newRow("after a bad video configuration")
        << loginOk() + bytes(proto::encode(proto::VideoConfigMsg{64, 64, 64, 64, 9, 10, 100})) + huge
        << FakePhone::AfterLogin << int(SW_DISC_PROTOCOL);
    // Three bytes of payload, where capture time and flags alone need nine.
    QTest::newRow("after a short frame") << loginOk() + QByteArray::fromHex("5357800300000003010203") + huge
                                         << FakePhone::AfterLogin << int(SW_DISC_PROTOCOL);
    QTest::newRow("a valid header then a huge one")
        << loginOk() + QByteArray::fromHex("5357800500000002") + "hi" + huge << FakePhone::AfterLogin
        << int(SW_DISC_PROTOCOL);
}

void TestSwplay::nothingSizedAfterTheEnd()
{
    QFETCH(QByteArray, reply);
    QFETCH(FakePhone::Answer, when);
    QFETCH(int, code);
    // Read before the peer and the stream exist, so what they use counts as growth.
    const qint64 peakBefore = peakRssKb();
    FakePhone peer(reply, when, false);
    Stream s("127.0.0.1", peer.port(), "sess", "inst", {false, 1, 1});
    QElapsedTimer clock;
    clock.start();
    s.start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("disconnected") >= 1, 3000);
    QCOMPARE(s.listener.last("disconnected").value, code);
    s.stop();
    // The connection must end because of the message and not by waiting. The memory check below
    // allows 100 * 1024 kB, or 100 MB, while filling a buffer of the declared 4 GB would go far
    // beyond it.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    const qint64 grown = peakRssKb() - peakBefore;
    QVERIFY2(grown < 100 * 1024, qPrintable(QString("peak memory grew by %1 kB").arg(grown)));
}

void TestSwplay::hugePictureEndsTheStream()
{
    // One 16000 x 16000 picture at four bytes a pixel is 1024000000 bytes, about ten times the
    // growth allowed below. Staying under the limit shows that the size was refused before a
    // picture was filled.
    const qint64 peakBefore = peakRssKb();
    FakePhone peer(loginOk() + hugePictureFrames(30), FakePhone::AfterLogin, false);
    Stream s("127.0.0.1", peer.port(), "sess", "inst", {false, 1, 5});
    QElapsedTimer clock;
    clock.start();
    s.start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("disconnected") >= 1, 5000);
    const Recorder::Event e = s.listener.last("disconnected");
    QCOMPARE(e.value, int(SW_DISC_DECODE));
    QVERIFY2(e.text.contains("too large"), e.text.constData());
    // The timeout here is five seconds, so ending within two means that the oversized picture
    // ended the stream.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    s.stop();
    QCOMPARE(s.display.frames.load(), 0);
    const qint64 grown = peakRssKb() - peakBefore;
    QVERIFY2(grown < 100 * 1024, qPrintable(QString("peak memory grew by %1 kB").arg(grown)));
}

void TestSwplay::tricklingPhoneTimesOut()
{
    // A frame header announcing 1000 bytes, then a byte every 200 ms: bytes
    // arrive well within the idle time, a message never does.
    FakePhone peer(loginOk(), FakePhone::AfterLogin, false);
    // At five bytes a second the 1008 bytes would take over three minutes, so the one-second
    // timeout has to be measured by whole messages and not by bytes received.
    peer.trickle(QByteArray::fromHex("53578003000003e8") + QByteArray(1000, 'x'), 200);
    Stream s("127.0.0.1", peer.port(), "sess", "inst", {false, 1, 1});
    s.start();
    QTRY_COMPARE_WITH_TIMEOUT(s.listener.count("connected"), 1, 3000);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("disconnected") >= 1, 4000);
    QCOMPARE(s.listener.last("disconnected").value, int(SW_DISC_TIMEOUT));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestSwplay::droppedLoginsUseUpTheAttempts()
{
    // Every login is admitted and the connection closed at once.
    FakePhone peer(loginOk(), FakePhone::AfterLogin, true);
    Stream s("127.0.0.1", peer.port(), "sess", "inst", {true, 3, 1});
    s.start();
    // Each dropped login also reports disconnected, with another code, so the wait looks at the
    // latest one for the final failure.
    QTRY_VERIFY_WITH_TIMEOUT(s.listener.count("disconnected") >= 1 &&
                                 s.listener.last("disconnected").value == int(SW_DISC_RECONNECT_FAILED),
                             8000);
    // Gives a surplus attempt time to appear before the exact counts are checked.
    QTest::qWait(500);
    // One first connection and three attempts make four. A login that succeeds doesn't restart the
    // count; if it did, this peer would keep the client reconnecting without end.
    QCOMPARE(peer.connections(), 4);
    QCOMPARE(s.listener.count("reconnecting"), 3);
    QCOMPARE(s.listener.last("reconnecting").value, 3);
    // Each ended login is reported, so a caller never believes a dead link is up.
    QCOMPARE(s.listener.count("connected"), 4);
    // One for each of the four closed connections and one more for giving up.
    QCOMPARE(s.listener.count("disconnected"), 5);
}

// Runs the cases under a QCoreApplication, so no display is needed. TestDisplay relies on that
// object to know which thread is the main one.
QTEST_GUILESS_MAIN(TestSwplay)
#include "tst_swplay.moc"
