// The clipboard paste window against simcloud phones through the real device
// registry: targets (selected, checked, online rows in order, or the
// controlled device), the three paste modes with their line rules, what the
// phones received, the result popup and its totals, the local clipboard, the
// history rows, the width and rules panel settings, and a screenshot.
#include "control/clipboard/ClipDevs.h"
#include "control/clipboard/ClipItem.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/ClipSta.h"
#include "control/clipboard/Clips.h"
#include "control/clipboard/CodeEditor.h"
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/TitleBar.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/DeviceRoad.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using Device::DeviceManager;

namespace {

const QStringList liveIds{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005", "CP1008"};
const QStringList targetIds{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005"};

void setOption(const QString& file, const QString& key, bool value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

QByteArray pasteHex(const QString& text)
{
    return (text.toUtf8() + QByteArray(1, '\0')).toHex();
}

} // namespace

class TestClips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void targetsInOrder();
    void directPaste();
    void onePerPhone_data();
    void onePerPhone();
    void historyEntryWithLineFeeds();
    void controlledDeviceWithoutTile();
    void noTargets();
    void widthAndRulesPanel();
    void screenshot();

private:
    QSharedPointer<Device::DevicePhone> device(const QString& id) const;
    void selectRows(int count);
    QStringList texts(const QString& id) const;
    void clearTexts();
    // Waits until every phone holds its expected pastes, then a little
    // longer, and compares what each holds.
    void expectTexts(const QMap<QString, QStringList>& expected);
    QStringList popupStates() const;
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString startDir;
    QTemporaryDir dir;
    SimCloud sim;
    QThread deviceThread;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Clips> clips;
    PListView* list = nullptr;
    PhonePanel* panel = nullptr;
};

void TestClips::initTestCase()
{
    startDir = QDir::currentPath();
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    QVERIFY(sim.start());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));

    window = makeRoadWindow(list, panel, {1100, 700});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    DeviceManager* registry = joinDeviceRoad(list, panel, deviceThread);
    QVERIFY(registry);
    ScanThread* poll = ScanThread::instance();
    poll->startOnce();
    QVERIFY(waitFor([&] { return registry->getDeviceList().size() == 8; }, 15000));

    for (const QString& id : liveIds) {
        const QSharedPointer<PListItem> row = device(id)->getListItem();
        QVERIFY(row);
        row->pSetChecked(true);
    }
    for (const QString& id : liveIds) {
        QVERIFY2(waitFor([&] { return panel->hasPhone(id); }, 15000), qPrintable(id));
        const std::shared_ptr<Phone> tile = panel->findPhone(id);
        QVERIFY2(waitFor([&] { return tile->framesDrawn() > 0 && !device(id)->isOffline(); }, 30000),
                 qPrintable(id));
    }
    // The paste's context must have been online for a moment.
    QTest::qWait(1000);

    clips = std::make_unique<Clips>();
    clips->move(1120, 40);
    clips->show();
    QVERIFY(QTest::qWaitForWindowExposed(clips.get()));
}

void TestClips::cleanupTestCase()
{
    clips.reset();
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    sharedControlPool()->waitForDone();
    deviceThread.quit();
    deviceThread.wait();
}

void TestClips::init()
{
    setOption(QStringLiteral("set.ini"), QStringLiteral("same_key"), true);
    selectRows(6);
    clips->clipSta->hide();
    clips->setCOntrolID(QString());
    clearTexts();
}

QSharedPointer<Device::DevicePhone> TestClips::device(const QString& id) const
{
    QSharedPointer<Device::DevicePhone> found;
    DeviceManager::instance()->getDeviceById(id, found);
    return found;
}

void TestClips::selectRows(int count)
{
    // CP1006 is selected but not checked; CP1008 is live but never selected.
    const QStringList order{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005", "CP1006"};
    for (int i = 0; i < order.size(); ++i)
        device(order.at(i))->getListItem()->pSetSelected(i < count);
    device(QStringLiteral("CP1008"))->getListItem()->pSetSelected(false);
}

QStringList TestClips::texts(const QString& id) const
{
    QStringList hex;
    for (const QJsonValue& e : sim.get(QStringLiteral("/sim/phones/%1/events?type=text").arg(id)).array())
        hex.append(e.toObject().value("hex").toString());
    return hex;
}

void TestClips::clearTexts()
{
    for (const QString& id : liveIds)
        sim.del(QStringLiteral("/sim/phones/%1/events").arg(id));
}

void TestClips::expectTexts(const QMap<QString, QStringList>& expected)
{
    QVERIFY(waitFor(
        [&] {
            for (auto it = expected.begin(); it != expected.end(); ++it)
                if (texts(it.key()).size() < it.value().size())
                    return false;
            return true;
        },
        8000));
    QTest::qWait(300);
    for (const QString& id : liveIds) {
        QStringList hex;
        for (const QString& text : expected.value(id))
            hex.append(QString::fromLatin1(pasteHex(text)));
        QCOMPARE(texts(id), hex);
    }
}

QStringList TestClips::popupStates() const
{
    QStringList rows;
    QTableWidget* table = clips->clipSta->tableWidget;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.append(table->item(r, 0)->text() + QLatin1Char('=') + table->item(r, 1)->text());
    return rows;
}

void TestClips::targetsInOrder()
{
    clips->UpdateSelectPhoneListSlot();
    QCOMPARE(clips->pushButton_num->text(), QStringLiteral("设备数量：5"));
    QStringList ids;
    for (const auto& d : clips->targets)
        ids.append(d->getId());
    QCOMPARE(ids, targetIds);

    click(clips->pushButton_num);
    QVERIFY(clips->clipDevs->isVisible());
    QTableWidget* table = clips->clipDevs->tableWidget;
    QCOMPARE(table->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(table->item(r, 0)->text(), QString::number(r + 1));
        QCOMPARE(table->item(r, 1)->text(), QStringLiteral("云手机0%1").arg(r + 1));
    }
    // While it is open, a recount refreshes it.
    selectRows(2);
    clips->UpdateSelectPhoneList();
    QVERIFY(waitFor([&] { return table->rowCount() == 2; }, 2000));
    QCOMPARE(clips->pushButton_num->text(), QStringLiteral("设备数量：2"));
    click(clips->clipDevs->pushButton);
    QVERIFY(!clips->clipDevs->isVisible());
}

void TestClips::directPaste()
{
    const QString text = QStringLiteral("hello 世界\nsecond");
    clips->plainTextEdit->setPlainText(text);
    QElapsedTimer shown;
    shown.start();
    click(clips->pushButton_direct);
    QMap<QString, QStringList> expected;
    for (const QString& id : targetIds)
        expected[id] = QStringList{text};
    expectTexts(expected);

    QVERIFY(clips->clipSta->isVisible());
    QCOMPARE(popupStates(), QStringList({"云手机01=成功", "云手机02=成功", "云手机03=成功", "云手机04=成功",
                                         "云手机05=成功"}));
    QCOMPARE(clips->clipSta->tableWidget->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(clips->clipSta->label->text(), QStringLiteral("复制结果   成功：5台   失败：0台   无内容：0台"));
    QCOMPARE(clips->plainTextEdit->toPlainText(), QString());
    const QRect popup = clips->clipSta->geometry();
    const QRect window = clips->geometry();
    QCOMPARE(clips->clipSta->x(), window.x() + window.width() / 2 - popup.width() / 2);
    QCOMPARE(clips->clipSta->y(), window.y() + window.height() / 2 - popup.height() / 2);

    // A second paste within 3 s: the popup still closes 3 s after the first.
    QTest::qWait(1000);
    clips->plainTextEdit->setPlainText(QStringLiteral("again"));
    click(clips->pushButton_direct);
    QVERIFY(waitFor([&] { return !clips->clipSta->isVisible(); }, 5000));
    QVERIFY2(shown.elapsed() > 2500 && shown.elapsed() < 3800, qPrintable(QString::number(shown.elapsed())));
}

void TestClips::onePerPhone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("targets");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("totals");
    QTest::newRow("three lines, five targets") << "a1\nb2\nc3" << 5 << QStringList{"a1", "b2", "c3", "", ""}
                                               << "复制结果   成功：3台   失败：0台   无内容：2台";
    QTest::newRow("an empty line") << "A\n\nB" << 3 << QStringList{"A", "", "B"}
                                   << "复制结果   成功：2台   失败：0台   无内容：1台";
    QTest::newRow("a trailing line feed")
        << "x\ny\n"
        << 3 << QStringList{"x", "y", ""} << "复制结果   成功：2台   失败：0台   无内容：1台";
    QTest::newRow("more lines than targets")
        << "1\n2\n3\n4" << 2 << QStringList{"1", "2"} << "复制结果   成功：2台   失败：0台   无内容：0台";
    QTest::newRow("first line empty")
        << "\n第二" << 2 << QStringList{"", "第二"} << "复制结果   成功：1台   失败：0台   无内容：1台";
}

void TestClips::onePerPhone()
{
    QFETCH(QString, text);
    QFETCH(int, targets);
    QFETCH(QStringList, lines);
    QFETCH(QString, totals);
    selectRows(targets);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    clips->plainTextEdit->setPlainText(text);
    click(clips->pushButton_indirect);

    QMap<QString, QStringList> expected;
    QStringList states;
    QString firstLine;
    for (int i = 0; i < targets; ++i) {
        if (!lines.at(i).isEmpty()) {
            expected[targetIds.at(i)] = QStringList{lines.at(i)};
            if (firstLine.isEmpty())
                firstLine = lines.at(i);
        }
        states.append(
            QStringLiteral("云手机0%1=%2").arg(i + 1).arg(lines.at(i).isEmpty() ? "无内容" : "成功"));
    }
    expectTexts(expected);
    QCOMPARE(popupStates(), states);
    QCOMPARE(clips->clipSta->label->text(), totals);
    QCOMPARE(QGuiApplication::clipboard()->text(), firstLine);
    QCOMPARE(clips->plainTextEdit->toPlainText(), QString());
}

void TestClips::historyEntryWithLineFeeds()
{
    const QString entry = QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\">\nline two");
    ClipMonitor::instance()->clear();
    ClipMonitor::instance()->addClip(QStringLiteral("older"));
    ClipMonitor::instance()->addClip(entry);
    QVERIFY(waitFor([&] { return clips->listWidget->count() == 2; }, 2000));
    QCOMPARE(clips->titleM->title, QStringLiteral("最近复制/剪切的内容(2/16)"));
    auto* row = qobject_cast<ClipItem*>(clips->listWidget->itemWidget(clips->listWidget->item(0)));
    QVERIFY(row);
    QCOMPARE(row->label->text(),
             QStringLiteral("<b>bold</b><img src=\"http://127.0.0.1:1/x.png\"> line two"));
    QCOMPARE(row->label->textFormat(), Qt::PlainText);

    // Nothing selected: the history paste does nothing.
    clips->listWidget->setCurrentItem(nullptr);
    click(clips->pushButton_paste);
    QVERIFY(!clips->clipSta->isVisible());

    clips->plainTextEdit->setPlainText(QStringLiteral("untouched"));
    clips->listWidget->setCurrentRow(0);
    click(clips->pushButton_paste);
    QMap<QString, QStringList> expected;
    for (const QString& id : targetIds)
        expected[id] = QStringList{entry};
    expectTexts(expected);
    QVERIFY(clips->clipSta->isVisible());
    QCOMPARE(clips->plainTextEdit->toPlainText(), QStringLiteral("untouched"));

    // Lock and delete act on the monitor; every update rebuilds the rows.
    auto* older = qobject_cast<ClipItem*>(clips->listWidget->itemWidget(clips->listWidget->item(1)));
    QTest::mouseClick(older->checkBox_2, Qt::LeftButton);
    QVERIFY(waitFor([&] { return ClipMonitor::instance()->getList().value(1).locked; }, 2000));
    QVERIFY(waitFor(
        [&] {
            return clips->listWidget->count() == 2 &&
                   clips->listWidget->item(1)->data(clipLockedRole).toBool();
        },
        2000));
    QCOMPARE(clips->listWidget->currentItem(), nullptr);
    row = qobject_cast<ClipItem*>(clips->listWidget->itemWidget(clips->listWidget->item(0)));
    click(row->pushButton);
    QVERIFY(waitFor([&] { return clips->listWidget->count() == 1; }, 2000));
    QCOMPARE(ClipMonitor::instance()->getList().value(0).text, QStringLiteral("older"));
    clips->plainTextEdit->clear();
}

void TestClips::controlledDeviceWithoutTile()
{
    setOption(QStringLiteral("set.ini"), QStringLiteral("same_key"), false);
    clips->setCOntrolID(QStringLiteral("CP1006"));
    clips->plainTextEdit->setPlainText(QStringLiteral("to the controlled phone"));
    click(clips->pushButton_direct);
    QVERIFY(clips->clipSta->isVisible());
    QCOMPARE(popupStates(), QStringList({"云手机06=失败"}));
    QCOMPARE(clips->clipSta->label->text(), QStringLiteral("复制结果   成功：0台   失败：1台   无内容：0台"));
    QCOMPARE(clips->pushButton_num->text(), QStringLiteral("设备数量：1"));

    // A live controlled phone gets the text even when its row is not selected.
    clips->clipSta->hide();
    clips->setCOntrolID(QStringLiteral("CP1008"));
    clips->plainTextEdit->setPlainText(QStringLiteral("only me"));
    click(clips->pushButton_direct);
    expectTexts({{"CP1008", {"only me"}}});
    QCOMPARE(popupStates(), QStringList({"云手机08=成功"}));
}

void TestClips::noTargets()
{
    selectRows(0);
    ClipMonitor::instance()->addClip(QStringLiteral("entry for nobody"));
    QVERIFY(waitFor([&] { return clips->listWidget->count() >= 1; }, 2000));
    clips->listWidget->setCurrentRow(0);
    clips->plainTextEdit->setPlainText(QStringLiteral("for nobody"));
    for (QPushButton* button :
         {clips->pushButton_paste, clips->pushButton_direct, clips->pushButton_indirect}) {
        click(button);
        QCOMPARE(clips->pushButton_num->text(), QStringLiteral("设备数量：0"));
        QVERIFY(!clips->clipSta->isVisible());
    }
    // Nothing reached the loop, so the editor keeps its text.
    QCOMPARE(clips->plainTextEdit->toPlainText(), QStringLiteral("for nobody"));
    expectTexts({});
    // An unknown controlled device with the option off: no target either.
    setOption(QStringLiteral("set.ini"), QStringLiteral("same_key"), false);
    clips->setCOntrolID(QStringLiteral("CP9999"));
    click(clips->pushButton_direct);
    QCOMPARE(clips->pushButton_num->text(), QStringLiteral("设备数量：0"));
    QVERIFY(!clips->clipSta->isVisible());
    clips->plainTextEdit->clear();
}

void TestClips::widthAndRulesPanel()
{
    const QString ini = QStringLiteral("set_cloud.ini");
    QFile::remove(ini);
    Clips fresh;
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QCOMPARE(fresh.width(), 773);
    QCOMPARE(fresh.titleM->width(), 771);
    QCOMPARE(fresh.btnContract->text(), QStringLiteral("<"));
    QVERIFY(fresh.frame_2->isVisible());
    QCOMPARE(fresh.plainTextEdit->height(), 206);

    fresh.toggleWidth();
    QCOMPARE(fresh.width(), 418);
    QCOMPARE(fresh.titleM->width(), 416);
    QCOMPARE(fresh.btnContract->text(), QStringLiteral(">"));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("clips/minWid").toBool(), true);
    QTest::qWait(100);
    QVERIFY(fresh.grab().save(startDir + QStringLiteral("/clips-narrow.png")));

    click(fresh.btnContract);
    QCOMPARE(fresh.width(), 773);
    QCOMPARE(fresh.btnContract->text(), QStringLiteral("<"));
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("clips/minWid").toBool(), false);

    click(fresh.pushButton_close);
    QVERIFY(!fresh.frame_2->isVisible());
    QCOMPARE(fresh.plainTextEdit->height(), 367);
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value("clips/close").toBool(), true);

    // The next window starts as the settings say.
    setOption(ini, QStringLiteral("clips/minWid"), true);
    Clips next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.width(), 418);
    QCOMPARE(next.titleM->width(), 416);
    // The close button stays inside the narrow bar.
    QVERIFY(!next.titleM->closeButton.area.isEmpty());
    QVERIFY(next.titleM->closeButton.area.right() <= 416);
    QCOMPARE(next.btnContract->text(), QStringLiteral(">"));
    QVERIFY(!next.frame_2->isVisible());
    QCOMPARE(next.plainTextEdit->height(), 367);
    QFile::remove(ini);
}

void TestClips::screenshot()
{
    ClipMonitor::instance()->clear();
    for (const char* text : {"https://example.com/share?id=42", "验证码 738201", "多行内容\n第二行",
                             "<b>看起来像网页</b>", "最近一次复制的文字"})
        ClipMonitor::instance()->addClip(QString::fromUtf8(text));
    ClipMonitor::instance()->setLockState(QStringLiteral("验证码 738201"), true);
    QVERIFY(waitFor([&] { return clips->listWidget->count() == 5; }, 2000));
    clips->plainTextEdit->setPlainText(QStringLiteral("第一台\n第二台\n第三台\n\n第五台\n第六行不发送"));
    clips->UpdateSelectPhoneListSlot();
    QTest::qWait(200);
    const QPixmap before = clips->grab();
    click(clips->pushButton_indirect);
    QVERIFY(clips->clipSta->isVisible());
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0, clips->x(), clips->y(), clips->width(), clips->height());
    QVERIFY(before.save(startDir + QStringLiteral("/clips-window.png")));
    QVERIFY(shot.save(startDir + QStringLiteral("/clips-result.png")));
}

CLOUD_TEST_MAIN_OWN_DISPLAY(TestClips)
#include "tst_clips.moc"
