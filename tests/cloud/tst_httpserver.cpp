// The local HTTP listener on its fixed port, through raw sockets: the exact
// answer bytes for a table of requests, the close after each answer, two
// peers at once, silent and oversized peers, no socket left behind, loopback
// only, and a taken port.
#include "cloud/HttpServer.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OtherAddress.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {

const quint16 port = 9623;
const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nok";
const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n\r\nNot Found";

// Everything the listener sent until it closed the connection; null when it
// did not close within the time.
QByteArray answerUntilClosed(QTcpSocket& socket, int timeoutMs = 5000)
{
    QByteArray answer;
    const bool closed = waitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    answer += socket.readAll();
    return closed ? answer : QByteArray();
}

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void judgedOnTheFirstChunk();
    void twoClientsAtOnce();
    void aThousandConnectionsLeaveNoSocket();
    void silentPeerIsDropped();
    void hugeRequestIsBounded();
    void updateEmitsNothing();
    void notReachableFromOtherAddresses();
    void takenPort();

private:
    int liveSockets() const { return server->findChildren<QTcpSocket*>().size(); }

    HttpServer* server = nullptr;
};

void TestHttpServer::initTestCase()
{
    server = new HttpServer(this);
    QVERIFY2(server->listen(port), "port 9623 is taken (another test under the same lock?)");
}

void TestHttpServer::answers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("GET /update") << QByteArray(
                                        "GET /update HTTP/1.1\r\nHost: 127.0.0.1:9623\r\nAccept: */*\r\n\r\n")
                                 << ok;
    QTest::newRow("HTTP/1.0 without headers") << QByteArray("GET /update HTTP/1.0\r\n\r\n") << ok;
    QTest::newRow("anywhere in the bytes") << QByteArray("junk GET /update  more") << ok;
    QTest::newRow("query string") << QByteArray("GET /update?from=probe HTTP/1.1\r\n\r\n") << notFound;
    QTest::newRow("POST") << QByteArray("POST /update HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi") << notFound;
    QTest::newRow("lower-case method") << QByteArray("get /update HTTP/1.1\r\n\r\n") << notFound;
    QTest::newRow("other path") << QByteArray("GET / HTTP/1.1\r\n\r\n") << notFound;
    QTest::newRow("longer path") << QByteArray("GET /updates HTTP/1.1\r\n\r\n") << notFound;
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\r\n", 5) << notFound;
}

void TestHttpServer::answers()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    client.write(request);
    QCOMPARE(answerUntilClosed(client), answer);
}

void TestHttpServer::judgedOnTheFirstChunk()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    client.write("GET /update");
    client.flush();
    QCOMPARE(answerUntilClosed(client), notFound);
    // The rest of the request finds the connection gone.
    client.write(" HTTP/1.1\r\n\r\n");
    QVERIFY(!client.waitForReadyRead(200));
}

void TestHttpServer::twoClientsAtOnce()
{
    QTcpSocket first;
    QTcpSocket second;
    first.connectToHost(QHostAddress::LocalHost, port);
    second.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(first.waitForConnected(3000));
    QVERIFY(second.waitForConnected(3000));
    QVERIFY(waitFor([&] { return liveSockets() == 2; }));
    second.write("GET /nothing HTTP/1.1\r\n\r\n");
    first.write("GET /update HTTP/1.1\r\n\r\n");
    QCOMPARE(answerUntilClosed(second), notFound);
    QCOMPARE(answerUntilClosed(first), ok);
}

void TestHttpServer::aThousandConnectionsLeaveNoSocket()
{
    for (int i = 0; i < 1000; ++i) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(client.waitForConnected(3000));
        client.write(i % 2 ? "GET /update HTTP/1.1\r\n\r\n" : "GET /x HTTP/1.1\r\n\r\n");
        QCOMPARE(answerUntilClosed(client), i % 2 ? ok : notFound);
    }
    // Deferred deletions run once the event loop gets to them.
    QVERIFY2(waitFor([&] { return liveSockets() == 0; }, 3000), qPrintable(QString::number(liveSockets())));
}

void TestHttpServer::silentPeerIsDropped()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    QElapsedTimer clock;
    clock.start();
    const QByteArray answer = answerUntilClosed(client, HttpServer::idleTimeoutMs + 3000);
    QVERIFY2(clock.elapsed() >= HttpServer::idleTimeoutMs - 500,
             qPrintable(QString::number(clock.elapsed())));
    QVERIFY(answer.isEmpty());
    QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(waitFor([&] { return liveSockets() == 0; }, 3000));
}

void TestHttpServer::hugeRequestIsBounded()
{
    // The words come after the first few KiB, which alone are judged; the
    // rest is never read, so closing may reset the connection and lose the
    // answer on the way. What matters: the peer is cut off, nothing piles up.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    client.write(QByteArray(HttpServer::maxRequestBytes, 'x') + "GET /update HTTP/1.1\r\n\r\n" +
                 QByteArray(4 << 20, 'y'));
    QByteArray answer;
    QVERIFY(waitFor(
        [&] {
            answer += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        },
        HttpServer::idleTimeoutMs + 3000));
    QVERIFY2(answer.isEmpty() || answer == notFound, answer.constData());
    QVERIFY(waitFor([&] { return liveSockets() == 0; }, 3000));

    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(next.waitForConnected(3000));
    next.write("GET /update HTTP/1.1\r\n\r\n");
    QCOMPARE(answerUntilClosed(next), ok);
}

void TestHttpServer::updateEmitsNothing()
{
    QSignalSpy spy(server, &HttpServer::updateReq);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    client.write("GET /update HTTP/1.1\r\n\r\n");
    QCOMPARE(answerUntilClosed(client), ok);
    QTest::qWait(100);
    QCOMPARE(spy.count(), 0);
}

void TestHttpServer::notReachableFromOtherAddresses()
{
    TAKE_OTHER_IPV4_ADDRESS(other)
    QTcpSocket client;
    client.connectToHost(other, port);
    QVERIFY(!client.waitForConnected(3000));
    QCOMPARE(client.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestHttpServer::takenPort()
{
    HttpServer second(nullptr);
    QVERIFY(!second.listen(port));
    // The first one still answers.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(3000));
    client.write("GET /update HTTP/1.1\r\n\r\n");
    QCOMPARE(answerUntilClosed(client), ok);
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
