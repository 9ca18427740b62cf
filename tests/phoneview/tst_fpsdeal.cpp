// The render-rate limiter: its intervals from budget and tiles in view, the
// per-tile decision, and its count taken from a real grid.
#include "foundation/GraphicsSetup.h"
#include "phoneview/grid/FpsDeal.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/tile/Phone.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Measures one limiter object shared by the whole run, so the order of the cases matters: the
// first sees it before a budget is chosen, and the later ones set the budget and a tile count
// before they compare. The interval comes from two whole-number divisions, renders per tile and
// then milliseconds per render, with 0 meaning no limit. The last case replaces the hand-set tile
// count with the one a PhonePanel announces.
class TestFpsDeal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noLimitBeforeBudget();
    void intervals_data();
    void intervals();
    void budgetIndexOutOfTable_data();
    void budgetIndexOutOfTable();
    void renderDecisions();
    void countsTilesInViewOfTheGrid();

private:
    QTemporaryDir workDir;
};

void TestFpsDeal::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

// Runs first: the limiter is one per process.
void TestFpsDeal::noLimitBeforeBudget()
{
    FpsDeal* deal = FpsDeal::instance();
    QCOMPARE(deal->interval(), 100);
    QCOMPARE(deal->budget(), 0);
    deal->setShownTiles(5);
    // With a budget of 0 there is nothing to share out, so the same tile may render twice at the
    // same instant.
    QCOMPARE(deal->interval(), 0);
    const QDateTime t0 = QDateTime::currentDateTime();
    QVERIFY(deal->isAllowRender(QStringLiteral("early"), t0));
    QVERIFY(deal->isAllowRender(QStringLiteral("early"), t0));
    QVERIFY(deal->isAllowRender(QStringLiteral("early"), t0.addMSecs(1)));
}

void TestFpsDeal::intervals_data()
{
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("interval");
    QTest::newRow("400 over 10 tiles") << 10 << 25;
    // Both divisions round down: 400 / 3 = 133 renders a second, and 1000 / 133 = 7 ms.
    QTest::newRow("400 over 3 tiles") << 3 << 7;
    QTest::newRow("400 over 1 tile") << 1 << 2;
    QTest::newRow("400 over 400 tiles") << 400 << 1000;
    // 400 / 401 is 0 renders a second, which turns the limit off instead of dividing by zero.
    QTest::newRow("more tiles than renders: no limit") << 401 << 0;
    QTest::newRow("none in view") << 0 << 100;
}

void TestFpsDeal::intervals()
{
    QFETCH(int, tiles);
    QFETCH(int, interval);
    FpsDeal* deal = FpsDeal::instance();
    deal->min_p_changed(0);
    deal->setShownTiles(tiles);
    QCOMPARE(deal->interval(), interval);
}

void TestFpsDeal::budgetIndexOutOfTable_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("3") << 3;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void TestFpsDeal::budgetIndexOutOfTable()
{
    QFETCH(int, index);
    FpsDeal* deal = FpsDeal::instance();
    deal->min_p_changed(index);
    // An index outside the table, negative ones included, must still end at the 400 that index 0
    // gives.
    QCOMPARE(deal->budget(), 400);
    deal->setShownTiles(10);
    QCOMPARE(deal->interval(), 25);
}

void TestFpsDeal::renderDecisions()
{
    FpsDeal* deal = FpsDeal::instance();
    deal->min_p_changed(0);
    deal->setShownTiles(10); // 25 ms
    const QDateTime t0 = QDateTime::currentDateTime();
    const QString a = QStringLiteral("CP2001");
    const QString b = QStringLiteral("CP2002");
    QVERIFY(deal->isAllowRender(a, t0));
    QVERIFY(!deal->isAllowRender(a, t0.addMSecs(10)));
    // A refusal keeps the earlier time: 25 ms after the allowed one, not after the refused one.
    QVERIFY(deal->isAllowRender(a, t0.addMSecs(25)));
    // The last allowed render was at 25 ms: 49 is 24 ms later and refused, 50 is exactly 25 ms
    // later and allowed.
    QVERIFY(!deal->isAllowRender(a, t0.addMSecs(49)));
    QVERIFY(deal->isAllowRender(a, t0.addMSecs(50)));
    // Tiles are timed apart.
    QVERIFY(deal->isAllowRender(b, t0.addMSecs(10)));
    QVERIFY(!deal->isAllowRender(b, t0.addMSecs(20)));
    // The slot asks with the current time.
    const QString c = QStringLiteral("CP2003");
    QVERIFY(deal->isAllowRender(c));
    // The interval is now 0, so the second request passes although the first was allowed a moment
    // ago.
    deal->setShownTiles(1000); // no limit
    QVERIFY(deal->isAllowRender(c));
}

void TestFpsDeal::countsTilesInViewOfTheGrid()
{
    FpsDeal* deal = FpsDeal::instance();
    deal->min_p_changed(0);
    // Starts from 0, so the 30 checked below has to come from the panel's signal.
    deal->setShownTiles(0);
    PhonePanel panel;
    panel.resize(1100, 500);
    connect(&panel, &PhonePanel::ViewItemsCountChanged, deal, &FpsDeal::ViewItemsChanged);
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Three rows of ten tiles in view, three more below the fold.
    for (int i = 0; i < 60; ++i) {
        std::shared_ptr<Phone> tile =
            panel.addPhone(QStringLiteral("CP3%1").arg(i, 3, 10, QLatin1Char('0')), i + 1,
                           QStringLiteral("tile %1").arg(i + 1), QString(), QRectF(0, 0, 101, 191));
        tile->setOnOff(true);
    }
    QSignalSpy laidOut(&panel, &PhonePanel::ViewItemsCountChanged);
    // wait() needs a signal emitted after it starts, so this passes on a layout done from the
    // event loop, after the tiles were added.
    QVERIFY(laidOut.wait(2000));
    QCOMPARE(panel.columnCount(), 10);
    const int inView = panel.getViewItemsCount();
    QCOMPARE(inView, 30);
    QCOMPARE(deal->shownTiles(), 30);
    // Rounding twice matters here: 1000 / 13 is 76, while one division, 30 * 1000 / 400, would
    // give 75.
    QCOMPARE(deal->interval(), 76); // 400 / 30 = 13 a second each

    // Only the grid's own signal counts.
    QObject stranger;
    connect(&stranger, &QObject::objectNameChanged, deal, &FpsDeal::ViewItemsChanged);
    stranger.setObjectName(QStringLiteral("not a grid"));
    QCOMPARE(deal->shownTiles(), inView);

    // Nothing in view: 100 ms.
    for (const auto& tile : panel.phones())
        tile->setOnOff(false);
    QVERIFY(laidOut.wait(2000));
    QCOMPARE(deal->interval(), 100);
}

int main(int argc, char** argv)
{
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    TestFpsDeal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fpsdeal.moc"
