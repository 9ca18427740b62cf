// The placement of windows beside windows: which screen a window belongs to,
// keeping it whole inside that screen's free area, and panels beside a window
// on the right, on the left when the right has no room, and side by side when
// several are open together.
#include "foundation/widgets/WindowPlacement.h"

#include <QTest>

using WindowPlacement::Panel;

namespace {

const QRect fullHd(0, 0, 1920, 1080);
const QRect fullHdWithPanel(0, 0, 1920, 1040); // a desktop panel takes the bottom 40 rows
const QRect secondScreen(1920, 0, 1280, 1024);
const QRect smallScreen(0, 0, 1024, 768);

bool inside(const QRect& r, const QRect& area)
{
    return area.contains(r);
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void areaFor_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::newRow("on the first") << QRect(100, 100, 402, 698) << fullHd;
        QTest::newRow("centre on the second") << QRect(1800, 100, 402, 698) << secondScreen;
        QTest::newRow("mostly on the first") << QRect(1700, 100, 402, 698) << fullHd;
        QTest::newRow("right of both") << QRect(3400, 100, 402, 698) << secondScreen;
        QTest::newRow("below the second") << QRect(2000, 1200, 402, 698) << secondScreen;
        QTest::newRow("left of both") << QRect(-900, 100, 402, 698) << fullHd;
    }
    void areaFor()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QCOMPARE(WindowPlacement::areaFor(window, {fullHd, secondScreen}), area);
    }

    void keepInside_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        // The paste window of the report: at the control window's right edge, 773 wide.
        QTest::newRow("past the right edge") << QRect(1195, 200, 773, 509) << fullHd << QPoint(1147, 200);
        QTest::newRow("past the bottom") << QRect(100, 900, 402, 698) << fullHd << QPoint(100, 382);
        QTest::newRow("above the bottom panel")
            << QRect(100, 900, 402, 698) << fullHdWithPanel << QPoint(100, 342);
        QTest::newRow("past the left edge") << QRect(-50, 10, 402, 698) << fullHd << QPoint(0, 10);
        QTest::newRow("above the top") << QRect(300, -20, 402, 698) << fullHd << QPoint(300, 0);
        QTest::newRow("past the corner") << QRect(1900, 1000, 402, 698) << fullHd << QPoint(1518, 382);
        QTest::newRow("inside stays") << QRect(10, 10, 402, 698) << fullHd << QPoint(10, 10);
        QTest::newRow("on the second screen")
            << QRect(3000, 500, 402, 698) << secondScreen << QPoint(3200 - 402, 1024 - 698);
        QTest::newRow("larger than the screen") << QRect(200, 100, 1100, 900) << smallScreen << QPoint(0, 0);
    }
    void keepInside()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        const QRect r = WindowPlacement::keepInside(window, area);
        QCOMPARE(r.topLeft(), place);
        QCOMPARE(r.size(), window.size());
    }

    // One panel beside a window: right when there is room, else left, always whole on the screen.
    void onePanel_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<int>("top");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("room on the right")
            << QRect(200, 100, 402, 698) << QSize(773, 509) << 194 << fullHd << QPoint(602, 194);
        // The paste window beside a control window whose right edge is at 1195.
        QTest::newRow("paste window, no room right")
            << QRect(793, 100, 402, 698) << QSize(773, 509) << 194 << fullHd << QPoint(20, 194);
        QTest::newRow("window at the right edge")
            << QRect(1518, 100, 402, 698) << QSize(220, 349) << 100 << fullHd << QPoint(1298, 100);
        QTest::newRow("landscape window at the right edge")
            << QRect(1115, 300, 805, 476) << QSize(82, 162) << 500 << fullHd << QPoint(1033, 500);
        QTest::newRow("low panel lifted")
            << QRect(100, 600, 402, 476) << QSize(773, 509) << 900 << fullHd << QPoint(502, 571);
        QTest::newRow("second screen, right edge")
            << QRect(2798, 100, 402, 698) << QSize(220, 349) << 100 << secondScreen << QPoint(2578, 100);
        QTest::newRow("second screen, room right")
            << QRect(1920, 100, 402, 698) << QSize(220, 349) << 100 << secondScreen << QPoint(2322, 100);
        // No room on either side: on the window's right part, but whole on the screen.
        QTest::newRow("no room anywhere")
            << QRect(100, 0, 900, 700) << QSize(300, 200) << 0 << smallScreen << QPoint(724, 0);
    }
    void onePanel()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, panel);
        QFETCH(int, top);
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        const QList<QRect> r = WindowPlacement::beside(anchor, {Panel{panel, top}}, area);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0).topLeft(), place);
        QVERIFY(inside(r.at(0), area));
    }

    // The control window's panels open together: app list (top half), quick
    // phrases (bottom half), extra buttons (level with "更多") and the paste
    // window (centred), beside a window at several places.
    void panelsTogether_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::newRow("left edge") << QRect(0, 100, 402, 698) << fullHd
                                   << QList<QPoint>{{402, 100}, {402, 449}, {622, 500}, {704, 195}};
        QTest::newRow("right edge") << QRect(1518, 100, 402, 698) << fullHd
                                    << QList<QPoint>{{1298, 100}, {1298, 449}, {1216, 500}, {443, 195}};
        QTest::newRow("middle") << QRect(700, 100, 402, 698) << fullHd
                                << QList<QPoint>{{480, 100}, {480, 449}, {398, 500}, {1102, 195}};
        QTest::newRow("second screen, right edge")
            << QRect(2798, 100, 402, 698) << secondScreen
            << QList<QPoint>{{2578, 100}, {2578, 449}, {2496, 500}, {-1, -1}};
    }
    void panelsTogether()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, area);
        QFETCH(QList<QPoint>, places);
        const QList<Panel> panels{{QSize(220, 349), anchor.top()},
                                  {QSize(220, 349), anchor.top() + anchor.height() / 2},
                                  {QSize(82, 162), 500},
                                  {QSize(773, 509), anchor.top() + anchor.height() / 2 - 509 / 2}};
        const QList<QRect> r = WindowPlacement::beside(anchor, panels, area);
        QCOMPARE(r.size(), panels.size());
        for (int k = 0; k < r.size(); ++k) {
            QVERIFY2(inside(r.at(k), area), qPrintable(QString::number(k)));
            QCOMPARE(r.at(k).size(), panels.at(k).size);
            if (places.at(k) != QPoint(-1, -1))
                QCOMPARE(r.at(k).topLeft(), places.at(k));
        }
        // Where the screen has room, nothing hides the window or another panel.
        if (places.last() != QPoint(-1, -1))
            for (int k = 0; k < r.size(); ++k) {
                QVERIFY(!r.at(k).intersects(anchor));
                for (int j = k + 1; j < r.size(); ++j)
                    QVERIFY2(!r.at(k).intersects(r.at(j)), qPrintable(QStringLiteral("%1 %2").arg(k).arg(j)));
            }
    }

    // Too many panels for the screen: the ones without room still end whole on the screen.
    void morePanelsThanRoom()
    {
        const QRect anchor(300, 0, 402, 698);
        QList<Panel> panels;
        for (int k = 0; k < 6; ++k)
            panels << Panel{QSize(300, 698), 0};
        const QList<QRect> r = WindowPlacement::beside(anchor, panels, smallScreen);
        QCOMPARE(r.at(0).topLeft(), QPoint(702, 0));
        QCOMPARE(r.at(1).topLeft(), QPoint(0, 0));
        for (const QRect& p : r)
            QVERIFY(inside(p, smallScreen));
    }
};

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
