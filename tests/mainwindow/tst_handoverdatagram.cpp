// The hand-over datagrams byte for byte: what each received text asks for,
// and the "SHOW" text the client sends.
#include "mainwindow/HandOverDatagram.h"

#include <QtTest>

Q_DECLARE_METATYPE(HandOverDatagram::Kind)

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
    const HandOverDatagram datagram = HandOverDatagram::parse(bytes);
    QCOMPARE(datagram.kind, kind);
    QCOMPARE(datagram.geometry, geometry);
    QCOMPARE(datagram.maximised, maximised);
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
