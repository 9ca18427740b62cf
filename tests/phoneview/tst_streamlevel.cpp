// The stream level's text, byte for byte both ways: the quality command the
// device sends its tile and the tile reads back.
#include "phoneview/stream/StreamLevel.h"

#include <QTest>

// Makes StreamLevel known to Qt's meta-type system, through which addColumn and QFETCH identify
// the type of a data column.
Q_DECLARE_METATYPE(StreamLevel)

class TestStreamLevel : public QObject {
    Q_OBJECT
private slots:
    void toCommand_data();
    void toCommand();
    void fromCommand_data();
    void fromCommand();
    void comparesValues();
};

void TestStreamLevel::toCommand_data()
{
    QTest::addColumn<StreamLevel>("level");
    QTest::addColumn<QByteArray>("text");
    // The braces fill maxSize, bitRate and fps in that order, so 512, 1024 and 15 land in the text
    // in the same order.
    QTest::newRow("control") << StreamLevel{512, 1024, 15}
                             << QByteArray("set:maxSize=512,bit-rate=1024,fps=15");
    QTest::newRow("grid") << StreamLevel{1280, 8000000, 20}
                          << QByteArray("set:maxSize=1280,bit-rate=8000000,fps=20");
    QTest::newRow("no fps limit") << StreamLevel{1920, 3840, 0}
                                  << QByteArray("set:maxSize=1920,bit-rate=3840,fps=0");
    // Nothing is clamped: -1 and -5 keep their sign in the text and are read back as they were.
    QTest::newRow("negative") << StreamLevel{-1, 0, -5} << QByteArray("set:maxSize=-1,bit-rate=0,fps=-5");
}

void TestStreamLevel::toCommand()
{
    QFETCH(StreamLevel, level);
    QFETCH(QByteArray, text);
    QCOMPARE(level.toCommand().toUtf8(), text);
    // Every text it builds reads back as the same level.
    const std::optional<StreamLevel> back = StreamLevel::fromCommand(level.toCommand());
    // Must stand before the next line: a failed QVERIFY returns, so an empty optional is not
    // dereferenced.
    QVERIFY(back);
    QVERIFY(*back == level);
}

void TestStreamLevel::fromCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<StreamLevel>("level");
    QTest::newRow("command") << "set:maxSize=512,bit-rate=1024,fps=6" << true << StreamLevel{512, 1024, 6};
    // By position, whatever the names; the value after the first "=".
    QTest::newRow("by position") << "a=1,b=2,c=3" << true << StreamLevel{1, 2, 3};
    // The value of the first part is "7=8", which is no number, so maxSize becomes 0 while the
    // text still counts as valid.
    QTest::newRow("first equals") << "x=7=8,y=9,z=10" << true << StreamLevel{0, 9, 10};
    QTest::newRow("extra parts") << "a=1,b=2,c=3,d=4" << true << StreamLevel{1, 2, 3};
    // An unreadable or empty value gives 0 for that field alone. Only a missing part or a missing
    // "=" makes the whole text invalid, as the last three rows show.
    QTest::newRow("not a number") << "a=big,b=2,c=" << true << StreamLevel{0, 2, 0};
    // In the invalid rows the empty level only fills the column and is not compared with anything.
    QTest::newRow("two parts") << "set:maxSize=512,bit-rate=1024" << false << StreamLevel{};
    QTest::newRow("part without equals") << "set:maxSize=512,bitrate,fps=6" << false << StreamLevel{};
    QTest::newRow("empty") << "" << false << StreamLevel{};
}

void TestStreamLevel::fromCommand()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(StreamLevel, level);
    const std::optional<StreamLevel> got = StreamLevel::fromCommand(text);
    QCOMPARE(bool(got), valid);
    if (got) {
        QCOMPARE(got->maxSize, level.maxSize);
        QCOMPARE(got->bitRate, level.bitRate);
        QCOMPARE(got->fps, level.fps);
    }
}

void TestStreamLevel::comparesValues()
{
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments. Each line after this one changes a single field by one, so a
    // comparison that left out a field would fail on its own line.
    QVERIFY((StreamLevel{512, 1024, 6} == StreamLevel{512, 1024, 6}));
    QVERIFY((StreamLevel{512, 1024, 6} != StreamLevel{512, 1024, 7}));
    QVERIFY((StreamLevel{512, 1024, 6} != StreamLevel{512, 1025, 6}));
    QVERIFY((StreamLevel{512, 1024, 6} != StreamLevel{513, 1024, 6}));
}

QTEST_APPLESS_MAIN(TestStreamLevel)
#include "tst_streamlevel.moc"
