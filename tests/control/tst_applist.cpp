// The app list panel against simcloud: what it asks for, which replies it
// lists, icons, the failure log line, loads overtaking each other, menu codes
// and the double click, and a screenshot.
#include "control/panels/AppList.h"
#include "control/panels/AppListLoadJob.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

const QString path = QStringLiteral("/api/assets/GetAppList");
const QString fixtureToken = QStringLiteral("tok-demo-fixture");

QStringList logLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logLines << text;
}

QStringList names(const AppList& panel)
{
    QStringList texts;
    const QTableWidget* t = panel.form().tableWidget;
    for (int i = 0; i < t->rowCount(); ++i)
        texts << t->item(i, 0)->text();
    return texts;
}

QString package(const AppList& panel, int row)
{
    return panel.form().tableWidget->item(row, 1)->text();
}

// Lets every load finish and its rows arrive.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
}

// Opens the panel's menu and picks the action with that text.
void chooseFromMenu(AppList& panel, const QString& text)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == text)
                a->trigger();
        menu->close();
    });
    timer->start();
    panel.showContextMenu(QPoint());
}

QByteArray appData(const QStringList& elements)
{
    QJsonArray list;
    for (const QString& e : elements)
        list.append(e);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray reply(const QString& message, const QByteArray& data)
{
    QJsonObject o{{"message", message}, {"data", QString::fromUtf8(data)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class TestAppList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void requestBodies();
    void onlyExactSuccessText_data();
    void onlyExactSuccessText();
    void failureLogLine();
    void iconsAndNamesWhole();
    void slowFirstLoadIsDropped();
    void menuCodesAndDoubleClick();
    void screenshot();

private:
    SimCloud sim;
};

void TestAppList::initTestCase()
{
    QVERIFY(sim.start());
    sessionToken.set(fixtureToken);
}

void TestAppList::init()
{
    settle();
    sim.clearCanned();
    sim.clearRequests();
}

void TestAppList::requestBodies()
{
    AppList panel;
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    QCOMPARE(names(panel), (QStringList{"便签", "商城"}));
    chooseFromMenu(panel, QStringLiteral("刷新"));
    settle();
    QCOMPARE(names(panel), (QStringList{"便签", "商城"}));
    const QJsonArray logged = sim.requests(path);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged[0].toObject().value("body").toString(),
             QStringLiteral("token=%1&device=CP1001&type=1").arg(fixtureToken));
    QCOMPARE(logged[1].toObject().value("body").toString(),
             QStringLiteral("token=%1&device=CP1001&type=2").arg(fixtureToken));
    QCOMPARE(panel.deviceId, QStringLiteral("CP1001"));
}

void TestAppList::onlyExactSuccessText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    QTest::newRow("获取成功") << QStringLiteral("获取成功") << 1;
    QTest::newRow("成功") << QStringLiteral("成功") << 0;
    QTest::newRow("获取成功!") << QStringLiteral("获取成功!") << 0;
}

void TestAppList::onlyExactSuccessText()
{
    QFETCH(QString, message);
    QFETCH(int, rows);
    sim.setCanned(path, 200, reply(message, appData({"com.a|甲|"})));
    AppList panel;
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    QCOMPARE(panel.form().tableWidget->rowCount(), rows);
}

void TestAppList::failureLogLine()
{
    logLines.clear();
    const auto previous = qInstallMessageHandler(captureLog);
    sim.setCanned(path, 502, QByteArray("bad gateway"));
    AppList panel;
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    sim.clearCanned();
    panel.refresh(QStringLiteral("NOPE"), false);
    settle();
    // An empty list is no failure: nothing listed, nothing logged.
    sim.setCanned(path, 200, reply(QStringLiteral("获取成功"), "[]"));
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    qInstallMessageHandler(previous);
    QCOMPARE(panel.form().tableWidget->rowCount(), 0);
    QCOMPARE(logLines.size(), 2);
    QCOMPARE(logLines[0], QStringLiteral("\"获取应用列表失败：\" \"服务器错误：HTTP 502\""));
    QCOMPARE(logLines[1], QStringLiteral("\"获取应用列表失败：\" \"设备不存在\""));
}

void TestAppList::iconsAndNamesWhole()
{
    AppList panel;
    panel.refresh(QStringLiteral("CP1003"), false);
    settle();
    QCOMPARE(names(panel), (QStringList{"聊天,群组|工作", "坏图标", "无图标"}));
    QCOMPARE(package(panel, 0), QStringLiteral("com.example.chat"));
    QCOMPARE(package(panel, 1), QStringLiteral("com.example.broken"));
    const QImage fallback = QPixmap(QStringLiteral(":/resource/APK.png")).toImage();
    auto icon = [&](int row) {
        const QIcon i = panel.form().tableWidget->item(row, 0)->icon();
        return i.pixmap(i.availableSizes().value(0)).toImage().convertToFormat(fallback.format());
    };
    QVERIFY(!icon(0).isNull());
    QVERIFY(icon(0) != fallback);
    // The drawn icon's blue body survived Base64 and PNG.
    QCOMPARE(QColor(icon(0).pixel(4, 16)), QColor("#409EFF"));
    QCOMPARE(icon(1), fallback);
    QCOMPARE(icon(2), fallback);
}

void TestAppList::slowFirstLoadIsDropped()
{
    // The first load (of the previous phone) answers late; its rows must not
    // join the second load's.
    sim.setCanned(path, 200, reply(QStringLiteral("获取成功"), appData({"com.slow|慢|"})), 1500, 1);
    AppList panel;
    panel.refresh(QStringLiteral("CP1001"), false);
    QTest::qWait(100);
    panel.refresh(QStringLiteral("CP1002"), false);
    settle();
    QCOMPARE(sim.requests(path).size(), 2);
    QCOMPARE(names(panel), QStringList{"便签"});
    QCOMPARE(panel.deviceId, QStringLiteral("CP1002"));
}

void TestAppList::menuCodesAndDoubleClick()
{
    AppList panel;
    QSignalSpy ops(&panel, &AppList::AppOpsSig);
    chooseFromMenu(panel, QStringLiteral("卸载"));
    QCOMPARE(ops.count(), 0);
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    panel.form().tableWidget->setCurrentCell(1, 0);
    const QList<QPair<QString, int>> codes{{"启动", 1}, {"卸载", 3}, {"停止", 2}, {"清理后台", 4}};
    for (const auto& c : codes) {
        chooseFromMenu(panel, c.first);
        QCOMPARE(ops.count(), 1);
        QCOMPARE(ops.takeFirst(), (QList<QVariant>{c.second, QStringLiteral("com.example.shop")}));
    }
    panel.menuSlot(5);
    panel.menuSlot(0);
    QCOMPARE(ops.count(), 0);
    panel.menuSlot(4);
    QCOMPARE(ops.takeFirst(), (QList<QVariant>{4, QStringLiteral("com.example.shop")}));

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTableWidget* t = panel.form().tableWidget;
    const QPoint first = t->visualItemRect(t->item(0, 0)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QCOMPARE(ops.count(), 1);
    QCOMPARE(ops.takeFirst(), (QList<QVariant>{1, QStringLiteral("com.example.notes")}));

    // A row without a package: the box "启动失败!".
    panel.addNewRow(QStringLiteral("空"), QString(), QString());
    t->setCurrentCell(2, 0);
    QString boxText;
    QTimer::singleShot(200, [&boxText] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible()) {
                for (const QLabel* l : box->findChildren<QLabel*>())
                    boxText += l->text();
                box->onOkClicked();
            }
    });
    panel.doubleClick(2, 0);
    QVERIFY(boxText.contains(QStringLiteral("启动失败!")));
    QCOMPARE(ops.count(), 0);
}

void TestAppList::screenshot()
{
    AppList panel;
    panel.setH(300);
    panel.show();
    panel.refresh(QStringLiteral("CP1001"), false);
    settle();
    panel.refresh(QStringLiteral("CP1003"), false);
    settle();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTableWidget* table = panel.form().tableWidget;
    table->setCurrentCell(0, 0);
    QTest::qWait(100);
    const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shot.save(QDir::current().filePath("applist.png")));
    // The chosen row is highlighted across the panel, the other rows alike and not.
    QCOMPARE(table->rowCount(), 3);
    const auto rowColour = [&](int row) {
        const QRect cell = table->visualItemRect(table->item(row, 0));
        const QPoint at =
            table->viewport()->mapTo(&panel, QPoint(table->viewport()->width() - 8, cell.center().y()));
        return QColor(shot.pixel(at));
    };
    QVERIFY2(rowColour(0) != rowColour(1), qPrintable(rowColour(0).name()));
    QCOMPARE(rowColour(1), rowColour(2));
}

QTEST_MAIN(TestAppList)
#include "tst_applist.moc"
