// The WebSocket notice listener on its fixed port, through QWebSocket
// clients and a page of a resource bundle in a web view: which texts give
// which signals, that nothing is ever sent back, the origins let in, the
// caps on messages, the client list, and the log lines.
#include "cloud/WSNotice.h"
#include "foundation/GraphicsSetup.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/OtherAddress.h"
#include "tests/support/WebEngineTestMain.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

QStringList logLines;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logLines << text;
}

const QUrl address(QStringLiteral("ws://127.0.0.1:9800"));

// A connected client, or null when the handshake did not succeed.
std::unique_ptr<QWebSocket> connectClient(const QString& origin = QString())
{
    auto socket = std::make_unique<QWebSocket>(origin);
    QSignalSpy connected(socket.get(), &QWebSocket::connected);
    socket->open(address);
    if (!connected.wait(3000))
        return nullptr;
    return socket;
}

// The page's way: the object's JSON text as a JSON string literal.
QString doubleEncoded(const QJsonObject& object)
{
    const QString inner = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QJsonArray wrap{inner};
    const QString outer = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    return outer.mid(1, outer.size() - 2);
}

} // namespace

class TestWSNotice : public QObject {
    Q_OBJECT
private slots:
    void takenPortIsLogged();
    void texts_data();
    void texts();
    void nothingReachesAClient();
    void closingOneClientRemovesOnlyIt();
    void origins_data();
    void origins();
    void oversizedMessageClosesOnlyItsSocket();
    void receivedTextIsLoggedEscapedAndCut();
    void resourcePageSendsAPick();
    void modalReceiverOutlivesItsClosedPeer_data();
    void modalReceiverOutlivesItsClosedPeer();
    void notReachableFromOtherAddresses();

private:
    // The client count once the sockets of earlier tests are gone: only
    // sender outlives its test.
    int settledCount();

    std::unique_ptr<QWebSocket> sender;
};

int TestWSNotice::settledCount()
{
    const int expected = sender ? 1 : 0;
    waitFor([&] { return WSNotice::instance()->clientCount() == expected; }, 3000);
    return WSNotice::instance()->clientCount();
}

void TestWSNotice::takenPortIsLogged()
{
    QTcpServer blocker;
    QVERIFY2(blocker.listen(QHostAddress::LocalHost, WSNotice::port), "port 9800 is taken");
    logLines.clear();
    qInstallMessageHandler(captureMessages);
    WSNotice::instance()->start();
    qInstallMessageHandler(nullptr);
    QVERIFY(!WSNotice::instance()->isListening());
    QCOMPARE(logLines.size(), 1);
    QVERIFY2(logLines[0].startsWith(QStringLiteral("Failed to start server: ")), qPrintable(logLines[0]));

    blocker.close();
    logLines.clear();
    qInstallMessageHandler(captureMessages);
    WSNotice::instance()->start();
    qInstallMessageHandler(nullptr);
    QVERIFY(WSNotice::instance()->isListening());
    QCOMPARE(logLines, QStringList{QStringLiteral("Server started on port 9800\n")});
}

void TestWSNotice::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("gps"); // null: no GPS signal
    QTest::addColumn<int>("uploads");
    QTest::addColumn<int>("updates");

    const QJsonObject pick{{"type", "1"},          {"lng", 121.47},        {"lat", 31.23},
                           {"province", "上海市"}, {"city", "上海市"},     {"district", "黄浦区"},
                           {"street", "南京东路"}, {"streetNumber", "1号"}};
    const QString plain = QString::fromUtf8(QJsonDocument(pick).toJson(QJsonDocument::Compact));
    QTest::newRow("double-encoded pick") << doubleEncoded(pick) << plain << 0 << 0;
    QJsonObject odd = pick;
    odd["street"] = QStringLiteral("He said \"hi\" \\ \u0007 \\u4e2d");
    QTest::newRow("pick whose address holds a quote, a backslash and \\u")
        << doubleEncoded(odd) << QString::fromUtf8(QJsonDocument(odd).toJson(QJsonDocument::Compact)) << 0
        << 0;
    QTest::newRow("pick with update in it") << doubleEncoded({{"lng", 1}, {"lat", 2}, {"note", "update"}})
                                            << R"({"lat":2,"lng":1,"note":"update"})" << 0 << 0;
    QTest::newRow("not a literal: backslashes and outer quotes go")
        << R"(x"{\"lng\":1,\"lat\":2,\"s\":\"a\\b\"}")"
        << R"(x{"lng":1,"lat":2,"s":"ab"})" << 0 << 0;
    QTest::newRow("plain object") << R"({"lng":1,"lat":2})"
                                  << R"({"lng":1,"lat":2})" << 0 << 0;
    QTest::newRow("upload") << "upload" << QString() << 1 << 0;
    QTest::newRow("Upload") << "Upload" << QString() << 0 << 0;
    QTest::newRow("padded upload") << " upload" << QString() << 0 << 0;
    QTest::newRow("quoted upload") << "\"upload\"" << QString() << 0 << 0;
    QTest::newRow("update in a sentence") << "please update the list" << QString() << 0 << 1;
    QTest::newRow("update as a JSON value") << R"({"type":"update"})" << QString() << 0 << 1;
    QTest::newRow("lng without lat, update") << "lng update" << QString() << 0 << 1;
    QTest::newRow("lng without lat") << R"({"lng":1})" << QString() << 0 << 0;
    QTest::newRow("Update") << "Update" << QString() << 0 << 0;
    QTest::newRow("empty") << "" << QString() << 0 << 0;
}

void TestWSNotice::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, gps);
    QFETCH(int, uploads);
    QFETCH(int, updates);
    WSNotice* notice = WSNotice::instance();
    if (!sender)
        sender = connectClient();
    QVERIFY(sender);
    QSignalSpy gpsSpy(notice, &WSNotice::gpsChangedSig);
    QSignalSpy uploadSpy(notice, &WSNotice::uploadSig);
    QSignalSpy updateSpy(notice, &WSNotice::updateSig);
    QSignalSpy mark(notice, &WSNotice::updateSig);
    sender->sendTextMessage(text);
    // A marker after each text: once it is in, the text before it was handled.
    sender->sendTextMessage(QStringLiteral("update-marker"));
    QVERIFY(waitFor([&] { return updateSpy.count() >= updates + 1; }, 3000));
    QCOMPARE(updateSpy.count(), updates + 1);
    QCOMPARE(uploadSpy.count(), uploads);
    if (gps.isNull()) {
        QCOMPARE(gpsSpy.count(), 0);
    } else {
        QCOMPARE(gpsSpy.count(), 1);
        QCOMPARE(gpsSpy[0][0].toString(), gps);
    }
}

void TestWSNotice::nothingReachesAClient()
{
    auto client = connectClient();
    QVERIFY(client);
    QSignalSpy texts(client.get(), &QWebSocket::textMessageReceived);
    QSignalSpy binaries(client.get(), &QWebSocket::binaryMessageReceived);
    QSignalSpy updates(WSNotice::instance(), &WSNotice::updateSig);
    client->sendTextMessage(QStringLiteral("update"));
    client->sendTextMessage(doubleEncoded({{"lng", 1}, {"lat", 2}}));
    client->sendBinaryMessage("update");
    client->ping();
    QVERIFY(updates.wait(3000));
    QTest::qWait(200);
    QCOMPARE(texts.count(), 0);
    QCOMPARE(binaries.count(), 0);
    QCOMPARE(updates.count(), 1); // binary messages are not handled
    QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
}

void TestWSNotice::closingOneClientRemovesOnlyIt()
{
    WSNotice* notice = WSNotice::instance();
    const int before = settledCount();
    auto first = connectClient();
    auto second = connectClient();
    QVERIFY(first && second);
    QVERIFY(waitFor([&] { return notice->clientCount() == before + 2; }, 3000));
    first->close();
    QVERIFY(waitFor([&] { return notice->clientCount() == before + 1; }, 3000));
    QSignalSpy updates(notice, &WSNotice::updateSig);
    second->sendTextMessage(QStringLiteral("update"));
    QVERIFY(updates.wait(3000));
    second->abort(); // gone without a closing handshake
    QVERIFY(waitFor([&] { return notice->clientCount() == before; }, 3000));
}

void TestWSNotice::origins_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("none (a local program)") << QString() << true;
    QTest::newRow("resource bundle") << "qrc:" << true;
    QTest::newRow("a web site") << "http://evil.example" << false;
    QTest::newRow("loopback web page") << "http://127.0.0.1:8080" << false;
    QTest::newRow("file page") << "file://" << false;
    QTest::newRow("null") << "null" << false;
}

void TestWSNotice::origins()
{
    QFETCH(QString, origin);
    QFETCH(bool, accepted);
    WSNotice* notice = WSNotice::instance();
    const int before = settledCount();
    auto client = connectClient(origin);
    QCOMPARE(bool(client), accepted);
    QTest::qWait(100);
    QCOMPARE(notice->clientCount(), before + (accepted ? 1 : 0));
}

void TestWSNotice::oversizedMessageClosesOnlyItsSocket()
{
    WSNotice* notice = WSNotice::instance();
    const int before = settledCount();
    auto big = connectClient();
    auto small = connectClient();
    QVERIFY(big && small);
    QVERIFY(waitFor([&] { return notice->clientCount() == before + 2; }, 3000));
    QSignalSpy gone(big.get(), &QWebSocket::disconnected);
    QSignalSpy updates(notice, &WSNotice::updateSig);
    big->sendTextMessage(QString(WSNotice::maxMessageBytes + 1000, 'u') + QStringLiteral("update"));
    QVERIFY(gone.wait(5000));
    QCOMPARE(updates.count(), 0);
    QVERIFY(waitFor([&] { return notice->clientCount() == before + 1; }, 3000));
    small->sendTextMessage(QStringLiteral("update"));
    QVERIFY(updates.wait(3000));
    QCOMPARE(small->state(), QAbstractSocket::ConnectedState);
}

void TestWSNotice::receivedTextIsLoggedEscapedAndCut()
{
    auto client = connectClient();
    QVERIFY(client);
    QSignalSpy updates(WSNotice::instance(), &WSNotice::updateSig);
    logLines.clear();
    qInstallMessageHandler(captureMessages);
    client->sendTextMessage(QStringLiteral("a\nb\r\x01 update"));
    client->sendTextMessage(QString(2000, 'x') + QStringLiteral("update"));
    const bool both = waitFor([&] { return updates.count() == 2; }, 3000);
    qInstallMessageHandler(nullptr);
    QVERIFY(both);
    QCOMPARE(logLines.size(), 2);
    QCOMPARE(logLines[0], QStringLiteral("Message received: a\\nb\\r\\u0001 update\n"));
    QCOMPARE(logLines[1], QStringLiteral("Message received: ") + QString(WSNotice::maxLoggedChars, 'x') +
                              QStringLiteral("... (2006 characters)\n"));
}

void TestWSNotice::resourcePageSendsAPick()
{
    QSignalSpy gps(WSNotice::instance(), &WSNotice::gpsChangedSig);
    QWebEngineView view;
    view.resize(400, 300);
    view.show();
    view.load(QUrl(QStringLiteral("qrc:/wsnotice/pick.html")));
    QVERIFY(gps.wait(20000));
    const QJsonObject pick = QJsonDocument::fromJson(gps[0][0].toString().toUtf8()).object();
    QCOMPARE(pick.value("type").toString(), QStringLiteral("1"));
    QCOMPARE(pick.value("lng").toDouble(), 116.397128);
    QCOMPARE(pick.value("city").toString(), QStringLiteral("北京市"));
    QCOMPARE(pick.value("street").toString(), QStringLiteral("He said \"hi\" \\ ok \u0007"));
}

void TestWSNotice::modalReceiverOutlivesItsClosedPeer_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("upload") << "upload";
    QTest::newRow("update") << "update";
    QTest::newRow("pick") << doubleEncoded({{"lng", 1.5}, {"lat", 2.5}});
}

// The main window answers "upload" with a file chooser: a receiver that runs
// a modal loop while the peer closes at once, and the listener goes on.
void TestWSNotice::modalReceiverOutlivesItsClosedPeer()
{
    QFETCH(QString, text);
    WSNotice* notice = WSNotice::instance();
    notice->start();
    const int before = settledCount();
    bool peerGoneWhileOpen = false;
    bool answered = false;
    const auto openModal = [&] {
        QDialog chooser;
        QElapsedTimer open;
        open.start();
        // Cancelled once the closed peer's socket is gone, as a user would, a little later.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &chooser, [&] {
            if (notice->clientCount() == before && !peerGoneWhileOpen) {
                peerGoneWhileOpen = true;
                open.restart();
            }
            if ((peerGoneWhileOpen && open.elapsed() > 300) || open.elapsed() > 5000)
                chooser.reject();
        });
        poll.start(20);
        chooser.exec();
        answered = true;
    };
    const QList<QMetaObject::Connection> receivers{
        connect(notice, &WSNotice::uploadSig, this, openModal),
        connect(notice, &WSNotice::updateSig, this, openModal),
        connect(notice, &WSNotice::gpsChangedSig, this, openModal)};

    auto client = connectClient();
    QVERIFY(client);
    QVERIFY(waitFor([&] { return notice->clientCount() == before + 1; }, 3000));
    client->sendTextMessage(text);
    client->flush();
    client->close();
    const bool done = waitFor([&] { return answered; }, 10000);
    for (const QMetaObject::Connection& c : receivers)
        disconnect(c);
    QVERIFY(done);
    QVERIFY(peerGoneWhileOpen);

    auto next = connectClient();
    QVERIFY(next);
    QSignalSpy updates(notice, &WSNotice::updateSig);
    next->sendTextMessage(QStringLiteral("update"));
    QVERIFY(updates.wait(3000));
}

void TestWSNotice::notReachableFromOtherAddresses()
{
    TAKE_OTHER_IPV4_ADDRESS(other)
    QTcpSocket client;
    client.connectToHost(other, WSNotice::port);
    QVERIFY(!client.waitForConnected(3000));
    QCOMPARE(client.error(), QAbstractSocket::ConnectionRefusedError);
}

int main(int argc, char** argv)
{
    return runWebEngineTest<TestWSNotice>(argc, argv);
}

#include "tst_wsnotice.moc"
