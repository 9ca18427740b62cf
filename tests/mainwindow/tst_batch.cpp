// The main window's actions over the selected phones against simcloud: the
// confirmations and what "确定" and "取消" send, the failure boxes, the
// exchange summary and its refresh, the renumbering, the number and name
// edit, the size menu, the upload dialog, select-all and check-all with its
// pauses, its cancel and the 50 s hold of the polls. The fixture has 35
// phones; the last six are named "尾机" so that a search shows only the rows
// from list position 29 on. Windows made here are never destroyed: the
// destructor ends the process.
#include "cloud/HttpServer.h"
#include "cloud/transfer/UploadDevs.h"
#include "control/window/NewPhoneDlg.h"
#include "device/DevicePhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/IntOption.h"
#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/dialogs/FixSn.h"
#include "mainwindow/dialogs/OrderEdit.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/ModalWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>
#include <QtTest>

namespace {

using DevicePtr = QSharedPointer<Device::DevicePhone>;

// One message box as it stood before it was answered. A label missing from the box leaves its
// string empty, so a comparison with the expected text fails instead of crashing.
struct BoxSeen {
    QString title;
    QString text;
};

// Every message box that shows: its title and text, answered with one button.
class Boxes {
public:
    // The callback captures this, so a Boxes object must stay where it was built. It reads both
    // labels and appends the record before it clicks, because the click ends the box. The button
    // is found by object name; a box that lacks it, or hides it, is closed, so a modal box does
    // not hold up the test run.
    explicit Boxes(const QString& button)
        : watch([this, button](MyMessageBox* box) {
              BoxSeen seen;
              if (auto* t = box->findChild<QLabel*>(QStringLiteral("TitleContent")))
                  seen.title = t->text();
              if (auto* c = box->findChild<QLabel*>(QStringLiteral("MessageContent")))
                  seen.text = c->text();
              list.append(seen);
              if (auto* b = box->findChild<QPushButton*>(button); b && b->isVisible())
                  b->click();
              else
                  box->close();
          })
    {
    }
    // Stands before watch on purpose: members are built in this order and destroyed in reverse, so
    // the list exists for as long as the callback may append to it.
    QList<BoxSeen> list;

private:
    ModalWatch<MyMessageBox> watch;
};

// Chooses the file as a user types its name: selectFile needs the folder's
// listing, which loads after the dialog shows.
void pickLater(QFileDialog* dialog, const QString& path)
{
    // The dialog is the timer's context object, so the call is dropped if the dialog goes away
    // within the 100 ms. The caller returns at once and the dialog's own event loop runs the rest.
    QTimer::singleShot(100, dialog, [dialog, path] {
        // The folder is set first because only the bare file name is typed, and the dialog
        // resolves it against its current folder.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).fileName());
        // QFileDialog declares accept() protected while QDialog has it public. The cast makes the
        // call compile, and as the function is virtual QFileDialog's version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Encodes a value as it must appear in a form body. Everything but letters, digits and "-._~"
// becomes UTF-8 percent codes, so "新名&字" gives %E6%96%B0%E5%90%8D%26%E5%AD%97 and its "&" cannot
// be taken for a field separator.
QString formValue(const QString& v)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

} // namespace

// QtTest runs the private slots in the order they are declared, and all of them share one window,
// one registry and one simcloud. Numbers, names and check marks changed by a test are still there
// for the next, so a new test must either restore them or be placed with care. Later tests count
// on CP1005 keeping number 5 and CP1006 its name until their turn.
class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void confirmations_data();
    void confirmations();
    void failureBoxes_data();
    void failureBoxes();
    void newDeviceChoices();
    void exchangeOutcomes_data();
    void exchangeOutcomes();
    void exchangeWithoutSelection();
    // Before the renumbering: it counts list positions by the fixture's numbers.
    void checkAllPausesAndCancel();
    void renumbering();
    void numberAndNameEdit();
    void sizeMenu();
    void uploadDialog();
    void installAndStorageOnly();
    void selectAll_data();
    void selectAll();
    void startByNameAndLocalRename();
    void onlyNewestBatchClearsFlags();

private:
    // The lookup's own result is dropped and callers use the pointer without a test, so pass only
    // ids that the fixture holds.
    DevicePtr device(const QString& id) const
    {
        DevicePtr d;
        registry->getDeviceById(id, d);
        return d;
    }
    // Sets the state of every row, not just the named ones: rows absent from ids are deselected,
    // and an empty list clears the selection.
    void select(const QStringList& ids) const
    {
        for (const DevicePtr& d : registry->getDeviceList(FilterAll))
            d->getListItem()->pSetSelected(ids.contains(d->getId()));
    }
    // What simcloud has recorded for one path since the last clearRequests, in order of arrival.
    // The tests read the "body" string of each entry.
    QJsonArray requests(const QString& path) const { return sim->requests(path); }
    // Builds the exact body of a list action, such as
    // token=...&devicesID[]=CP1002&devicesID[]=CP1004. The brackets stay unencoded, and since
    // bodies are compared as whole strings the ids must be given in the order the window sends
    // them.
    QString idsBody(const QString& key, const QStringList& ids) const
    {
        QString body = QStringLiteral("token=") + formValue(sessionToken.get());
        for (const QString& id : ids)
            body += QStringLiteral("&") + key + QStringLiteral("[]=") + formValue(id);
        return body;
    }
    // Sets simcloud's answer for one action on one phone; other phones keep the default answer.
    // init() deletes scripted replies, so they reach neither the next test nor the next data row.
    void script(const QString& action, const QString& id, const QJsonObject& reply) const
    {
        sim->post(QStringLiteral("/sim/scripted"),
                  QJsonDocument(QJsonObject{{"action", action}, {"device", id}, {"reply", reply}}));
    }
    // Searches the whole tree below the window by type and object name. The result is null when
    // either does not match, and callers use it unchecked, so a renamed widget shows up as a crash
    // here.
    template <typename T = QWidget> T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<SimCloud> sim;
    // Is the current directory for the whole run, which is why the relative "set_cloud.ini" in the
    // tests and the starting folder of the file dialogs lie in it.
    QTemporaryDir workDir;
    // The directory the test was started from, noted before the change to workDir, so the
    // screenshots outlive the temporary folder.
    QString shotDir;
    MainWindow* window = nullptr;
    Device::DeviceManager* registry = nullptr;
};

// The order matters: working directory, environment, simcloud and session token are all in place
// before the main window is made, so its first requests already go out with the token and its
// files land in the temporary folder.
void TestBatch::initTestCase()
{
    QVERIFY(workDir.isValid());
    shotDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    qputenv("XDG_DATA_HOME", QDir(workDir.path()).filePath(QStringLiteral(".data")).toUtf8());
    QFile fixture(QStringLiteral(SIMCLOUD_FIXTURES "/default.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(fixture.readAll()).object();
    QJsonArray devices = root.value("devices").toArray();
    // The fixture's last phone serves as the pattern. Copies keep all its fields except the seven
    // set in the loop, which have to differ from phone to phone.
    const QJsonObject model = devices.last().toObject();
    // Adds 27 phones, numbers 9 to 35, which with the fixture's own 8 make the 35 awaited below.
    // The number is not padded: 9 gives id "CP109" and name "云手机9", 10 gives "CP1010", so none of
    // the added names matches a search for "云手机0".
    for (int order = 9; order <= 35; ++order) {
        QJsonObject d = model;
        const QString n = QString::number(order);
        d["id"] = "CP10" + n;
        d["name"] = order >= 30 ? QStringLiteral("尾机") + n : QStringLiteral("云手机") + n;
        d["order"] = order;
        d["serverToken"] = "srv-10" + n + "-batch";
        d["instanceCode"] = "inst-10" + n;
        d["sessionId"] = "sess-10" + n + "-batch";
        devices.append(d);
    }
    root["devices"] = devices;
    QFile many(QDir(workDir.path()).filePath(QStringLiteral("many.json")));
    QVERIFY(many.open(QIODevice::WriteOnly));
    many.write(QJsonDocument(root).toJson());
    // Closing flushes the text to disk; simcloud is handed the file by name right after and must
    // find it whole.
    many.close();
    sim = std::make_unique<SimCloud>(many.fileName());
    QVERIFY(sim->start());
    // Points the storage upload at simcloud too, so that installAndStorageOnly can find it among
    // the recorded requests.
    qputenv("STORAGE_UPLOAD_URL", (sim->baseUrl() + QStringLiteral("/storage/upload")).toUtf8());
    oppositeExeName.set(QString());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    window = new MainWindow;
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    registry = Device::DeviceManager::instance();
    QVERIFY(registry);
    // A full list does not yet mean the refresh is over, so both are awaited. Otherwise the first
    // test could start while replies were still changing the rows.
    QTRY_VERIFY_WITH_TIMEOUT(registry->getDeviceList(FilterAll).size() == 35, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->refreshPending(), 30000);
}

// Runs before every test and every data row. The request log is emptied last, so counts start from
// zero after the other resets. Check marks, names, numbers, the search text and the option globals
// are not reset here; a test that changes them has to see to it itself.
void TestBatch::init()
{
    sim->del(QStringLiteral("/sim/scripted"));
    select({});
    sim->clearRequests();
}

void TestBatch::confirmations_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("argument"); // "-" for none
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key"); // the list field; "" for one "devices" field

    // Listed in list order, because the expected body is built from these ids in just this
    // sequence.
    const QStringList two = {"CP1002", "CP1004"};
    const QString exchangeMany = QStringLiteral(
        "您正在对<span style=\"color:red;\">2</span>台手机进行更换，我们将为您随机更换<br>rir，"
        "云手机内数据将自动清空，是否确定更换？<br>注意：更换操作不可逆，确定后数据将被清空无法找回");
    const QString exchangeOne = QStringLiteral("您正在对一台手机进行更换，我们将为您随机更换一\r\n"
                                               "台云手机，云手机内数据将自动清空，是否确定更换？\r\n"
                                               "注意：更换操作不可逆，确定后数据将被清空无法找回");
    QTest::newRow("reboot") << "rebootPhone"
                            << "-" << two << "重启手机"
                            << "您正在对2台手机进行重启，是否重启手机"
                            << "/api/pulvane/DeviceRestart"
                            << "devicesID";
    QTest::newRow("factory reset")
        << "resetPhone"
        << "-" << two << "恢复出厂设置"
        << "您正在对2台手机进行恢复出厂设置，是否恢复出厂？\n此操作会导致手机内容清空，恢复时间2-3分钟"
        << "/api/pulvane/DeviceRest"
        << "devicesID";
    // The empty argument is passed on as an empty string and means the whole selection, unlike
    // "-", which calls the slot with no argument. An empty key marks the action as sending one
    // request per phone, here two.
    QTest::newRow("exchange several")
        << "exchangePhone"
        << "" << two << "更换设备" << exchangeMany << "/api/user/TransferCloudPhone"
        << "";
    // With an id the same slot asks about a single phone in different words. The phone is selected
    // as well, since an id alone does nothing, as exchangeWithoutSelection shows.
    QTest::newRow("exchange one") << "exchangePhone"
                                  << "CP1004" << QStringList{"CP1004"} << "更换设备" << exchangeOne
                                  << "/api/user/TransferCloudPhone"
                                  << "";
}

void TestBatch::confirmations()
{
    QFETCH(QString, slot);
    QFETCH(QString, argument);
    QFETCH(QStringList, ids);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, key);
    // Calls the slot by name through the meta-object, as the slots need not be public. The number
    // of arguments must fit a declared signature, or the call returns false and the check fails.
    const auto run = [&] {
        if (argument == QLatin1String("-"))
            QVERIFY(QMetaObject::invokeMethod(window, slot.toLatin1().constData()));
        else
            QVERIFY(QMetaObject::invokeMethod(window, slot.toLatin1().constData(), Q_ARG(QString, argument)));
    };
    select(ids);
    {
        // The block ends this watch before the second run, whose box is to be answered with OK.
        Boxes cancel(QStringLiteral("pButtonCancel"));
        run();
        QCOMPARE(cancel.list.size(), 1);
        QCOMPARE(cancel.list[0].title, title);
        QCOMPARE(cancel.list[0].text, text);
    }
    // That nothing is sent cannot be polled for, so a request sent by mistake gets half a second
    // to reach simcloud before the count.
    QTest::qWait(500);
    QCOMPARE(requests(path).size(), 0);

    Boxes ok(QStringLiteral("pButtonOk"));
    run();
    // value(0) yields an empty record if no box came up, so the comparison fails cleanly where [0]
    // would index past the end.
    QCOMPARE(ok.list.value(0).title, title);
    // The list actions send all ids at once, the exchange one request per phone.
    QTRY_COMPARE(requests(path).size(), key.isEmpty() ? ids.size() : 1);
    // Taken once the expected count is reached. For the exchange, request i must belong to ids[i],
    // so the check also pins the order in which the phones are sent.
    const QJsonArray sent = requests(path);
    for (int i = 0; i < ids.size() && key.isEmpty(); ++i)
        QCOMPARE(sent[i].toObject().value("body").toString(),
                 "token=" + formValue(sessionToken.get()) + "&devices=" + ids[i]);
    if (!key.isEmpty())
        QCOMPARE(sent[0].toObject().value("body").toString(), idsBody(key, ids));
    // The exchange ends with its summary or message (the service's "转移成功" is no exchange).
    if (slot == QLatin1String("exchangePhone") && argument.isEmpty())
        QTRY_COMPARE(ok.list.size(), 2);
}

// Both rows expect the same boxes, though the refusal reaches the window from different threads,
// as the row names say.
void TestBatch::failureBoxes_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("action");
    QTest::newRow("reboot, on the GUI thread") << "rebootPhone"
                                               << "DeviceRestart";
    QTest::newRow("factory reset, from the pool") << "resetPhone"
                                                  << "DeviceRest";
}

void TestBatch::failureBoxes()
{
    QFETCH(QString, slot);
    QFETCH(QString, action);
    // The reply carries two texts: "操作失败" as its message and "设备维护中" inside data. The test expects
    // the second, so the more precise reason has to win over the general one.
    script(action, QStringLiteral("CP1003"),
           QJsonObject{{"message", "操作失败"}, {"data", QJsonObject{{"msg", "设备维护中"}}}});
    select({"CP1001", "CP1003"});
    Boxes ok(QStringLiteral("pButtonOk"));
    QVERIFY(QMetaObject::invokeMethod(window, slot.toLatin1().constData()));
    // The first box is the confirmation, the second the refusal. Only CP1003 is scripted to fail,
    // so one refusal among two phones is enough to bring the box up.
    QTRY_COMPARE(ok.list.size(), 2);
    QCOMPARE(ok.list[1].title, QStringLiteral("提示"));
    QCOMPARE(ok.list[1].text, QStringLiteral("设备维护中"));
}

void TestBatch::newDeviceChoices()
{
    select({"CP1005", "CP1006"});
    QString title;
    QString text;
    {
        // Title and text are copied out while the dialog is open and compared after it has closed.
        // Closing it makes no choice, so no request may follow.
        ModalWatch<NewPhoneDlg> closer([&](NewPhoneDlg* dlg) {
            title = dlg->windowTitle();
            text = dlg->contentLabel()->text();
            dlg->close();
        });
        QVERIFY(QMetaObject::invokeMethod(window, "newPhone"));
    }
    QCOMPARE(title, QStringLiteral("一键新机"));
    QCOMPARE(text,
             QStringLiteral(
                 "<div style=\"line-height:1.5;\">您正在对2台手机进行一键新机<br/>"
                 "是否确定随机更换云手机品牌型号？<br/>更换期间云手机需要重启并无法操作，时间2-3分钟</div>"));
    QTest::qWait(300);
    QCOMPARE(requests("/api/pulvane/DeviceNew").size(), 0);

    // The random button stands for the confirmation: one request carries both phones.
    ModalWatch<NewPhoneDlg> random([](NewPhoneDlg* dlg) { dlg->randButton()->click(); });
    QVERIFY(QMetaObject::invokeMethod(window, "newPhone"));
    QTRY_COMPARE(requests("/api/pulvane/DeviceNew").size(), 1);
    QCOMPARE(requests("/api/pulvane/DeviceNew")[0].toObject().value("body").toString(),
             idsBody("devicesID", {"CP1005", "CP1006"}));
}

// A refresh is expected as soon as at least one phone was really exchanged. With three selected
// and two answered "更换成功" the summary reads 2 and 1; with none it reads 0 and 3 and the list is
// left alone.
void TestBatch::exchangeOutcomes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("exchanged"); // answered "更换成功"; the rest "转移成功"
    QTest::addColumn<QString>("shown");         // "" for no box after the confirmation
    QTest::addColumn<bool>("refresh");
    const QStringList three = {"CP1001", "CP1002", "CP1003"};
    QTest::newRow("two of three") << "" << three << QStringList{"CP1001", "CP1003"} << "更换成功2台，失败1台"
                                  << true;
    QTest::newRow("none of three") << "" << three << QStringList{} << "更换成功0台，失败3台" << false;
    QTest::newRow("one, exchanged") << "CP1002" << QStringList{"CP1002"} << QStringList{"CP1002"}
                                    << "更换成功" << true;
    QTest::newRow("one, service says moved")
        << "CP1002" << QStringList{"CP1002"} << QStringList{} << "" << false;
}

void TestBatch::exchangeOutcomes()
{
    QFETCH(QString, id);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, exchanged);
    QFETCH(QString, shown);
    QFETCH(bool, refresh);
    for (const QString& e : exchanged)
        script("TransferCloudPhone", e, QJsonObject{{"message", "成功"}, {"data", "更换成功"}});
    select(selected);
    auto* server = window->findChild<HttpServer*>();
    QVERIFY(server);
    // updateReq is the sign that the window asked for a new list. The spy must exist before the
    // slot is called, or an early signal would be missed.
    QSignalSpy refreshes(server, &HttpServer::updateReq);
    Boxes ok(QStringLiteral("pButtonOk"));
    QVERIFY(QMetaObject::invokeMethod(window, "exchangePhone", Q_ARG(QString, id)));
    QTRY_COMPARE(requests("/api/user/TransferCloudPhone").size(), id.isEmpty() ? selected.size() : 1);
    // No box is expected after the confirmation, so the test waits a fixed 800 ms and then
    // requires that the confirmation is still the only one.
    if (shown.isEmpty()) {
        QTest::qWait(800);
        QCOMPARE(ok.list.size(), 1);
    } else {
        QTRY_COMPARE(ok.list.size(), 2);
        QCOMPARE(ok.list[1].title, QStringLiteral("提示"));
        QCOMPARE(ok.list[1].text, shown);
    }
    QCOMPARE(refreshes.size(), refresh ? 1 : 0);
    // Lets the refresh finish, so the next row does not start while the list is being replaced.
    if (refresh)
        QTRY_VERIFY_WITH_TIMEOUT(!window->refreshPending(), 30000);
}

// init() has cleared the selection. Neither an id nor an empty argument brings up even the
// confirmation, so the selection is tested before the user is asked anything.
void TestBatch::exchangeWithoutSelection()
{
    Boxes ok(QStringLiteral("pButtonOk"));
    QVERIFY(QMetaObject::invokeMethod(window, "exchangePhone", Q_ARG(QString, QStringLiteral("CP1001"))));
    QVERIFY(QMetaObject::invokeMethod(window, "exchangePhone", Q_ARG(QString, QString())));
    QTest::qWait(500);
    QCOMPARE(ok.list.size(), 0);
    QCOMPARE(requests("/api/user/TransferCloudPhone").size(), 0);
}

void TestBatch::renumbering()
{
    const QString path = QStringLiteral("/api/user/changeDevicesName");
    // Given out of order on purpose. Numbers are dealt in list order, so a start of 20 gives
    // CP1003 20, CP1007 21 and CP1008 22.
    select({"CP1008", "CP1003", "CP1007"});
    // A refused reply still renumbers the phone, but is logged.
    script("changeDevicesName", "CP1007", QJsonObject{{"message", "设备维护中"}});
    QString offered;
    QString titleShown;
    // The dialog offers 3, the number of the first selected phone in the list. The new start is
    // typed key by key, so it passes the field's own input checks.
    ModalWatch<FixSn> accept([&](FixSn* dialog) {
        offered = dialog->lineEdit_start->text();
        titleShown = dialog->title->title;
        dialog->lineEdit_start->clear();
        QTest::keyClicks(dialog->lineEdit_start, QStringLiteral("20"));
        dialog->pushButton->click();
    });
    // Must be set up before the call. It hides the expected warning and also fails the test if the
    // warning never comes; 21 is the number CP1007 receives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CP1007.*21.*设备维护中")));
    QVERIFY(QMetaObject::invokeMethod(window, "fixSn"));
    QCOMPARE(offered, QStringLiteral("3"));
    QCOMPARE(titleShown, QStringLiteral("批量修改序号-当前选中设备数量3"));
    // Read without waiting: the slot has to have sent all three requests by the time it returns.
    const QJsonArray sent = requests(path);
    QCOMPARE(sent.size(), 3);
    const QStringList order = {"CP1003", "CP1007", "CP1008"};
    for (int i = 0; i < 3; ++i) {
        const QString name = device(order[i])->getName();
        QCOMPARE(sent[i].toObject().value("body").toString(),
                 "token=" + formValue(sessionToken.get()) + "&devicesID=" + order[i] +
                     "&name=" + formValue(name) + "&ordinalNumber=" + QString::number(20 + i));
        QCOMPARE(device(order[i])->getOrder(), 20 + i);
    }

    // An empty start, or a cancelled dialog, renumbers nothing.
    sim->clearRequests();
    ModalWatch<FixSn> empty([](FixSn* dialog) {
        dialog->lineEdit_start->clear();
        dialog->pushButton->click();
    });
    QVERIFY(QMetaObject::invokeMethod(window, "fixSn"));
    ModalWatch<FixSn> reject([](FixSn* dialog) { dialog->reject(); });
    QVERIFY(QMetaObject::invokeMethod(window, "fixSn"));
    QCOMPARE(requests(path).size(), 0);
    // Still the 20 from the first run, so neither the empty start nor the cancel touched it.
    QCOMPARE(device("CP1003")->getOrder(), 20);
}

void TestBatch::numberAndNameEdit()
{
    const QString path = QStringLiteral("/api/user/changeDevicesName");
    QString shownOrder;
    QString typed;
    {
        ModalWatch<OrderEdit> edit([&](OrderEdit* dialog) {
            shownOrder = dialog->lineEdit_order->text();
            dialog->lineEdit_order->clear();
            // Sent as key strokes because setText would bypass a validator. Letters, dash and dot
            // are refused one by one, which leaves "123".
            QTest::keyClicks(dialog->lineEdit_order, QStringLiteral("1a2-b.3"));
            typed = dialog->lineEdit_order->text();
            dialog->lineEdit_name->setText(QStringLiteral("新名&字"));
            dialog->btn_ok->click();
        });
        QVERIFY(QMetaObject::invokeMethod(window,
                                          [this] { window->editOrderAndName(QStringLiteral("CP1005")); }));
    }
    QCOMPARE(shownOrder, QStringLiteral("5"));
    QCOMPARE(typed, QStringLiteral("123"));
    QCOMPARE(requests(path).size(), 1);
    QCOMPARE(requests(path)[0].toObject().value("body").toString(),
             "token=" + formValue(sessionToken.get()) + "&devicesID=CP1005&name=" + formValue("新名&字") +
                 "&ordinalNumber=123");
    QCOMPARE(device("CP1005")->getOrder(), 123);
    QCOMPARE(device("CP1005")->getName(), QStringLiteral("新名&字"));

    // An empty number sends nothing and changes nothing.
    sim->clearRequests();
    {
        // The name is changed too, to show that an empty number discards the whole edit and not
        // just the number.
        ModalWatch<OrderEdit> edit([](OrderEdit* dialog) {
            dialog->lineEdit_order->clear();
            dialog->lineEdit_name->setText(QStringLiteral("别名"));
            dialog->btn_ok->click();
        });
        window->editOrderAndName(QStringLiteral("CP1005"));
    }
    QCOMPARE(requests(path).size(), 0);
    QCOMPARE(device("CP1005")->getName(), QStringLiteral("新名&字"));

    // A refusal shows its message and changes nothing locally.
    script("changeDevicesName", "CP1005", QJsonObject{{"message", "名称不合法"}});
    // Collects the refusal's box, which is a message box and so separate from the edit dialog. The
    // phone must keep 123, not the refused 9.
    Boxes ok(QStringLiteral("pButtonOk"));
    {
        ModalWatch<OrderEdit> edit([](OrderEdit* dialog) {
            dialog->lineEdit_order->setText(QStringLiteral("9"));
            dialog->btn_ok->click();
        });
        window->editOrderAndName(QStringLiteral("CP1005"));
    }
    QCOMPARE(ok.list.size(), 1);
    QCOMPARE(ok.list[0].text, QStringLiteral("名称不合法"));
    QCOMPARE(device("CP1005")->getOrder(), 123);
}

void TestBatch::sizeMenu()
{
    QStringList entries;
    // Runs while the menu is open. Index 2 is "大图" with the value 140, and Return triggers the
    // active entry, so 140 must end up in hs_min_cloud.
    ModalWatch<QMenu> choose([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            entries << a->text() + "=" + a->data().toString();
        menu->grab().save(QDir(shotDir).filePath(QStringLiteral("size-menu.png")));
        menu->setActiveAction(menu->actions().at(2));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    hs_min_cloud.set(0);
    // Scrolled to the end first, so that the jump back to the top after the choice can be seen.
    // The later check is skipped when the panel has no visible scroll bar.
    QScrollBar* bar = child<PhonePanel>("graphicsView_table")->verticalScrollBar();
    bar->setValue(bar->maximum());
    child<QPushButton>("pushButton_size")->click();
    QCOMPARE(entries, (QStringList{"小图=0", "中图=59", "大图=140", "超大图=349"}));
    QCOMPARE(hs_min_cloud.get(), 140);
    if (bar->isVisible())
        QCOMPARE(bar->value(), bar->minimum());
    hs_min_cloud.set(0);
}

void TestBatch::uploadDialog()
{
    // Without a remembered folder the dialog has to open in the working directory; a value left in
    // the file would hide that.
    QSettings(QStringLiteral("set_cloud.ini"), QSettings::IniFormat).remove("lastPath");
    QDir(workDir.path()).mkpath(QStringLiteral("files"));
    const QString folder = QDir(workDir.path()).filePath(QStringLiteral("files"));
    QFile file(QDir(folder).filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    // The transfer dialog is looked for among the top-level widgets. The cast on the null return
    // gives both returns of the lambda the same type, QWidget*.
    auto* transfer = qobject_cast<UploadDevs*>([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<UploadDevs*>(w))
                return w;
        return static_cast<QWidget*>(nullptr);
    }());
    QVERIFY(transfer);

    QStringList labels;
    QString startDir;
    {
        ModalWatch<QFileDialog> pick([&](QFileDialog* dialog) {
            labels << dialog->labelText(QFileDialog::Accept) << dialog->labelText(QFileDialog::Reject)
                   << dialog->labelText(QFileDialog::LookIn) << dialog->labelText(QFileDialog::FileName)
                   << dialog->labelText(QFileDialog::FileType);
            startDir = dialog->directory().absolutePath();
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            dialog->grab().save(QDir(shotDir).filePath(QStringLiteral("upload-dialog.png")));
            // Only schedules the choice, since the callback must return before the dialog can load
            // its folder and be accepted.
            pickLater(dialog, QDir(folder).filePath(QStringLiteral("a.txt")));
        });
        select({"CP1001"});
        QVERIFY(QMetaObject::invokeMethod(window, "uploadFilesSlot"));
    }
    QCOMPARE(labels, (QStringList{"  打开  ", "  取消  ", "  文件位置  ", "  文件名  ", "  文件类型  "}));
    QCOMPARE(startDir, QDir(workDir.path()).absolutePath());
    QSettings ini(QStringLiteral("set_cloud.ini"), QSettings::IniFormat);
    // The folder is remembered, without the file name.
    QCOMPARE(ini.value("lastPath").toString(), folder);
    QTRY_VERIFY(transfer->isVisible());
    QCOMPARE(transfer->currentFiles(), QStringList{QDir(folder).filePath("a.txt")});
    transfer->hide();

    // The next dialog starts there; a cancel leaves the folder as it was.
    {
        // Moves to another folder before cancelling, so a program that stored the folder on every
        // close would be caught.
        ModalWatch<QFileDialog> cancel([&](QFileDialog* dialog) {
            startDir = dialog->directory().absolutePath();
            dialog->setDirectory(workDir.path());
            dialog->reject();
        });
        window->uploadFiles(QString(), window);
    }
    QCOMPARE(startDir, folder);
    // Rereads the file, so the comparison sees what is stored now and not what this object loaded
    // earlier.
    ini.sync();
    QCOMPARE(ini.value("lastPath").toString(), folder);

    // While a service page covers the grid, the button only closes it.
    QMetaObject::invokeMethod(window, "showShop");
    auto* view = window->findChild<QWebEngineView*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(view && view->isVisible());
    {
        // Expects to see no dialog. The callback still rejects one, so a failure ends in the count
        // check and not in a hanging modal loop.
        ModalWatch<QFileDialog> none([](QFileDialog* dialog) { dialog->reject(); });
        QVERIFY(QMetaObject::invokeMethod(window, "uploadFilesSlot"));
        QCOMPARE(none.seen(), 0);
    }
    QVERIFY(!view->isVisible());
}

void TestBatch::installAndStorageOnly()
{
    QDir(workDir.path()).mkpath(QStringLiteral("files"));
    const QString folder = QDir(workDir.path()).filePath(QStringLiteral("files"));
    QFile file(QDir(folder).filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    // Set to a folder other than the working one, or the start folder checked below would prove
    // nothing.
    QSettings(QStringLiteral("set_cloud.ini"), QSettings::IniFormat).setValue("lastPath", folder);
    auto* transfer = window->findChild<UploadDevs*>();
    if (!transfer)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<UploadDevs*>(w))
                transfer = t;
    QVERIFY(transfer);
    transfer->hide();

    // Installing starts in the working folder, whatever the last upload chose.
    QString startDir;
    {
        ModalWatch<QFileDialog> pick([&](QFileDialog* dialog) {
            startDir = dialog->directory().absolutePath();
            pickLater(dialog, QDir(folder).filePath(QStringLiteral("a.txt")));
        });
        QVERIFY(QMetaObject::invokeMethod(window, "installAPK", Q_ARG(QString, QStringLiteral("CP1002"))));
    }
    QCOMPARE(startDir, QDir(workDir.path()).absolutePath());
    QTRY_VERIFY(transfer->isVisible());
    QCOMPARE(transfer->currentFiles(), QStringList{QDir(folder).filePath("a.txt")});
    transfer->hide();

    // "sp" only stores the file: no transfer dialog, a storage token is asked for.
    sim->clearRequests();
    // Answers whatever message boxes the upload raises, so none blocks the test. Their number is
    // left open; the loop at the end only requires that none reports "失败".
    Boxes any(QStringLiteral("pButtonOk"));
    {
        ModalWatch<QFileDialog> pick(
            [&](QFileDialog* dialog) { pickLater(dialog, QDir(folder).filePath(QStringLiteral("a.txt"))); });
        window->uploadFiles(QStringLiteral("sp"), window);
    }
    // The token request and the upload are awaited in turn, and the transfer dialog must still be
    // hidden after both.
    QTRY_VERIFY(!requests("/api/upload/v2/GetUploadToken").isEmpty());
    QTRY_VERIFY(!requests("/storage/upload").isEmpty());
    QVERIFY(!transfer->isVisible());
    QTest::qWait(500);
    for (const BoxSeen& b : any.list)
        QVERIFY2(!b.text.contains(QStringLiteral("失败")), qPrintable(b.text));
}

void TestBatch::selectAll_data()
{
    QTest::addColumn<int>("allType");
    QTest::newRow("all devices") << 0;
    QTest::newRow("cast devices only") << 1;
}

void TestBatch::selectAll()
{
    QFETCH(int, allType);
    // 0 lets the box select every visible row, 1 only those that are checked as well. CP1002 is
    // the one checked on purpose, so with 1 it is the only selection expected.
    cBox_AllType.set(allType);
    DevicePtr cast = device("CP1002");
    cast->getListItem()->pSetChecked(true);
    window->findChild<PListView*>(QStringLiteral("graphicsView_list"))
        ->setSearchText(QStringLiteral("云手机0"));
    auto* box = child<QCheckBox>("checkBox_all");
    box->click();
    QVERIFY(box->isChecked());
    for (const DevicePtr& d : registry->getDeviceList(FilterAll)) {
        // Judged by the phone's present name, so phones renamed by an earlier test count as
        // hidden.
        const bool visible = d->getName().startsWith(QStringLiteral("云手机0"));
        const bool expect = visible && (allType == 0 || d->getId() == QLatin1String("CP1002"));
        QVERIFY2(d->getListItem()->isPSelected() == expect, qPrintable(d->getId()));
    }
    box->click();
    QVERIFY(!box->isChecked());
    // The second click clears the whole list, in both modes.
    for (const DevicePtr& d : registry->getDeviceList(FilterAll))
        QVERIFY2(!d->getListItem()->isPSelected(), qPrintable(d->getId()));
    window->findChild<PListView*>(QStringLiteral("graphicsView_list"))->setSearchText(QString());
    cast->getListItem()->pSetChecked(false);
    cBox_AllType.set(0);
}

void TestBatch::startByNameAndLocalRename()
{
    QStringList messages;
    QString title;
    // Makes a watch that handles both kinds of box: one with a visible input line is the prompt
    // and gets the text, any other is a message and is noted. The caller holds the watch, so it
    // ends with the surrounding block.
    const auto answer = [&](const QString& input) {
        return std::make_unique<ModalWatch<MyMessageBox>>([&messages, &title, input](MyMessageBox* box) {
            auto* line = box->findChild<QLineEdit*>(QStringLiteral("inputContent"));
            if (line && line->isVisible()) {
                title = box->findChild<QLabel*>(QStringLiteral("TitleContent"))->text();
                line->setText(input);
            } else {
                messages << box->findChild<QLabel*>(QStringLiteral("MessageContent"))->text();
            }
            box->findChild<QPushButton*>(QStringLiteral("pButtonOk"))->click();
        });
    };
    {
        // A name of blanks alone counts as no name: the prompt closes and no message follows, not
        // even "没有找到手机!".
        auto watch = answer(QStringLiteral("   "));
        QVERIFY(QMetaObject::invokeMethod(window, "startScrByName"));
        QTest::qWait(300);
    }
    QCOMPARE(title, QStringLiteral("启动指定手机"));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join("|")));
    {
        auto watch = answer(QStringLiteral("无此机"));
        QVERIFY(QMetaObject::invokeMethod(window, "startScrByName"));
        QTRY_COMPARE(messages, QStringList{"没有找到手机!"});
    }
    messages.clear();
    {
        // The blanks around the name are cut off before the search, so this finds 云手机02, which is
        // CP1002, and checks its row.
        auto watch = answer(QStringLiteral(" 云手机02 "));
        QVERIFY(QMetaObject::invokeMethod(window, "startScrByName"));
        QTRY_COMPARE(messages, QStringList{"启动手机成功!"});
    }
    QVERIFY(device("CP1002")->getListItem()->isChecked());
    device("CP1002")->getListItem()->pSetChecked(false);

    // Reached only through the meta-object: checks or unchecks the selected rows.
    select({"CP1002", "CP1004"});
    // Without an argument the slot checks the selected rows and with false it unchecks them; a row
    // outside the selection stays as it was.
    QVERIFY(QMetaObject::invokeMethod(window, "startScr"));
    QVERIFY(device("CP1002")->getListItem()->isChecked());
    QVERIFY(device("CP1004")->getListItem()->isChecked());
    QVERIFY(!device("CP1001")->getListItem()->isChecked());
    QVERIFY(QMetaObject::invokeMethod(window, "startScr", Q_ARG(bool, false)));
    QVERIFY(!device("CP1002")->getListItem()->isChecked());
    QVERIFY(!device("CP1004")->getListItem()->isChecked());

    // The local rename sends nothing to the service.
    sim->clearRequests();
    QStringList shown;
    {
        ModalWatch<QInputDialog> rename([&](QInputDialog* dialog) {
            shown << dialog->windowTitle() << dialog->labelText() << dialog->textValue()
                  << dialog->okButtonText() << dialog->cancelButtonText();
            dialog->setTextValue(QStringLiteral("本地名"));
            dialog->accept();
        });
        window->editDeviceName(QStringLiteral("CP1006"));
    }
    QCOMPARE(shown, (QStringList{"修改设备名称", "请输入新名称：", "云手机06", " 确认 ", " 取消 "}));
    QCOMPARE(device("CP1006")->getName(), QStringLiteral("本地名"));
    QCOMPARE(requests("/api/user/changeDevicesName").size(), 0);
}

void TestBatch::checkAllPausesAndCancel()
{
    auto* list = window->findChild<PListView*>(QStringLiteral("graphicsView_list"));
    list->setSearchText(QStringLiteral("尾机"));
    // List position and phone number differ by one here: 尾机30 is position 29, 尾机35 is position 34.
    // This holds while the numbers are still those of the fixture.
    const QList<DevicePtr> all = registry->getDeviceList(FilterAll);
    QCOMPARE(all[29]->getId(), QStringLiteral("CP1030"));
    auto* box = child<QCheckBox>("checkBox");
    QElapsedTimer clock;
    clock.start();
    box->click();
    QVERIFY(box->isChecked());
    // Position 29 is the first visible row; a pause of 3 s follows it.
    QTRY_VERIFY(all[29]->getListItem()->isChecked());
    // Half of the 3 s pause, late enough to show that the batch is really waiting and early enough
    // that the next row is still unchecked.
    QTest::qWait(1500);
    QVERIFY(!all[30]->getListItem()->isChecked());
    // The rows hidden by the search must have been passed over, not checked.
    for (int i = 0; i < 29; ++i)
        QVERIFY(!all[i]->getListItem()->isChecked());
    QVERIFY(ScanThread::instance()->allStarting());

    // "取消投屏" stops the running batch and unchecks the selected rows.
    select({"CP1030"});
    QVERIFY(QMetaObject::invokeMethod(window, [this] { window->uncheckSelectedRows(); }));
    QTRY_VERIFY(!all[29]->getListItem()->isChecked());
    // Longer than the pause, so a batch that had survived the cancel would have checked position
    // 30 by now.
    QTest::qWait(3500);
    for (int i = 30; i < 35; ++i)
        QVERIFY2(!all[i]->getListItem()->isChecked(), qPrintable(all[i]->getId()));

    // Unchecking pauses nowhere.
    box->setChecked(true);
    for (int i = 30; i < 33; ++i)
        all[i]->getListItem()->pSetChecked(true);
    clock.restart();
    box->click();
    QVERIFY(!box->isChecked());
    // Three checked rows must all be cleared within 1.5 s, less than a single pause of a checking
    // batch.
    QTRY_VERIFY_WITH_TIMEOUT(!all[32]->getListItem()->isChecked(), 1500);
    QVERIFY(clock.elapsed() < 1500);
    list->setSearchText(QString());
    // Neither the cancel nor the unchecking lifts the hold on the polls; it runs out by its own
    // timer.
    QVERIFY(ScanThread::instance()->allStarting());
}

void TestBatch::onlyNewestBatchClearsFlags()
{
    // A batch that checks nothing ends at once; the flags stay for 50 s after the newest.
    auto* list = window->findChild<PListView*>(QStringLiteral("graphicsView_list"));
    // A name no phone has leaves every row hidden, so both batches have nothing to do and only
    // their timers are tested.
    list->setSearchText(QStringLiteral("没有这个名字"));
    auto* box = child<QCheckBox>("checkBox");
    box->setChecked(true);
    // Timeline in seconds: first batch at 0, second at 20, check at 55. The first timer fires at
    // 50 and must change nothing; the second is due at 70, inside the final wait, which lasts
    // until 75.
    box->click();
    QTest::qWait(20000);
    box->click();
    QVERIFY(ScanThread::instance()->allStarting());
    QTest::qWait(35000);
    // The first batch's timer has fired; the second keeps the flags.
    QVERIFY(ScanThread::instance()->allStarting());
    QTRY_VERIFY_WITH_TIMEOUT(!ScanThread::instance()->allStarting(), 20000);
    list->setSearchText(QString());
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// a Q_OBJECT class declared in a .cpp file needs its meta-object code in the same unit.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
