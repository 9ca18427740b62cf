// The hand-over datagrams byte for byte: what each received text asks for,
// the numbers refused, and the "SHOW" text the client sends.
#include "mainwindow/HandOverDatagram.h"

#include <QtTest>

Q_DECLARE_METATYPE(HandOverDatagram::Kind)

namespace {

QStringList logLines;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logLines << text;
}

} // namespace

class TestHandOverDatagram : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void showText_data();
    void showText();
};

void TestHandOverDatagram::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<HandOverDatagram::Kind>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximised");
    using D = HandOverDatagram;
    QTest::newRow("show normal") << QByteArray("SHOW,10,20,800,600,0") << D::Show << QRect(10, 20, 800, 600)
                                 << false;
    QTest::newRow("show maximised") << QByteArray("SHOW,0,0,0,0,1") << D::Show << QRect(0, 0, 0, 0) << true;
    QTest::newRow("any non-zero maximises")
        << QByteArray("SHOW,1,2,3,4,7") << D::Show << QRect(1, 2, 3, 4) << true;
    QTest::newRow("negative place") << QByteArray("SHOW,-8,-30,1300,900,0") << D::Show
                                    << QRect(-8, -30, 1300, 900) << false;
    QTest::newRow("unreadable fields are 0")
        << QByteArray("SHOW,x,,800,6e2,") << D::Show << QRect(0, 0, 800, 0) << false;
    QTest::newRow("place and size at the bounds")
        << QByteArray("SHOW,-100000,100000,100000,-100000,0") << D::Show
        << QRect(-100000, 100000, 100000, -100000) << false;
    // Found by the fuzz harness: QRect's right edge overflowed an int.
    QTest::newRow("place and size past an int's sum")
        << QByteArray("SHOW,0,925512525,0,1250512505,0") << D::Ignored << QRect() << false;
    QTest::newRow("x past the bound")
        << QByteArray("SHOW,100001,0,800,600,0") << D::Ignored << QRect() << false;
    QTest::newRow("y below the bound")
        << QByteArray("SHOW,0,-100001,800,600,0") << D::Ignored << QRect() << false;
    QTest::newRow("width past an int")
        << QByteArray("SHOW,0,0,4294967296,600,0") << D::Ignored << QRect() << false;
    QTest::newRow("height past any integer")
        << QByteArray("SHOW,0,0,800,99999999999999999999999,0") << D::Ignored << QRect() << false;
    QTest::newRow("maximised past an int")
        << QByteArray("SHOW,1,2,3,4,2147483648") << D::Ignored << QRect() << false;
    QTest::newRow("three fields") << QByteArray("SHOW,10,20") << D::Ignored << QRect() << false;
    QTest::newRow("seven fields") << QByteArray("SHOW,1,2,3,4,0,") << D::Ignored << QRect() << false;
    QTest::newRow("lower case") << QByteArray("show,10,20,800,600,0") << D::Ignored << QRect() << false;
    QTest::newRow("hide") << QByteArray("HIDE") << D::Hide << QRect() << false;
    QTest::newRow("hide with fields") << QByteArray("HIDE,1") << D::Hide << QRect() << false;
    QTest::newRow("close") << QByteArray("CLOSE") << D::Close << QRect() << false;
    QTest::newRow("raise") << QByteArray("RAISE") << D::Raise << QRect() << false;
    QTest::newRow("raise in lower case") << QByteArray("raise") << D::Ignored << QRect() << false;
    QTest::newRow("trailing line break") << QByteArray("RAISE\n") << D::Ignored << QRect() << false;
    QTest::newRow("empty") << QByteArray() << D::Ignored << QRect() << false;
    QTest::newRow("other word") << QByteArray("SHOUT") << D::Ignored << QRect() << false;
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe,1") << D::Ignored << QRect() << false;
}

void TestHandOverDatagram::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(HandOverDatagram::Kind, kind);
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);
    logLines.clear();
    qInstallMessageHandler(captureMessages);
    const HandOverDatagram datagram = HandOverDatagram::parse(bytes);
    qInstallMessageHandler(nullptr);
    QCOMPARE(datagram.kind, kind);
    QCOMPARE(datagram.geometry, geometry);
    QCOMPARE(datagram.maximised, maximised);
    // A SHOW refused for its numbers says so; nothing else is logged.
    const bool refusedShow =
        bytes.startsWith("SHOW,") && bytes.count(',') == 5 && kind == HandOverDatagram::Ignored;
    QCOMPARE(logLines.size(), refusedShow ? 1 : 0);
    if (refusedShow)
        QVERIFY2(logLines[0].startsWith(QStringLiteral("HandOver: refused a SHOW datagram")),
                 qPrintable(logLines[0]));
}

void TestHandOverDatagram::showText_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("normal") << QRect(10, 20, 1300, 900) << false << QByteArray("SHOW,10,20,1300,900,0");
    QTest::newRow("maximised") << QRect(0, 0, 1920, 1080) << true << QByteArray("SHOW,0,0,1920,1080,1");
    QTest::newRow("off the left edge")
        << QRect(-8, -4, 1200, 800) << false << QByteArray("SHOW,-8,-4,1200,800,0");
}

void TestHandOverDatagram::showText()
{
    QFETCH(QRect, geometry);
    QFETCH(bool, maximised);
    QFETCH(QByteArray, text);
    QCOMPARE(HandOverDatagram::showText(geometry, maximised), text);
    // What one side sends, the other reads back unchanged.
    const HandOverDatagram back = HandOverDatagram::parse(text);
    QCOMPARE(back.kind, HandOverDatagram::Show);
    QCOMPARE(back.geometry, geometry);
    QCOMPARE(back.maximised, maximised);
}

QTEST_GUILESS_MAIN(TestHandOverDatagram)
#include "tst_handoverdatagram.moc"
