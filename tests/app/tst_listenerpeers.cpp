// The client's local listeners, driven as a local program would and with the
// peer gone at once: every WebSocket notice, the HTTP update and the
// hand-over datagrams. A window one of them opens (the file chooser of
// "upload", the main window of "SHOW" and "RAISE") is answered, and the
// client keeps running and answering.
#include "simcloud/client/SimCloud.h"
#include "tests/support/ClientProcess.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWebSocket>

using namespace clienttest;

namespace {

const QString fixtureToken = QStringLiteral("tok-demo-fixture");
const QString readyLine = QStringLiteral("功能初始化完成！");
const QString mainTitle = QStringLiteral("^云手机$");

// Sends one text and closes the socket right after it has gone out.
bool sendNotice(const QString& text)
{
    QWebSocket socket;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:9800")));
    if (!connected.wait(5000))
        return false;
    socket.sendTextMessage(text);
    socket.flush();
    socket.close();
    return true;
}

bool sendHttp(const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 9623);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(request);
    socket.flush();
    socket.abort();
    return true;
}

bool sendDatagram(const QByteArray& datagram)
{
    QUdpSocket socket;
    return socket.writeDatagram(datagram, QHostAddress::LocalHost, 23486) == datagram.size();
}

// The listener still answers: its event loop is not stuck in a window's.
bool httpAnswers()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, 9623);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("GET /update HTTP/1.1\r\n\r\n");
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && !answer.endsWith("ok")) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer.endsWith("ok");
}

QString pickText()
{
    const QJsonObject pick{{"type", "1"}, {"lng", 121.47}, {"lat", 31.23}, {"city", "上海市"}};
    const QString inner = QString::fromUtf8(QJsonDocument(pick).toJson(QJsonDocument::Compact));
    const QString outer = QString::fromUtf8(QJsonDocument(QJsonArray{inner}).toJson(QJsonDocument::Compact));
    return outer.mid(1, outer.size() - 2);
}

} // namespace

class TestListenerPeers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void messages_data();
    void messages();

private:
    SimCloud sim;
    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<Client> client;
};

void TestListenerPeers::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "these tests need a display");
    QVERIFY(sim.start());
    appDir = std::make_unique<QTemporaryDir>();
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(appDir->isValid() && workDir->isValid());
    QVERIFY(
        QFile::copy(QStringLiteral(CLOUDRIR_BIN), QDir(appDir->path()).filePath(QStringLiteral("cloudrir"))));
    // One client for every row: each row also shows that the ones before left it running.
    client = std::make_unique<Client>(appDir->path(), workDir->path());
    QVERIFY(client->start({fixtureToken}));
    QVERIFY2(client->waitForLog(readyLine), qPrintable(client->process.readAllStandardError().right(1500)));
}

void TestListenerPeers::cleanupTestCase()
{
    client.reset();
}

void TestListenerPeers::messages_data()
{
    QTest::addColumn<QString>("channel"); // ws, http or udp
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("window"); // "chooser", "main" or "" for none
    QTest::addColumn<QString>("logLine");
    // Window-less ones first: the main window stays up once a row has shown it.
    QTest::newRow("ws update") << "ws"
                               << "update"
                               << ""
                               << "Message received: update";
    QTest::newRow("ws pick") << "ws" << pickText() << ""
                             << "Message received: ";
    QTest::newRow("http update") << "http"
                                 << "GET /update HTTP/1.1\r\n\r\n"
                                 << ""
                                 << "";
    QTest::newRow("http other") << "http"
                                << "POST /upload HTTP/1.1\r\n\r\n"
                                << ""
                                << "";
    QTest::newRow("udp SHOW out of range") << "udp"
                                           << "SHOW,0,925512525,0,1250512505,0"
                                           << ""
                                           << "HandOver: refused a SHOW datagram";
    QTest::newRow("ws upload") << "ws"
                               << "upload"
                               << "chooser"
                               << "Message received: upload";
    QTest::newRow("ws upload again") << "ws"
                                     << "upload"
                                     << "chooser"
                                     << "Message received: upload";
    QTest::newRow("udp RAISE") << "udp"
                               << "RAISE"
                               << "main"
                               << "";
    QTest::newRow("udp SHOW") << "udp"
                              << "SHOW,10,20,1300,900,0"
                              << "main"
                              << "";
    QTest::newRow("ws upload over the main window") << "ws"
                                                    << "upload"
                                                    << "chooser"
                                                    << "";
}

void TestListenerPeers::messages()
{
    QFETCH(QString, channel);
    QFETCH(QString, text);
    QFETCH(QString, window);
    QFETCH(QString, logLine);
    QVERIFY(client && client->process.state() == QProcess::Running);
    const qint64 pid = client->pid();
    const QStringList before = visibleWindows(pid, QString());
    const int logBefore = client->log().size();

    if (channel == QLatin1String("ws"))
        QVERIFY(sendNotice(text));
    else if (channel == QLatin1String("http"))
        QVERIFY(sendHttp(text.toUtf8()));
    else
        QVERIFY(sendDatagram(text.toUtf8()));

    if (window == QLatin1String("chooser")) {
        // A window of the client's that was not there before the message.
        QString chooser;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString& id : visibleWindows(pid, QString()))
                    if (!before.contains(id))
                        chooser = id;
                return !chooser.isEmpty();
            }(),
            15000);
        grabWindow(chooser, QStringLiteral("%1.png").arg(
                                QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-')));
        // The peer's socket is long gone; the user cancels the chooser. (Its
        // close button would end the client while the main window is hidden:
        // the last visible window closed.)
        // Other tests share the display and can take the focus between the
        // two steps, so the key is sent again until the chooser has gone.
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (!visibleWindows(pid, QString()).contains(chooser))
                    return true;
                runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowfocus"), chooser, QStringLiteral("sleep"),
                         QStringLiteral("0.2"), QStringLiteral("key"), QStringLiteral("Escape")});
                QTest::qWait(500);
                return !visibleWindows(pid, QString()).contains(chooser);
            }(),
            15000);
    } else if (window == QLatin1String("main")) {
        QVERIFY(!waitForWindow(pid, mainTitle, 15000).isEmpty());
    } else {
        QTest::qWait(500);
        // Nothing new, and the main window only when an earlier row showed it.
        for (const QString& id : visibleWindows(pid, QString()))
            QVERIFY2(before.contains(id), qPrintable(id));
    }

    const bool answers = httpAnswers();
    // Its end (a crash, or a quit) is then seen, and told.
    if (!answers)
        client->process.waitForFinished(5000);
    QVERIFY2(answers && client->process.state() == QProcess::Running,
             qPrintable(QStringLiteral("the client no longer answers: ") +
                        QString::fromUtf8(client->process.readAllStandardError().right(3000)) +
                        QStringLiteral(" exit %1 status %2")
                            .arg(client->process.exitCode())
                            .arg(client->process.exitStatus()) +
                        client->log().right(1500)));
    if (!logLine.isEmpty())
        QTRY_VERIFY2_WITH_TIMEOUT(client->log().mid(logBefore).contains(logLine),
                                  qPrintable(client->log().mid(logBefore).right(800)), 5000);
}

QTEST_GUILESS_MAIN(TestListenerPeers)
#include "tst_listenerpeers.moc"
