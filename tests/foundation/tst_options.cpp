// The option objects and "set.ini": defaults, loading of odd values, writes
// that change nothing, and the small tile size.
#include "foundation/Options.h"
#include "foundation/SettingKeys.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void defaultsWithoutFile_data();
    void defaultsWithoutFile();
    void init();
    void loadingAcceptsWhatTheVariantConverts();
    void unchangedValueWritesNothing();
    void setWritesAtOnceAndAnnounces();
    void readBoolOptionSeesOtherWriters();
    void smallTileRectScales_data();
    void smallTileRectScales();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestOptions::initTestCase()
{
    // The globals loaded from the test's own empty working folder.
    QVERIFY(!QFile::exists(QStringLiteral("set.ini")));
}

void TestOptions::defaultsWithoutFile_data()
{
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");
    for (IntOption* o : {&cBox_main_p_cloud, &cBox_main_f_cloud, &cBox_min_p_cloud, &cBox_min_f_cloud,
                         &hs_main_cloud, &hs_min_cloud, &cBox_AllType})
        QTest::newRow(qPrintable(o->key)) << QVariant(o->get()) << QVariant(0);
    for (BoolOption* o : {&cb_main_selected, &cb_trans, &cb_trans2, &cb_ControlTop, &cb_directOp,
                          &cb_displayInput, &cb_KIVinput, &cb_black, &cb_always, &cb_wifi, &cb_install,
                          &groupsSelect, &onlySelected, &showHorizon, &showMax})
        QTest::newRow(qPrintable(o->key)) << QVariant(o->get()) << QVariant(false);
    QTest::newRow("rb_main_float") << QVariant(rb_main_float.get()) << QVariant(true);
    QTest::newRow("ed_jpg") << QVariant(ed_jpg.get()) << QVariant(QString());
    QTest::newRow("ed_mp4") << QVariant(ed_mp4.get()) << QVariant(QString());
    QTest::newRow("same_key") << QVariant(readBoolOption(SettingKeys::same_key)) << QVariant(false);
}

void TestOptions::defaultsWithoutFile()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual, expected);
}

void TestOptions::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestOptions::loadingAcceptsWhatTheVariantConverts()
{
    {
        QSettings ini(QStringLiteral("set.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("hs_min_cloud"), QStringLiteral("abc"));
        ini.setValue(QStringLiteral("cb_trans"), QStringLiteral("abc"));
        ini.setValue(QStringLiteral("cb_wifi"), QStringLiteral("FALSE"));
        ini.setValue(QStringLiteral("hs_main_cloud"), QStringLiteral("42"));
    }
    QCOMPARE(IntOption(QStringLiteral("hs_min_cloud"), 7).get(), 0);
    QCOMPARE(BoolOption(QStringLiteral("cb_trans"), false).get(), true);
    QCOMPARE(BoolOption(QStringLiteral("cb_wifi"), true).get(), false);
    QCOMPARE(IntOption(QStringLiteral("hs_main_cloud"), 0).get(), 42);
    QCOMPARE(IntOption(QStringLiteral("absent"), 7).get(), 7);

    // Loading never announces anything.
    QSignalSpy spy(&cb_trans, &BoolOption::valueChanged);
    QCOMPARE(cb_trans.get(true), true);
    QCOMPARE(spy.count(), 0);
    cb_trans.set(false);
}

void TestOptions::unchangedValueWritesNothing()
{
    QSignalSpy boolSpy(&cb_black, &BoolOption::valueChanged);
    QSignalSpy intSpy(&hs_min_cloud, &IntOption::valueChanged);
    QSignalSpy textSpy(&ed_jpg, &StringOption::valueChanged);
    cb_black.set(cb_black.get());
    hs_min_cloud.set(hs_min_cloud.get());
    ed_jpg.set(ed_jpg.get());
    QCOMPARE(boolSpy.count() + intSpy.count() + textSpy.count(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("set.ini")));
}

void TestOptions::setWritesAtOnceAndAnnounces()
{
    QSignalSpy spy(&cb_black, &BoolOption::valueChanged);
    cb_black.set(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), true);
    QFile file(QStringLiteral("set.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("cb_black=true"));

    QSignalSpy textSpy(&ed_jpg, &StringOption::valueChanged);
    ed_jpg.set(QStringLiteral("截图/今天"));
    QCOMPARE(textSpy.count(), 1);
    QCOMPARE(StringOption(QStringLiteral("ed_jpg"), QString()).get(), QStringLiteral("截图/今天"));
    cb_black.set(false);
    ed_jpg.set(QString());
}

void TestOptions::readBoolOptionSeesOtherWriters()
{
    QVERIFY(!readBoolOption(SettingKeys::same_key));
    QSettings(QStringLiteral("set.ini"), QSettings::IniFormat).setValue(QStringLiteral("same_key"), true);
    QVERIFY(readBoolOption(SettingKeys::same_key));
}

void TestOptions::smallTileRectScales_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("0") << 0 << QRectF(0, 0, 101, 191);
    QTest::newRow("100") << 100 << QRectF(0, 0, 202, 382);
    QTest::newRow("349") << 349 << QRectF(0, 0, 453.49, 857.59);
}

void TestOptions::smallTileRectScales()
{
    QFETCH(int, scale);
    QFETCH(QRectF, rect);
    hs_min_cloud.set(scale);
    QCOMPARE(smallTileRect(), rect);
    hs_min_cloud.set(0);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
