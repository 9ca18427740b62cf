// The extra buttons panel under a real display: each button's signal, the
// press-release rules of the painted button, and a screenshot of the panel.
#include "control/panels/MoreButtons.h"
#include "control/panels/MyButtonHorizon.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

class TestMoreButtons : public QObject {
    Q_OBJECT

private slots:
    void eachButtonEmitsItsSignal_data();
    void eachButtonEmitsItsSignal();
    void releaseOutsideStillClicks();
    void middleClickGivesClickedOnly();
    void setCheckedEmitsEveryTime();
    void screenshot();
};

void TestMoreButtons::eachButtonEmitsItsSignal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("signal");
    QTest::newRow("volume up") << "btn_vol1" << 0;
    QTest::newRow("volume down") << "btn_vol2" << 1;
    QTest::newRow("previous") << "btn_last" << 2;
    QTest::newRow("next") << "btn_next" << 3;
    QTest::newRow("shake") << "btn_shake" << 4;
}

void TestMoreButtons::eachButtonEmitsItsSignal()
{
    QFETCH(QString, button);
    QFETCH(int, signal);
    MoreButtons panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy up(&panel, &MoreButtons::sigVolUp);
    QSignalSpy down(&panel, &MoreButtons::sigVolDown);
    QSignalSpy last(&panel, &MoreButtons::sigLast);
    QSignalSpy next(&panel, &MoreButtons::sigNext);
    QSignalSpy shake(&panel, &MoreButtons::sigShake);
    auto* b = panel.findChild<MyButtonHorizon*>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    const QList<QSignalSpy*> spies{&up, &down, &last, &next, &shake};
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies[i]->count(), i == signal ? 1 : 0);
}

void TestMoreButtons::releaseOutsideStillClicks()
{
    MyButtonHorizon b;
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy clicked(&b, &MyButtonHorizon::clicked);
    QSignalSpy left(&b, &MyButtonHorizon::LeftClicked);
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(&b, QPoint(300, 200));
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(left.count(), 1);
    // A release without a press first is no click.
    QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
}

void TestMoreButtons::middleClickGivesClickedOnly()
{
    MyButtonHorizon b;
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy clicked(&b, &MyButtonHorizon::clicked);
    QSignalSpy left(&b, &MyButtonHorizon::LeftClicked);
    QSignalSpy right(&b, &MyButtonHorizon::RightClicked);
    QTest::mouseClick(&b, Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(left.count(), 0);
    QCOMPARE(right.count(), 0);
    QTest::mouseClick(&b, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(right.count(), 1);
}

void TestMoreButtons::setCheckedEmitsEveryTime()
{
    MyButtonHorizon b;
    QSignalSpy changed(&b, &MyButtonHorizon::CheckedChanged);
    b.setChecked(true);
    b.setChecked(true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toBool(), true);
    QVERIFY(b.isChecked());
}

void TestMoreButtons::screenshot()
{
    MoreButtons panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.findChild<MyButtonHorizon*>("btn_next")->setChecked(true);
    QTest::qWait(100);
    QVERIFY(panel.grab().save(QDir::current().filePath("morebuttons.png")));
    // The wide buttons keep their title after the icon, left-aligned.
    auto* wide = panel.findChild<MyButtonHorizon*>("btn_vol1");
    QVERIFY(wide->width() > 72 - 1);
    QCOMPARE(panel.findChild<MyButtonHorizon*>("btn_shake")->size(), QSize(72, 30));
}

QTEST_MAIN(TestMoreButtons)
#include "tst_morebuttons.moc"
