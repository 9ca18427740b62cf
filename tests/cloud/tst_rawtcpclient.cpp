// The small blocking TCP client against a QTcpServer peer on a free loopback
// port: the four-digit text frame byte for byte, the refused long text,
// sends and exact receives that need several system calls, time-outs, and
// the calls without a socket.
#include "cloud/RawTcpClient.h"
#include "simcloud/client/WaitFor.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <thread>

// Every test starts with a connected pair made by init: the client under test and the QTcpSocket
// that the listener accepted. Peer and listener are used from the test's thread; where a client
// call would block while the peer has to act, it moves to a thread of its own.
class TestRawTcpClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textFrame_data();
    void textFrame();
    void textOverTheLimitSendsNothing();
    void largeSendGoesOutWhole();
    void receiveExactCollectsChunks();
    void receiveExactTimesOut();
    void receiveEndsOnShortBlockOrClose();
    void withoutSocket();

private:
    // Connects the client and accepts its peer.
    bool connectPair();
    // Returns all that arrived, which may be more than asked for, so a comparison also catches
    // surplus bytes. On a time-out it returns the part received so far.
    QByteArray readOnPeer(int bytes, int timeoutMs = 5000);

    QTcpServer listener;
    // Comes from the listener but is deleted by cleanup before the next test, so that no
    // connection outlives its test.
    QTcpSocket* peer = nullptr;
    RawTcpClient client;
};

void TestRawTcpClient::init()
{
    // Port 0 lets the system choose a free port; connectPair asks the listener for it.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QVERIFY(connectPair());
}

void TestRawTcpClient::cleanup()
{
    client.close();
    delete peer;
    peer = nullptr;
    listener.close();
}

// The blocking connect can return before anyone accepts, because the system completes the
// handshake for a listening socket. That is why both steps can run one after the other in one
// thread.
bool TestRawTcpClient::connectPair()
{
    if (!client.connectTo(QStringLiteral("127.0.0.1"), listener.serverPort()))
        return false;
    if (!listener.waitForNewConnection(3000))
        return false;
    peer = listener.nextPendingConnection();
    return peer != nullptr;
}

QByteArray TestRawTcpClient::readOnPeer(int bytes, int timeoutMs)
{
    QByteArray got;
    waitFor(
        [&] {
            // readAll gives just what has arrived since the last round, so the pieces are joined
            // until there are enough.
            got += peer->readAll();
            return got.size() >= bytes;
        },
        timeoutMs);
    return got;
}

// The four digits count bytes, not characters: three Chinese characters of three UTF-8 bytes each
// give 0009. 9999 is the largest length that four digits can hold.
void TestRawTcpClient::textFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("12 bytes") << "hello, world" << QByteArray("0012hello, world");
    QTest::newRow("empty") << "" << QByteArray("0000");
    QTest::newRow("UTF-8 bytes are counted")
        << "云手机" << QByteArray("0009\xe4\xba\x91\xe6\x89\x8b\xe6\x9c\xba");
    QTest::newRow("9999 bytes") << QString(9999, 'a') << "9999" + QByteArray(9999, 'a');
}

void TestRawTcpClient::textFrame()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    QVERIFY(client.sendText(text));
    QCOMPARE(readOnPeer(wire.size()), wire);
}

void TestRawTcpClient::textOverTheLimitSendsNothing()
{
    // 10000 would need a fifth digit, so the text is refused.
    QVERIFY(!client.sendText(QString(10000, 'a')));
    // Two bytes each: 5000 characters are 10000 bytes.
    QVERIFY(!client.sendText(QString(5000, QChar(0x00e9))));
    // The peer's first bytes are those of this frame, which proves that the refused calls sent
    // nothing, not even a length.
    QVERIFY(client.sendText(QStringLiteral("after")));
    QCOMPARE(readOnPeer(9), QByteArray("0005after"));
}

void TestRawTcpClient::largeSendGoesOutWhole()
{
    // 8 MiB is meant to exceed what one system call takes, and the changing byte pattern shows
    // misplaced pieces.
    QByteArray data(8 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    std::atomic<bool> sent{false};
    // send blocks once the socket buffers are full, so it runs beside the reader. In one thread
    // the two would wait for each other.
    std::thread sender([&] { sent = client.send(data); });
    const QByteArray got = readOnPeer(data.size(), 20000);
    sender.join();
    QVERIFY(sent);
    QVERIFY(got == data);
}

void TestRawTcpClient::receiveExactCollectsChunks()
{
    QByteArray out;
    std::atomic<bool> ok{false};
    std::thread receiver([&] { ok = client.receiveExact(10, out, 5000); });
    peer->write("012345");
    peer->flush();
    // The pause lets the first six bytes arrive alone, so the client has to go on reading for the
    // other four.
    QTest::qWait(150);
    peer->write("6789XYZ");
    peer->flush();
    receiver.join();
    QVERIFY(ok);
    QCOMPARE(out, QByteArray("0123456789"));
    // What came beyond the size waits for the next read.
    QVERIFY(client.receiveExact(3, out, 1000));
    QCOMPARE(out, QByteArray("XYZ"));
}

void TestRawTcpClient::receiveExactTimesOut()
{
    peer->write("abc");
    peer->flush();
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // False on a time-out, but the bytes that did come are kept in out.
    QVERIFY(!client.receiveExact(8, out, 300));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(out, QByteArray("abc"));
}

void TestRawTcpClient::receiveEndsOnShortBlockOrClose()
{
    peer->write("short");
    peer->flush();
    // Old content must be replaced, not added to.
    QByteArray out("stale");
    QVERIFY(client.receive(out, 2000));
    QCOMPARE(out, QByteArray("short"));

    QVERIFY(!client.receive(out, 200)); // nothing comes: a time-out

    // The data sent before the close is still delivered, and the call gives true.
    peer->write(QByteArray(4096, 'z'));
    peer->flush();
    peer->disconnectFromHost();
    QVERIFY(client.receive(out, 2000));
    QCOMPARE(out, QByteArray(4096, 'z'));
}

// Without a connection each call gives false. The ones that fail to connect must leave the handle
// at -1.
void TestRawTcpClient::withoutSocket()
{
    client.close();
    QCOMPARE(client.socketHandle(), -1);
    QByteArray out;
    QVERIFY(!client.receive(out, 100));
    QVERIFY(!client.receiveExact(1, out, 100));
    QVERIFY(!client.send("x"));
    QVERIFY(!client.sendText(QStringLiteral("x")));
    QVERIFY(!client.connectTo(QStringLiteral("not an address"), 80));
    QVERIFY(!client.connectTo(QStringLiteral("127.0.0.1"), 0));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // The port was free a moment ago and its listener is gone, so the connection is refused.
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QVERIFY(!client.connectTo(QStringLiteral("127.0.0.1"), closedPort));
    QCOMPARE(client.socketHandle(), -1);
}

// The sockets need a core application only, so this test runs without a display.
QTEST_GUILESS_MAIN(TestRawTcpClient)
#include "tst_rawtcpclient.moc"
