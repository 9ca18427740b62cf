// notice-probe as a separate program: both listeners come up on their fixed
// ports, and each signal a local peer causes comes out as one line.
#include "simcloud/client/WaitFor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

class TestNoticeProbe : public QObject {
    Q_OBJECT
private slots:
    void signalsComeOutAsLines();
};

void TestNoticeProbe::signalsComeOutAsLines()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(NOTICE_PROBE_BIN), QStringList());
    QVERIFY(probe.waitForStarted(5000));
    QByteArray out;
    auto lines = [&] {
        out += probe.readAllStandardOutput();
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QVERIFY2(waitFor([&] { return lines().size() >= 2; }, 10000), out.constData());
    QCOMPARE(lines().mid(0, 2), (QStringList{"http listening 9623", "ws listening 9800"}));

    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, 9623);
    QVERIFY(http.waitForConnected(3000));
    http.write("GET /update HTTP/1.1\r\n\r\n");
    QByteArray answer;
    QVERIFY(waitFor([&] {
        answer += http.readAll();
        return http.state() == QAbstractSocket::UnconnectedState;
    }));
    QVERIFY(answer.endsWith("\r\n\r\nok"));

    QWebSocket ws;
    QSignalSpy connected(&ws, &QWebSocket::connected);
    ws.open(QUrl(QStringLiteral("ws://127.0.0.1:9800")));
    QVERIFY(connected.wait(3000));
    ws.sendTextMessage(QStringLiteral("upload"));
    ws.sendTextMessage(QStringLiteral("please update"));
    ws.sendTextMessage(QStringLiteral(R"("{\"type\":\"1\",\"lng\":1.5,\"lat\":2.5}")"));
    ws.sendTextMessage(QStringLiteral("ignored"));
    QVERIFY2(waitFor([&] { return lines().size() >= 5; }, 5000), out.constData());
    QTest::qWait(200);
    QCOMPARE(lines().mid(2), (QStringList{"upload", "update", R"(gps {"type":"1","lng":1.5,"lat":2.5})"}));

    probe.closeWriteChannel();
    QVERIFY(probe.waitForFinished(5000));
    QCOMPARE(probe.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestNoticeProbe)
#include "tst_noticeprobe.moc"
