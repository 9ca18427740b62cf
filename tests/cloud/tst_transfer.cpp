// The file transfer dialog against simcloud, on the real registry filled by
// the poll: bytes stored and received match by hash, the requests come in
// order with polls a second apart, a table of task statuses and failures
// gives the boxes, logs, tile and work states, continue / interrupt / close
// and a new start, the state after an interrupt of every phone, shares that
// never run ahead of the work, an oversized storage answer, the destructor
// under a hanging task, awkward names, and what the dialog shows (read back
// from rendered images, screenshots).
#include "cloud/transfer/PMiniItem.h"
#include "cloud/transfer/TransferRequests.h"
#include "cloud/transfer/UploadDevs.h"
#include "cloud/transfer/UploadDevsForm.h"
#include "cloud/transfer/UploadKey.h"
#include "device/DevicePhone.h"
#include "device/poll/MakeDevPhone.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/CloudApi.h"
#include "foundation/SessionGlobals.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/MyProcessBar.h"
#include "foundation/widgets/TitleBar.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/DeviceRoad.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

using Device::DeviceManager;

namespace {

const QString tokenPath = QStringLiteral("/api/upload/v2/GetUploadToken");
// simcloud's own storage address. initTestCase puts it into STORAGE_UPLOAD_URL, so the uploads
// stay on the local server.
const QString storagePath = QStringLiteral("/storage/upload");
const QString pushPath = QStringLiteral("/api/upload/v2/UploadToMobile");
const QString taskPath = QStringLiteral("/api/upload/GetTaskInfo");

// Guards logLines and progressLines. Qt calls a message handler on the thread that logs, and the
// transfer jobs log from threads other than the GUI's.
QMutex logMutex;
QStringList logLines;
// The shares drawn ("Device: ID Total progress: N"), each with its time.
QList<QPair<qint64, QString>> progressLines;

// The time is taken under the same lock as the append, so the entries of progressLines stand in
// the order of their times. progressNeverRunsAhead compares them with the times of simcloud's
// requests.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&logMutex);
    logLines.append(text);
    if (text.startsWith(QLatin1String("Device:")))
        progressLines.append({QDateTime::currentMSecsSinceEpoch(), text});
}

QString logText()
{
    QMutexLocker lock(&logMutex);
    return logLines.join(QLatin1Char('\n'));
}

// The process's peak resident size in KiB, and its reset to the present size.
qint64 peakResidentKb()
{
    // Linux only. When the line is missing, the capture is empty and the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

bool resetPeakResident()
{
    // Writing 5 to clear_refs makes Linux set the peak back to the present size. Without it, an
    // earlier test's higher peak would hide the growth that storageAnswerIsBounded measures, so a
    // failure is reported to the caller.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The digest is in lower-case hex, the form in which simcloud reports its own. The file is fed to
// the hash as a device, so it is not loaded whole.
QString sha256Of(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Collects the text of every message box that appears, and closes it.
class BoxWatcher : public QObject {
public:
    // A message box may run an event loop of its own and hold up the code that opened it. The
    // timer goes on firing in that loop, so the box is noted and closed, and the opener continues.
    BoxWatcher()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<MyMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("tstSeen").toBool())
                    continue;
                // Marks the box as counted, because it can still be visible at the next tick.
                box->setProperty("tstSeen", true);
                QStringList parts;
                for (QLabel* label : box->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        parts << label->text();
                texts << parts.join(QLatin1Char('|'));
                // The close waits for the next pass of the event loop, after this walk over the
                // windows. With the box as context, nothing happens if it is deleted before then.
                QTimer::singleShot(0, box, &QWidget::close);
            }
        });
        timer.start(30);
    }
    // One entry per box, its label texts joined by "|". init empties the list, so a test sees just
    // its own boxes.
    QStringList texts;
    QTimer timer;
};

} // namespace

// All tests share one window, the 22 devices that the poll put into the registry, and one
// simcloud; each makes its own UploadDevs. The numbers of the work state are 0 ready, 1 working, 2
// interrupting, 3 interrupted, 4 finished with failures and 5 finished. A device or tile has 0
// waiting, 1 working, 2 done and 3 failed or interrupted.
class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void uploadKeyShape();
    void severalFilesToSeveralPhones();
    void statusTable_data();
    void statusTable();
    void continueResumesWithoutNewToken();
    void interruptWhilePolling();
    void interruptOfManyPhonesEndsInterrupted();
    void progressNeverRunsAhead();
    void closeThenNewStart();
    void destructorStopsAtOnce();
    void awkwardNames();
    void progressRedrawThrottle();
    void onlyUploadReportsEach();
    void sizeLimitIsInclusive();
    void storageAnswerIsBounded_data();
    void storageAnswerIsBounded();
    void layoutLabelsAndColours();
    void buttonsPerStateAndHeights();
    void screenshotsOfARunWithAFailedPhone();

private:
    // Makes a file of random bytes in the temporary folder, so files differ in hash even at equal
    // size, and returns its path.
    QString makeFile(const QString& relPath, int size);
    // Selects exactly these phones and clears the others, since the selection outlives a test in
    // the shared registry.
    void select(const QStringList& ids);
    // Queues the statuses of one task of this phone; a second call serves its second file. The
    // last step repeats, so a script of just 6 never ends. A task without a script runs 5, 6, 7.
    void script(const QString& device, const QJsonArray& steps) const;
    QJsonArray objects() const { return sim.get(QStringLiteral("/sim/transfer/objects")).array(); }
    QJsonArray received(const QString& id) const
    {
        return sim.get(QStringLiteral("/sim/transfer/received?device=") + id).array();
    }
    // Runs until the state is seen once; a test that needs it to last checks again later.
    bool waitState(UploadDevs& dlg, int state, int ms = 30000)
    {
        return waitFor([&] { return dlg.getWorkState() == state; }, ms);
    }
    // grab paints the dialog into an image by itself, so other windows can't cover it.
    QImage render(UploadDevs& dlg) { return dlg.grab().toImage(); }
    void save(UploadDevs& dlg, const QString& name)
    {
        // Under the test's own working folder, not the temporary one.
        const QString folder = startDir + QStringLiteral("/screenshots/");
        QDir().mkpath(folder);
        QVERIFY(render(dlg).save(folder + name));
    }

    // Noted before the change to the temporary folder; cleanupTestCase returns there, and the
    // screenshots are kept under it.
    QString startDir;
    QTemporaryDir dir;
    SimCloud sim;
    QThread deviceThread;
    std::unique_ptr<QWidget> window;
    PListView* list = nullptr;
    PhonePanel* panel = nullptr;
    // Created in initTestCase after the registry is filled and used by every test through its
    // texts.
    std::unique_ptr<BoxWatcher> boxes;
};

// The steps depend on each other: simcloud must run before its address is put into the
// environment, the extra devices must exist before the poll counts them, and the window and
// registry must be joined before the poll delivers devices to them.
void TestTransfer::initTestCase()
{
    startDir = QDir::currentPath();
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    QVERIFY(sim.start());
    // Set before any dialog exists, so that every upload of the run goes to simcloud.
    qputenv("STORAGE_UPLOAD_URL", (sim.baseUrl() + storagePath).toUtf8());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    // Enough devices for two rows of tiles; one with a three-digit order.
    for (int i = 0; i < 14; ++i) {
        // Gives orders 9 to 21 for the first thirteen devices and 100 for the last, so the ids run
        // from CX9 to CX21, plus CX100.
        const int order = i == 13 ? 100 : 9 + i;
        QJsonObject d{{"id", QStringLiteral("CX%1").arg(order)},
                      {"name", QStringLiteral("附加%1").arg(order)},
                      {"type", 3},
                      {"group", ""},
                      {"order", order},
                      {"status", 0},
                      {"expiry", 1893542400},
                      {"tier", 1}};
        QVERIFY(sim.post(QStringLiteral("/sim/devices"), QJsonDocument(d)).object().value("ok").toBool());
    }

    window = makeRoadWindow(list, panel, {900, 600});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    DeviceManager* registry = joinDeviceRoad(list, panel, deviceThread);
    QVERIFY(registry);
    ScanThread* poll = ScanThread::instance();
    poll->startOnce();
    // 14 devices added above and 8 that simcloud brings along. Tests that rely on all phones check
    // for the same 22.
    QVERIFY(waitFor([&] { return registry->getDeviceList(FilterAll).size() == 22; }, 20000));
    boxes = std::make_unique<BoxWatcher>();
    qInstallMessageHandler(captureLog);
}

// Whatever can still use the window is stopped first: the poll, then the jobs in the global pool.
// Only then is the window deleted, and after it the shared control pool and the device thread are
// brought to an end.
void TestTransfer::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    sharedControlPool()->waitForDone();
    deviceThread.quit();
    deviceThread.wait();
    QDir::setCurrent(startDir);
}

// Removes canned replies, scripts, tasks and stored files of the previous test or row and sets the
// size limit back to 1024 MB, so a row may change any of them without tidying up.
void TestTransfer::init()
{
    sim.clearCanned();
    sim.clearRequests();
    sim.post(QStringLiteral("/sim/transfer/reset"), QJsonDocument(QJsonObject{}));
    sim.post(QStringLiteral("/sim/transfer/config"), QJsonDocument(QJsonObject{{"sizeLimit", 1024}}));
    boxes->texts.clear();
    // Taken only after the requests to simcloud. A message logged by this thread while it holds
    // the lock would wait for itself in captureLog.
    QMutexLocker lock(&logMutex);
    logLines.clear();
    progressLines.clear();
}

QString TestTransfer::makeFile(const QString& relPath, int size)
{
    const QString path = dir.filePath(relPath);
    // Creates the folders in the relative path, which lets two files with the same name lie in
    // different ones.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Left uninitialised because the loop below sets each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    file.write(bytes);
    return path;
}

void TestTransfer::select(const QStringList& ids)
{
    // Goes over all devices, so an empty list clears the selection.
    for (const auto& device : DeviceManager::instance()->getDeviceList(FilterAll))
        device->getListItem()->pSetSelected(ids.contains(device->getId()));
}

void TestTransfer::script(const QString& device, const QJsonArray& steps) const
{
    sim.post(QStringLiteral("/sim/transfer/script"),
             QJsonDocument(QJsonObject{{"device", device}, {"steps", steps}}));
}

// A key is the name up to its first dot, 30 digits, then the rest with that dot:
// "report.final.pdf" becomes "report", the digits and ".final.pdf". A name without a dot still
// gets one after the digits.
void TestTransfer::uploadKeyShape()
{
    QSet<QString> taken;
    const QRegularExpression shape(QStringLiteral("^report\\d{30}\\.final\\.pdf$"));
    QVERIFY(shape.match(uploadKey(QStringLiteral("/x/report.final.pdf"), &taken)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^README\\d{30}\\.$"))
                .match(uploadKey(QStringLiteral("/x/README"), &taken))
                .hasMatch());
    // No folder, no separator, no control character survives; the length is bounded.
    const QString odd = uploadKey(QStringLiteral("/x/a\\b\x01"
                                                 "c.t\\xt"),
                                  &taken);
    QVERIFY(QRegularExpression(QStringLiteral("^a_b_c\\d{30}\\.t_xt$")).match(odd).hasMatch());
    // A name of 500 characters is cut, so that the key stays below 140 with digits and suffix.
    QVERIFY(uploadKey(QStringLiteral("/x/") + QString(500, QLatin1Char('n')) + QStringLiteral(".bin"), &taken)
                .size() < 140);
    // A thousand same-named files of one run all get their own key.
    QSet<QString> run;
    // uploadKey records each key in the set it is given. A size of 1001 after 1001 calls means
    // that no two were equal.
    for (int i = 0; i < 1001; ++i)
        uploadKey(QStringLiteral("/x/same.apk"), &run);
    QCOMPARE(run.size(), 1001);
}

// Runs three files to three phones from the click to the finish, then compares the result with
// what simcloud stored, delivered and logged.
void TestTransfer::severalFilesToSeveralPhones()
{
    // Sizes from 10 bytes to a little over 3 MiB; the odd 7 bytes keep the large file off a round
    // block size.
    const QStringList files{makeFile("multi/a.bin", 3 * 1024 * 1024 + 7), makeFile("multi/b.txt", 10),
                            makeFile("multi/c.apk", 70000)};
    const QStringList ids{"CP1001", "CP1002", "CP1003"};
    select(ids);
    UploadDevs dlg(nullptr);
    // Without a device id, setType takes the selected phones, so select has to come first.
    dlg.setType(0, files);
    QCOMPARE(dlg.tileMap().size(), 3);
    QVERIFY(dlg.form()->lb_title->text().contains(QStringLiteral("台设备传输3个文件")));
    dlg.show();
    dlg.form()->pushButton->click();
    // The state changes within the click itself, before any reply has arrived.
    QCOMPARE(dlg.getWorkState(), 1);
    // Status 6 reports half of a file: the tile and the bar move.
    QVERIFY(waitFor([&] { return dlg.tileMap().value("CP1001")->progress > 0; }, 15000));
    QCOMPARE(dlg.tileMap().value("CP1001")->state, 1);
    QVERIFY(waitState(dlg, 5, 60000));
    QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("完成传输"));
    for (const QString& id : ids) {
        QCOMPARE(dlg.tileMap().value(id)->state, 2);
        QCOMPARE(dlg.tileMap().value(id)->progress, 100);
    }
    QCOMPARE(dlg.form()->progressBar->value(), 100);

    // Stored bytes and received files match the local files.
    const QMap<QString, QString> keys = dlg.currentUploadKeys();
    // Maps each local path to the key under which it was stored. The phones receive the files
    // under these keys, not under their local names.
    QCOMPARE(keys.size(), 3);
    QMap<QString, QString> stored;
    for (const auto& o : objects())
        stored[o.toObject()["key"].toString()] = o.toObject()["sha256"].toString();
    for (const QString& path : files)
        QCOMPARE(stored.value(keys.value(path)), sha256Of(path));
    for (const QString& id : ids) {
        const QJsonArray got = received(id);
        QCOMPARE(got.size(), 3);
        // Index f fits both lists because a phone gets its files one after the other, in the order
        // given to setType.
        for (int f = 0; f < 3; ++f) {
            QCOMPARE(got[f].toObject()["name"].toString(), keys.value(files[f]));
            QCOMPARE(got[f].toObject()["sha256"].toString(), sha256Of(files[f]));
        }
    }

    // Order: every token and upload before the first push; per task polls 1000 ms apart.
    const QJsonArray all = sim.requests();
    QStringList paths;
    for (const auto& r : all)
        paths << r.toObject()["path"].toString();
    const int firstPush = paths.indexOf(pushPath);
    // Each file is fetched a token for and uploaded once, not once per phone. The pushes are per
    // file and phone: 3 * 3 = 9.
    QCOMPARE(paths.mid(0, firstPush).filter(tokenPath).size(), 3);
    QCOMPARE(paths.mid(0, firstPush).filter(storagePath).size(), 3);
    QCOMPARE(paths.mid(firstPush).filter(tokenPath).size(), 0);
    QCOMPARE(paths.filter(pushPath).size(), 9);
    QMap<QString, qint64> lastTime; // task -> time of its push or last poll
    QMap<QString, QString> taskOf;
    for (const auto& t : sim.get(QStringLiteral("/sim/transfer/tasks")).array())
        taskOf[t.toObject()["id"].toString()] = t.toObject()["device"].toString();
    QCOMPARE(taskOf.size(), 9);
    for (const auto& r : all) {
        const QJsonObject o = r.toObject();
        if (o["path"].toString() != taskPath)
            continue;
        // simcloud lists the query parameters under their literal names, so the brackets belong to
        // the key.
        const QString task = o["params"].toObject()["taskID[]"].toArray().at(0).toString();
        const qint64 time = static_cast<qint64>(o["time"].toDouble());
        // A task's first poll has nothing to be compared with and just sets its time. The limit of
        // 990 leaves 10 ms of slack for the timers.
        if (lastTime.contains(task))
            QVERIFY2(time - lastTime[task] >= 990, qPrintable(task));
        lastTime[task] = time;
    }
}

// A deviceState of -1 marks rows that end before any push, where the tile must stay at 0. The done
// text has one digit per file: "100" means that the first of three was delivered. An empty box
// means that no box may appear; an empty log is not checked.
void TestTransfer::statusTable_data()
{
    QTest::addColumn<QJsonArray>("steps"); // one script per file
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("cannedPath");
    QTest::addColumn<int>("cannedStatus");
    QTest::addColumn<QByteArray>("cannedBody");
    QTest::addColumn<int>("sizeLimit"); // -1: no "size_limit" in the reply
    QTest::addColumn<int>("deviceState");
    QTest::addColumn<int>("workState");
    QTest::addColumn<QString>("done"); // per file
    QTest::addColumn<int>("pushes");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("log");

    // No script is sent, for rows that never reach a poll or take simcloud's default course.
    const QJsonArray none;
    QTest::newRow("5 6 7") << QJsonArray{QJsonArray{5, 6, 7}} << 1 << "" << 0 << QByteArray() << 1024 << 2
                           << 5 << "1" << 1 << ""
                           << "state: 7";
    // A first answer of 0 ends the task as delivered, without any status before it. The same holds
    // for 42 in the next row: of the final numbers tried here, 8 alone is a failure.
    QTest::newRow("0 first counts done")
        << QJsonArray{QJsonArray{0}} << 1 << "" << 0 << QByteArray() << 1024 << 2 << 5 << "1" << 1 << ""
        << "state: 0";
    QTest::newRow("42 counts done") << QJsonArray{QJsonArray{42}} << 1 << "" << 0 << QByteArray() << 1024 << 2
                                    << 5 << "1" << 1 << ""
                                    << "state: 42";
    QTest::newRow("8 fails") << QJsonArray{QJsonArray{8}} << 1 << "" << 0 << QByteArray() << 1024 << 3 << 4
                             << "0" << 1 << ""
                             << "请求上传到手机失败";
    // The script holds no 5, yet "state: 5" is logged: a poll without a usable status is taken as
    // 5, still under way, and the next one decides.
    QTest::newRow("missing status is a failed poll") << QJsonArray{QJsonArray{"missing", 7}} << 1 << "" << 0
                                                     << QByteArray() << 1024 << 2 << 5 << "1" << 1 << ""
                                                     << "state: 5";
    QTest::newRow("first poll refused") << QJsonArray{QJsonArray{"fail", 6, 7}} << 1 << "" << 0
                                        << QByteArray() << 1024 << 2 << 5 << "1" << 1 << ""
                                        << "state: 5";
    // An answer that is not JSON doesn't fail the file by itself; it is logged, and the 8 that
    // follows does.
    QTest::newRow("not JSON then 8") << QJsonArray{QJsonArray{"garbage", 8}} << 1 << "" << 0 << QByteArray()
                                     << 1024 << 3 << 4 << "0" << 1 << ""
                                     << "解析 JSON 失败";
    // No answer ever carries a usable status, so only the overall limit of 3.5 s, set in
    // statusTable, ends the task. It then counts as failed.
    QTest::newRow("never final: overall limit")
        << QJsonArray{QJsonArray{"text"}} << 1 << "" << 0 << QByteArray() << 1024 << 3 << 4 << "0" << 1 << ""
        << "任务状态查询超时";
    // A failure ends the phone's run: the third file is not pushed, which gives two pushes and the
    // flags "100".
    QTest::newRow("second of three fails") << QJsonArray{QJsonArray{7}, QJsonArray{8}, QJsonArray{7}} << 3
                                           << "" << 0 << QByteArray() << 1024 << 3 << 4 << "100" << 2 << ""
                                           << "";
    // Only an empty message is success for this service. The word 成功 ("success") as message is
    // still a refusal and is shown to the user as the reason.
    QTest::newRow("token: 成功 is no success")
        << none << 1 << tokenPath << 200 << QByteArray(R"({"message":"成功","data":"x"})") << 1024 << -1 << 4
        << "" << 0 << "请求上传失败：成功"
        << "api_GetUploadToken error:";
    // The -1 becomes a JSON null in simcloud's setting, which makes it leave out the member. A
    // missing limit allows 0 MB, so even this small file is refused.
    QTest::newRow("no size_limit") << none << 1 << "" << 0 << QByteArray() << -1 << -1 << 4 << "" << 0
                                   << "云盘流量额度不足，请选择0M内的文件上传"
                                   << "";
    // Was converted before its range was checked; refused, it allows nothing.
    QTest::newRow("size_limit past any integer")
        << none << 1 << tokenPath << 200 << QByteArray(R"({"message":"","data":"tok","size_limit":1e300})")
        << 1024 << -1 << 4 << "" << 0 << "云盘流量额度不足，请选择0M内的文件上传"
        << "GetUploadToken: refused a size_limit out of range: 1.0000000000000001e+300";
    // The only file is not stored, so nothing is pushed and the phone's tile stays untouched,
    // while the run itself ends in state 4.
    QTest::newRow("storage refuses") << none << 1 << storagePath << 500
                                     << QByteArray(R"({"error":"disk full"})") << 1024 << -1 << 4 << "" << 0
                                     << "请求上传失败：HTTP 500 disk full"
                                     << "uploadFile error:";
    // The storage refuses the first file and takes the second. The run goes on to the phones,
    // where pushing the file that is not stored fails and stops this phone before the second: one
    // push, flags "00".
    QTest::newRow("unstored file: push refused")
        << QJsonArray{QJsonArray{7}} << 2 << storagePath << 500 << QByteArray(R"({"error":"busy"})") << 1024
        << 3 << 4 << "00" << 1 << "上传到手机失败：文件不存在"
        << "请求上传到手机失败";
    // The upload went well, so the phone did start; the refused push makes it 3 rather than
    // leaving it at 0.
    QTest::newRow("push refused") << none << 1 << pushPath << 200 << QByteArray(R"({"message":"设备离线"})")
                                  << 1024 << 3 << 4 << "0" << 1 << "上传到手机失败：设备离线"
                                  << "请求上传到手机失败";
}

// Plays one row on a single phone, from the scripts and canned reply to the end state, then
// compares the job's records, the tile, the pushes, the boxes and the log.
void TestTransfer::statusTable()
{
    QFETCH(QJsonArray, steps);
    QFETCH(int, files);
    QFETCH(QString, cannedPath);
    QFETCH(int, cannedStatus);
    QFETCH(QByteArray, cannedBody);
    QFETCH(int, sizeLimit);
    QFETCH(int, deviceState);
    QFETCH(int, workState);
    QFETCH(QString, done);
    QFETCH(int, pushes);
    QFETCH(QString, box);
    QFETCH(QString, log);

    const QString id = QStringLiteral("CP1004");
    // One call per file: the scripts are used up in the order in which the files are pushed.
    for (const auto& s : steps)
        script(id, s.toArray());
    // With two files only the first meets the canned reply.
    if (!cannedPath.isEmpty())
        sim.setCanned(cannedPath, cannedStatus, cannedBody, 0, files == 2 ? 1 : -1);
    sim.post(QStringLiteral("/sim/transfer/config"),
             QJsonDocument(QJsonObject{{"sizeLimit", sizeLimit < 0 ? QJsonValue() : QJsonValue(sizeLimit)}}));
    QStringList paths;
    for (int f = 0; f < files; ++f)
        paths << makeFile(QStringLiteral("table/f%1.bin").arg(f), 100 + f);

    UploadDevs dlg(nullptr);
    // At most 2 s of further polling after an interrupt and 3.5 s per task overall, so that the
    // row without a final status ends soon.
    dlg.setPollLimits(2000, 3500);
    // An id given here takes the place of the selection in the list.
    dlg.setType(0, paths, id);
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, workState, 20000));
    // Reports that arrive after the state was reached must not change it.
    QTest::qWait(100);
    QCOMPARE(dlg.getWorkState(), workState);
    // The record belongs to the job, the tile to the GUI; both must have come to the same state.
    if (deviceState > 0) {
        QCOMPARE(dlg.recordsSnapshot().value(id).state, deviceState);
        QCOMPARE(dlg.tileMap().value(id)->state, deviceState);
        QString flags;
        for (bool d : dlg.recordsSnapshot().value(id).fileDone)
            flags += d ? '1' : '0';
        QCOMPARE(flags, done);
    } else {
        QCOMPARE(dlg.tileMap().value(id)->state, 0);
    }
    QCOMPARE(sim.requests(pushPath).size(), pushes);
    // When no box is expected, the list is checked once, after the pause above. An expected one
    // gets up to 5 s, because the watcher looks only every 30 ms.
    if (box.isEmpty())
        QVERIFY2(boxes->texts.isEmpty(), qPrintable(boxes->texts.join(';')));
    else
        QVERIFY2(waitFor([&] { return boxes->texts.join(';').contains(box); }, 5000),
                 qPrintable(boxes->texts.join(';')));
    if (!log.isEmpty())
        QVERIFY2(logText().contains(log), qPrintable(logText()));
    const QString w = QStringLiteral("传输");
    if (workState == 4) {
        QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("全部重传"));
        QCOMPARE(dlg.form()->btn_continue->text(), QStringLiteral("继续") + w);
    }
}

// The first run delivers a and fails at b, so c is not tried. Continuing takes up at b with the
// copies already in storage: no new token is fetched and a is not sent again.
void TestTransfer::continueResumesWithoutNewToken()
{
    const QString id = QStringLiteral("CP1005");
    script(id, QJsonArray{7});
    // Used up by the first attempt at b. The second attempt and c have no script left and succeed.
    script(id, QJsonArray{8});
    const QStringList paths{makeFile("cont/a.bin", 10), makeFile("cont/b.bin", 20),
                            makeFile("cont/c.bin", 30)};
    UploadDevs dlg(nullptr);
    dlg.setType(0, paths, id);
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 4));
    QVERIFY(!dlg.form()->btn_continue->isHidden());
    const int tokens = sim.requests(tokenPath).size();
    QCOMPARE(tokens, 3);
    dlg.form()->btn_continue->click();
    QVERIFY(waitState(dlg, 5));
    QCOMPARE(sim.requests(tokenPath).size(), tokens);
    QStringList pushed;
    for (const auto& r : sim.requests(pushPath))
        pushed << r.toObject()["params"].toObject()["fileName"].toArray().at(0).toString();
    const QMap<QString, QString> keys = dlg.currentUploadKeys();
    // a once, b twice (failed, then resumed), c once.
    QCOMPARE(pushed, (QStringList{keys[paths[0]], keys[paths[1]], keys[paths[1]], keys[paths[2]]}));
    QCOMPARE(received(id).size(), 3);
}

// The phone stays at status 6, so only the interrupt can end its task; the overall limit of 600 s
// is far away.
void TestTransfer::interruptWhilePolling()
{
    const QString id = QStringLiteral("CP1006");
    script(id, QJsonArray{6});
    const QStringList paths{makeFile("intr/a.bin", 10), makeFile("intr/b.bin", 10)};
    UploadDevs dlg(nullptr);
    dlg.setPollLimits(1500, 600000);
    dlg.setType(0, paths, id);
    dlg.form()->pushButton->click();
    QVERIFY(waitFor([&] { return sim.requests(taskPath).size() >= 1; }, 10000));
    // While a transfer runs, the same button interrupts it. It is then disabled until the job has
    // ended, which rules out a second click.
    dlg.form()->pushButton->click();
    QCOMPARE(dlg.getWorkState(), 2);
    QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("正在中断传输..."));
    QVERIFY(!dlg.form()->pushButton->isEnabled());
    // The job may go on polling for its 1.5 s of grace, so the state doesn't change to 3 at once.
    QVERIFY(waitState(dlg, 3, 6000));
    QCOMPARE(dlg.recordsSnapshot().value(id).state, 3);
    QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("全部重传"));
    QCOMPARE(dlg.form()->btn_continue->text(), QStringLiteral("继续传输"));
    // The second file was not pushed after the interrupt.
    QCOMPARE(sim.requests(pushPath).size(), 1);
    // The job has ended: no further polls.
    const int polls = sim.requests(taskPath).size();
    // Longer than the one second between two polls, so a job still alive would show itself.
    QTest::qWait(1500);
    QCOMPARE(sim.requests(taskPath).size(), polls);
}

void TestTransfer::interruptOfManyPhonesEndsInterrupted()
{
    // Every phone of the fixture polls when the interrupt comes, so that the
    // jobs end together and their reports queue up behind the last one.
    QStringList all;
    for (const auto& device : DeviceManager::instance()->getDeviceList(FilterAll))
        all << device->getId();
    QCOMPARE(all.size(), 22);
    for (const QString& id : all)
        script(id, QJsonArray{5});
    select(all);
    UploadDevs dlg(nullptr);
    dlg.setPollLimits(300, 600000);
    const QStringList files{makeFile("many/a.bin", 10), makeFile("many/b.bin", 10)};
    dlg.setType(0, files);
    QCOMPARE(dlg.tileMap().size(), 22);
    dlg.form()->pushButton->click();
    // One task per phone shows that each of the 22 jobs has had its first push accepted before the
    // interrupt.
    QVERIFY(
        waitFor([&] { return sim.get(QStringLiteral("/sim/transfer/tasks")).array().size() == 22; }, 30000));
    dlg.form()->pushButton->click();
    QCOMPARE(dlg.getWorkState(), 2);

    // The GUI thread is busy (as on a loaded machine) until every job has
    // ended, so that all their end reports wait in its queue at once.
    const auto allEnded = [&] {
        // Reads the jobs' own records, which change without the GUI's event loop. The tiles would
        // not do here, as they are still waiting for the queued reports.
        const QMap<QString, DeviceUploadState> records = dlg.recordsSnapshot();
        return records.size() == 22 && std::none_of(records.cbegin(), records.cend(),
                                                    [](const DeviceUploadState& r) { return r.state == 1; });
    };
    QElapsedTimer busy;
    busy.start();
    // Sleeps without running the event loop; a waitFor here might deliver the reports one by one
    // and spoil the case.
    while (!allEnded() && busy.elapsed() < 20000)
        QThread::msleep(10);
    QVERIFY(allEnded());
    // Every report drawn: the state is the interrupted one, and stays so.
    QVERIFY(waitFor(
        [&] {
            const auto tiles = dlg.tileMap();
            return std::all_of(tiles.cbegin(), tiles.cend(), [](const auto& t) { return t->state == 3; });
        },
        5000));
    // Handles what is left in the queue. A late report must not turn 3, interrupted, into 4,
    // finished with failures.
    QCoreApplication::processEvents();
    QCOMPARE(dlg.getWorkState(), 3);
    QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("全部重传"));
    QCOMPARE(dlg.form()->btn_continue->text(), QStringLiteral("继续传输"));
    // State 3 is not idle: a new transfer is refused.
    QVERIFY(!dlg.isIdle());
    // Files and tiles of the interrupted run must stay, since continuing still needs them.
    dlg.setType(0, {makeFile("many/c.bin", 10)}, QStringLiteral("CP1001"));
    QCOMPARE(dlg.currentFiles(), files);
    QCOMPARE(dlg.tileMap().size(), 22);
    select({});
}

// Compares each share drawn, per phone and on the bar, with the work simcloud had been asked about
// by that moment. The shares may lag behind but must not run ahead, fall back or miss 100 at the
// end.
void TestTransfer::progressNeverRunsAhead()
{
    const QStringList ids{"CX11", "CX12"};
    select(ids);
    const QStringList files{makeFile("ahead/a.bin", 10), makeFile("ahead/b.bin", 20),
                            makeFile("ahead/c.bin", 30)};
    UploadDevs dlg(nullptr);
    dlg.setType(0, files);
    QList<QPair<qint64, int>> bar;
    // Noted with its time, so that each value of the bar can be held against the requests made up
    // to then.
    connect(dlg.form()->progressBar, &QProgressBar::valueChanged, this, [&](int value) {
        bar.append({QDateTime::currentMSecsSinceEpoch(), value});
    });
    // Whenever a task answers 7 the GUI thread is held back until the job has
    // asked for its next file, so that the file's 100 of 100 is drawn only
    // after the job has moved on, as on a busy machine.
    int sevens = 0;
    // Looks at the log every 5 ms while the run lasts and holds up the GUI thread when a new
    // "state: 7" has appeared.
    QTimer hold;
    connect(&hold, &QTimer::timeout, this, [&] {
        int seen = 0;
        {
            QMutexLocker lock(&logMutex);
            seen = logLines.filter(QRegularExpression(QStringLiteral("^state: 7$"))).size();
        }
        if (seen == sevens)
            return;
        sevens = seen;
        // At the start each of the two phones has one push, and each finished file leads to the
        // next: after the first 7, 2 + 1 = 3 pushes are awaited. The last file of a phone has no
        // successor, hence the cap of 2 * 3 = 6.
        const int pushes = std::min<int>(ids.size() + sevens, ids.size() * files.size());
        QElapsedTimer busy;
        busy.start();
        // The 3 s limit keeps the test from hanging when the expected push does not come, as when
        // one phone is finished well before the other.
        while (sim.requests(pushPath).size() < pushes && busy.elapsed() < 3000)
            QThread::msleep(5);
    });
    hold.start(5);
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 5, 60000));
    hold.stop();
    // The last job's line can follow the end of the run.
    QTRY_COMPARE(
        [&] {
            QMutexLocker lock(&logMutex);
            return logLines.filter(QRegularExpression(QStringLiteral("^state: 7$"))).size();
        }(),
        6);

    // The work done at a moment, from what simcloud had been asked by then:
    // per task (script 5, 6, 7) its second query gives 50, its third 100.
    QMap<QString, QString> deviceOf;
    for (const auto& t : sim.get(QStringLiteral("/sim/transfer/tasks")).array())
        deviceOf[t.toObject()["id"].toString()] = t.toObject()["device"].toString();
    const QJsonArray polls = sim.requests(taskPath);
    // An upper limit for a phone's share: the queries up to the given time are counted per task
    // and the points divided by the number of files. One finished task and one asked twice give
    // (100 + 50) / 3 = 50. A request is logged before its answer can be drawn, so an honest share
    // can't exceed this.
    const auto workDone = [&](const QString& device, qint64 when) {
        QMap<QString, int> queries;
        for (const auto& r : polls) {
            const QJsonObject o = r.toObject();
            const QString task = o["params"].toObject()["taskID[]"].toArray().at(0).toString();
            if (deviceOf.value(task) == device && static_cast<qint64>(o["time"].toDouble()) <= when)
                ++queries[task];
        }
        double sum = 0;
        for (int q : queries)
            sum += q >= 3 ? 100 : q == 2 ? 50 : 0;
        return sum / files.size();
    };

    // Copied under the lock, so that the loop and its requests don't hold up threads that log.
    QList<QPair<qint64, QString>> shown;
    {
        QMutexLocker lock(&logMutex);
        shown = progressLines;
    }
    QMap<QString, double> last;
    QStringList trail;
    const QRegularExpression line(QStringLiteral("^Device: (\\S+) Total progress: ([\\d.]+)$"));
    for (const auto& [when, text] : shown) {
        const QRegularExpressionMatch m = line.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        const QString device = m.captured(1);
        const double share = m.captured(2).toDouble();
        trail << device + QLatin1Char(':') + m.captured(2);
        // The first share of a phone is compared with 0, the default of value().
        QVERIFY2(share >= last.value(device), qPrintable(trail.join(' ')));
        // The 0.01 allows for the rounding of the printed number.
        QVERIFY2(share <= workDone(device, when) + 0.01, qPrintable(trail.join(' ')));
        last[device] = share;
    }
    for (const QString& id : ids) {
        QCOMPARE(last.value(id), 100.0);
        QCOMPARE(dlg.tileMap().value(id)->progress, 100);
    }
    QStringList values;
    for (const auto& [when, value] : bar)
        values << QString::number(value);
    int previous = 0;
    // The bar shows the mean of both phones, so its limit is half the sum of theirs.
    for (const auto& [when, value] : bar) {
        QVERIFY2(value >= previous, qPrintable(values.join(' ')));
        QVERIFY2(value <= (workDone(ids[0], when) + workDone(ids[1], when)) / 2 + 0.01,
                 qPrintable(values.join(' ')));
        previous = value;
    }
    QCOMPARE(dlg.form()->progressBar->value(), 100);
    select({});
}

// Closing gives up the run while its job is still alive in the background. The job's late reports
// must not touch the run that is started next in the same dialog.
void TestTransfer::closeThenNewStart()
{
    script(QStringLiteral("CP1007"), QJsonArray{6});
    const QStringList paths{makeFile("close/a.bin", 10)};
    UploadDevs dlg(nullptr);
    dlg.setPollLimits(1500, 600000);
    dlg.setType(0, paths, QStringLiteral("CP1007"));
    dlg.show();
    dlg.form()->pushButton->click();
    QVERIFY(waitFor([&] { return sim.requests(taskPath).size() >= 1; }, 10000));
    dlg.close();
    // Set at once by close, without waiting for the job; 4 also counts as idle, so the setType
    // that follows is accepted.
    QCOMPARE(dlg.getWorkState(), 4);
    // A new transfer while the old job still polls.
    dlg.setType(0, paths, QStringLiteral("CP1008"));
    QCOMPARE(dlg.getWorkState(), 0);
    QCOMPARE(dlg.tileMap().keys(), QStringList{"CP1008"});
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 5));
    // 1.5 s of grace plus a second for one last poll.
    QTest::qWait(2500); // the old job's grace is over
    QCOMPARE(dlg.getWorkState(), 5);
    QCOMPARE(dlg.tileMap().value("CP1008")->state, 2);
    // The old phone stayed at status 6, so its file was never delivered.
    QCOMPARE(received("CP1007").size(), 0);
    QCOMPARE(received("CP1008").size(), 1);
    // The old job stopped polling.
    const int polls = sim.requests(taskPath).size();
    QTest::qWait(1200);
    QCOMPARE(sim.requests(taskPath).size(), polls);
}

// setPollLimits is not called, so the default limits apply and both tasks would go on at status 6.
// Deleting the dialog must stop the jobs without sitting those limits out.
void TestTransfer::destructorStopsAtOnce()
{
    const QStringList ids{"CP1001", "CP1002"};
    for (const QString& id : ids)
        script(id, QJsonArray{6});
    select(ids);
    auto* dlg = new UploadDevs(nullptr);
    dlg->setType(0, QStringList{makeFile("dtor/a.bin", 10)});
    dlg->form()->pushButton->click();
    QVERIFY(waitFor([&] { return sim.requests(taskPath).size() >= 2; }, 10000));
    QElapsedTimer clock;
    clock.start();
    delete dlg;
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // Taken right after the delete: a job that outlived the dialog would add polls during the
    // pause.
    const int polls = sim.requests(taskPath).size();
    QTest::qWait(1200);
    QCOMPARE(sim.requests(taskPath).size(), polls);
}

// The names hold characters with a meaning in queries, forms, format strings and markup, and two
// files share a name in different folders. Hashes by key show that each name survived the token
// request, the upload and the push.
void TestTransfer::awkwardNames()
{
    const QStringList paths{makeFile(QStringLiteral("odd/a&b+c%d e 中文\\x.tar.gz"), 1000),
                            makeFile("odd/one/same.apk", 2000), makeFile("odd/two/same.apk", 3000)};
    const QString id = QStringLiteral("CP1002");
    UploadDevs dlg(nullptr);
    dlg.setType(0, paths, id);
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 5));
    const QMap<QString, QString> keys = dlg.currentUploadKeys();
    // Only the backslash is replaced; the other characters stay in the key, and ".tar.gz" is kept
    // whole behind the digits.
    QVERIFY(QRegularExpression(QStringLiteral("^a&b\\+c%d e 中文_x\\d{30}\\.tar\\.gz$"))
                .match(keys[paths[0]])
                .hasMatch());
    // The keys are made from the file name without its folder, so only the digits tell these two
    // apart.
    QVERIFY(keys[paths[1]] != keys[paths[2]]);
    QMap<QString, QString> stored;
    for (const auto& o : objects())
        stored[o.toObject()["key"].toString()] = o.toObject()["sha256"].toString();
    QCOMPARE(stored.size(), 3);
    QMap<QString, QString> got;
    for (const auto& f : received(id))
        got[f.toObject()["name"].toString()] = f.toObject()["sha256"].toString();
    for (const QString& path : paths) {
        QCOMPARE(stored.value(keys[path]), sha256Of(path));
        QCOMPARE(got.value(keys[path]), sha256Of(path));
    }
    // The file list shows the name as text, not markup.
    QVERIFY(dlg.form()->lb_path->text().contains(QStringLiteral("a&amp;b+c%d e 中文\\x.tar.gz")));
}

// Leaves one file done and one failed, then feeds reports in by hand at measured intervals. A
// phone's tile is redrawn only if enough time has passed since its last drawing: 100 ms is too
// soon, 250 ms is enough.
void TestTransfer::progressRedrawThrottle()
{
    const QString id = QStringLiteral("CX10");
    script(id, QJsonArray{7});
    script(id, QJsonArray{8});
    UploadDevs dlg(nullptr);
    dlg.setType(0, {makeFile("thr/a.bin", 10), makeFile("thr/b.bin", 10)}, id);
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 4));
    PMiniItem* tile = dlg.tileMap().value(id).data();
    // The device's first report (100 of 100 at status 7) started its clock and drew nothing.
    QCOMPARE(tile->progress, 0);
    // Gets past the interval that the run's own report started.
    QTest::qWait(250);
    // The finished file counts 100 and the present one 50, so the phone's share is (100 + 50) / 2
    // = 75. With a single phone the bar shows the same.
    dlg.onUploadProgress(id, 50, 100); // file 1 done, file 2 at 50 %
    QCOMPARE(tile->progress, 75);
    QCOMPARE(dlg.form()->progressBar->value(), 75);
    QTest::qWait(100);
    // Would give 100, but comes too soon after the last drawing and is dropped.
    dlg.onUploadProgress(id, 100, 100);
    QCOMPARE(tile->progress, 75);
    QCOMPARE(dlg.form()->progressBar->value(), 75);
    // Together with the 100 ms above, 250 ms since the last drawing. The dropped report did not
    // restart the clock, or this one would be dropped as well.
    QTest::qWait(150);
    dlg.onUploadProgress(id, 0, 100);
    // (100 + 0) / 2 = 50: a report by hand may lower the share.
    QCOMPARE(tile->progress, 50);
    QTest::qWait(250);
    dlg.onUploadProgress(id, 30, 0); // no total: nothing changes
    // A phone without a record is ignored.
    dlg.onUploadProgress(QStringLiteral("no-record"), 30, 100);
    QCOMPARE(tile->progress, 50);
}

// onlyUpload stores files without pushing them to a phone and reports each one in its own box. The
// refusal is canned for one request, so the second file still gets its token and is stored.
void TestTransfer::onlyUploadReportsEach()
{
    sim.setCanned(tokenPath, 200, R"({"message":"令牌已用完"})", 0, 1);
    UploadDevs dlg(nullptr);
    dlg.onlyUpload({makeFile("only/a.bin", 10), makeFile("only/b.bin", 20)});
    QVERIFY(waitFor([&] { return boxes->texts.size() >= 2; }, 10000));
    // Both boxes, whichever the watcher saw first (the second opens inside the first's loop).
    const QString seen = boxes->texts.join(';');
    QVERIFY2(seen.contains(QStringLiteral("请求上传失败：令牌已用完")), qPrintable(seen));
    QVERIFY2(seen.contains(QStringLiteral("上传成功")), qPrintable(seen));
    QCOMPARE(objects().size(), 1);
    // An upload alone leaves the work state at ready.
    QCOMPARE(dlg.getWorkState(), 0);
}

// A limit of 1 means 1024 * 1024 = 1048576 bytes. A file of just that size is stored; one byte
// more is refused before it reaches the storage.
void TestTransfer::sizeLimitIsInclusive()
{
    sim.post(QStringLiteral("/sim/transfer/config"), QJsonDocument(QJsonObject{{"sizeLimit", 1}}));
    UploadDevs dlg(nullptr);
    const QString exact = makeFile("limit/exact.bin", 1048576);
    dlg.onlyUpload({exact, makeFile("limit/over.bin", 1048577)});
    QVERIFY(waitFor([&] { return boxes->texts.size() >= 2; }, 10000));
    const QString seen = boxes->texts.join(';');
    QVERIFY2(
        seen.contains(QStringLiteral("云盘流量额度不足，请选择1M内的文件上传，\r\n大文件在云手机浏览器下载")),
        qPrintable(seen));
    QVERIFY2(seen.contains(QStringLiteral("上传成功")), qPrintable(seen));
    QCOMPARE(objects().size(), 1);
    QCOMPARE(objects()[0].toObject()["sha256"].toString(), sha256Of(exact));
}

void TestTransfer::storageAnswerIsBounded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("fillBytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("error");
    // Six times the 16 MB cap that the error text names, so an answer held whole would show
    // clearly in the process's memory.
    const qint64 huge = 96ll * 1024 * 1024;
    const QString tooLarge = QStringLiteral("服务器回复过大（超过 16 MB），请求失败");
    // A status of 200 with an answer past the cap is no success either.
    QTest::newRow("declared length past the cap")
        << 200 << QByteArray(R"({"key":"k","hash":"h","pad":")") << huge << false << tooLarge;
    // Sent in chunks, without a length in the header, so the excess can be noticed only while the
    // answer is being read.
    QTest::newRow("no declared length, past the cap") << 200 << QByteArray("x") << huge << true << tooLarge;
    // Under the cap, so the service's own text is reported, but shortened: 100000 characters must
    // not reach the box or the log.
    QTest::newRow("long error text under the cap")
        << 403 << QByteArray(R"({"error":")") + QByteArray(100000, 'e') + QByteArray(R"("})") << qint64(0)
        << false << QStringLiteral("HTTP 403 eeee");
}

// Puts one file straight to the storage and measures memory, message and log line, then repeats
// the case through the dialog.
void TestTransfer::storageAnswerIsBounded()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(qint64, fillBytes);
    QFETCH(bool, chunked);
    QFETCH(QString, error);
    QJsonObject canned{{"path", storagePath}, {"status", status}, {"body", QString::fromLatin1(body)}};
    // The extra members are sent only for the rows that need filling; the third row's body goes
    // out as it is.
    if (fillBytes > 0) {
        canned["fillBytes"] = fillBytes;
        canned["chunked"] = chunked;
    }
    QVERIFY(sim.post(QStringLiteral("/sim/canned"), QJsonDocument(canned)).object().value("ok").toBool());
    const QString path = makeFile("bounded/answer.bin", 1000);

    // The answer is not held whole: the peak grows by the cap at most.
    QVERIFY(resetPeakResident());
    const qint64 before = peakResidentKb();
    QString why;
    QVERIFY(!putFileToCloudStorage(QStringLiteral("up-token"), QStringLiteral("answer.bin"), path, nullptr,
                                   &why));
    const qint64 grown = peakResidentKb() - before;
    // 40 MiB lies above the cap plus some overhead and well below the 96 MiB sent.
    QVERIFY2(grown < 40 * 1024, qPrintable(QString::number(grown)));
    QVERIFY2(why.startsWith(error), qPrintable(why.left(200)));
    // Holds for the long error text too; the extra 100 leaves room for the words put around the
    // quoted reply.
    QVERIFY2(why.size() < maxLoggedReplyChars + 100, qPrintable(QString::number(why.size())));
    QStringList lines;
    {
        QMutexLocker lock(&logMutex);
        lines = logLines.filter(QStringLiteral("upload file error."));
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].size() < maxLoggedReplyChars + 200, qPrintable(QString::number(lines[0].size())));

    // Through the dialog: the user is told why, and the run ends with its failure.
    const QString id = QStringLiteral("CP1006");
    UploadDevs dlg(nullptr);
    dlg.setType(0, {path}, id);
    // The canned reply is still in force, so the dialog's upload meets the same answer. Nothing is
    // stored, and so nothing may be pushed.
    dlg.form()->pushButton->click();
    QVERIFY(waitState(dlg, 4));
    QVERIFY2(
        waitFor([&] { return boxes->texts.join(';').contains(QStringLiteral("请求上传失败：") + error); },
                5000),
        qPrintable(boxes->texts.join(';').left(300)));
    QCOMPARE(sim.requests(pushPath).size(), 0);
}

void TestTransfer::layoutLabelsAndColours()
{
    QStringList all;
    for (const auto& device : DeviceManager::instance()->getDeviceList(FilterAll))
        all << device->getId();
    QCOMPARE(all.size(), 22);
    select(all);
    UploadDevs dlg(nullptr);
    dlg.setType(0, {makeFile("lay/a.bin", 10)});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QCOMPARE(dlg.form()->title->title, QStringLiteral("文件传输"));
    QCOMPARE(
        dlg.form()->lb_title->text(),
        QStringLiteral("<center><b><font size='5'>将向</font><font color='#328ff3' size='6'><b>22</b></font>"
                       "<font size='5'>台设备传输1个文件</font></b></center>"));
    const auto tiles = dlg.tileMap();
    const auto byOrder = DeviceManager::instance()->getDeviceList(FilterAll);
    // 21 tiles fit in a row, 35 apart: the last of them, i = 20, stands at 5 + 700 = 705, and the
    // 22nd begins the second row at (5, 70).
    for (int i = 0; i < byOrder.size(); ++i) {
        const auto tile = tiles.value(byOrder[i]->getId());
        const QPointF expected = i < 21 ? QPointF(5 + 35 * i, 5) : QPointF(5, 70);
        QCOMPARE(tile->pos(), expected);
    }
    // The label is the phone's order, padded to two digits; three digits stay as they are.
    QCOMPARE(tiles.value("CP1007")->label, QStringLiteral("07"));
    QCOMPARE(tiles.value("CX100")->label, QStringLiteral("100"));

    // Sets the tiles directly, without a run, to have the waiting, done, failed and working states
    // in one picture. CP1001 is left waiting.
    tiles.value("CP1002")->setState(2);
    tiles.value("CP1003")->setState(3);
    tiles.value("CP1004")->setState(1);
    tiles.value("CP1004")->setProgress(50);
    QTest::qWait(50);
    const QImage image = render(dlg);
    QGraphicsView* view = dlg.form()->graphicsView;
    // Takes a point in the tile's own coordinates through scene and viewport to the dialog's
    // image. This holds at a device pixel ratio of 1, where a pixel of the image is one unit of
    // the widget.
    auto at = [&](const QString& id, QPointF p) {
        const QPoint inView = view->mapFromScene(tiles.value(id)->mapToScene(p));
        return image.pixelColor(view->viewport()->mapTo(&dlg, inView));
    };
    save(dlg, QStringLiteral("tiles-22.png"));
    // Blue for waiting, green for done, red for failed.
    QCOMPARE(at("CP1001", {3, 20}), QColor(0x40, 0x9E, 0xFF));
    QCOMPARE(at("CP1002", {3, 20}), QColor(0x20, 0xAA, 0x35));
    QCOMPARE(at("CP1003", {3, 20}), QColor(Qt::red));
    QCOMPARE(at("CP1001", {15, 5}), QColor(Qt::white)); // speaker
    // Working: the left half of the track is filled, the right half is the track colour.
    QCOMPARE(at("CP1004", {8, 52}), QColor(0x40, 0x9E, 0xFF));
    QCOMPARE(at("CP1004", {24, 52}), QColor(0xD3, 0xE6, 0xFD));
    save(dlg, QStringLiteral("tiles-22.png"));
}

// Needs no run: the device id is unknown, so there are no tiles, and setWorkState is called by
// hand for each state.
void TestTransfer::buttonsPerStateAndHeights()
{
    UploadDevs dlg(nullptr);
    const int ls = dlg.form()->lb_path->fontMetrics().lineSpacing();
    QStringList six;
    // Holds 20 paths, of which the tests take the first six or one. The files need not exist,
    // since no upload is started with them.
    for (int i = 0; i < 20; ++i)
        six << QStringLiteral("/tmp/f%1.bin").arg(i);
    dlg.setType(0, six.mid(0, 6), QStringLiteral("no-such-device"));
    // The dialog grows by one text line per file, up to eight: 6 files give 490 + 6 lines, 20
    // files give 490 + 8.
    QCOMPARE(dlg.height(), 490 + 6 * ls);
    QVERIFY(dlg.tileMap().isEmpty());
    dlg.setType(0, six, QStringLiteral("no-such-device"));
    QCOMPARE(dlg.height(), 490 + 8 * ls);
    // isVisible is false for every child of a hidden dialog, so the checks in the loop below need
    // it shown.
    dlg.show();

    struct Row {
        WorkState state;
        QString main;
        bool mainEnabled;
        bool bar;
        bool cont;
    };
    // The bar shows only while work goes on or is being interrupted; continuing is offered only in
    // the two states that left something undone.
    const Row rows[] = {{WorkReady, "开始传输", true, false, false},
                        {WorkWorking, "中断传输", true, true, false},
                        {WorkInterrupting, "正在中断传输...", false, true, false},
                        {WorkInterrupted, "全部重传", true, false, true},
                        {WorkFinishedWithFailures, "全部重传", true, false, true},
                        {WorkFinished, "完成传输", true, false, false}};
    for (const Row& row : rows) {
        dlg.setWorkState(row.state);
        QCOMPARE(dlg.form()->pushButton->text(), row.main);
        QCOMPARE(dlg.form()->pushButton->isEnabled(), row.mainEnabled);
        QCOMPARE(dlg.form()->progressBar->isVisible(), row.bar);
        QCOMPARE(dlg.form()->btn_continue->isVisible(), row.cont);
        if (row.cont)
            QCOMPARE(dlg.form()->btn_continue->text(), QStringLiteral("继续传输"));
    }
    // An install says so.
    dlg.setType(1, six.mid(0, 1), QStringLiteral("no-such-device"));
    QCOMPARE(dlg.form()->title->title, QStringLiteral("安装应用"));
    dlg.setWorkState(WorkFinishedWithFailures);
    QCOMPARE(dlg.form()->pushButton->text(), QStringLiteral("全部重装"));
    QCOMPARE(dlg.form()->btn_continue->text(), QStringLiteral("继续安装"));
    // With no device a start finishes at once.
    dlg.setType(0, six.mid(0, 1), QStringLiteral("no-such-device"));
    dlg.form()->pushButton->click();
    // Already true when click returns, as there is no job to wait for.
    QCOMPARE(dlg.getWorkState(), 5);
    // A progress report with no total changes nothing.
    dlg.onUploadProgress(QStringLiteral("CP1001"), 5, 0);
    // Closing in state 5 leaves 4; the next setType makes it 0 again.
    dlg.close();
    QCOMPARE(dlg.getWorkState(), 4);
    dlg.setType(0, six.mid(0, 1), QStringLiteral("no-such-device"));
    QCOMPARE(dlg.getWorkState(), 0);
}

void TestTransfer::screenshotsOfARunWithAFailedPhone()
{
    const QStringList ids{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005"};
    // Only the first file of each phone is scripted. CP1003 fails it after one status 6, and the
    // second 6 of the others keeps them half-way for longer, while the first picture is taken.
    for (const QString& id : ids)
        script(id, id == "CP1003" ? QJsonArray{6, 8} : QJsonArray{5, 6, 6, 7});
    select(ids);
    UploadDevs dlg(nullptr);
    dlg.setType(0, {makeFile("shot/报告.final.pdf", 5000), makeFile("shot/photo.jpg", 9000)});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.form()->pushButton->click();
    // CP1001 has drawn a share by then, so the first picture shows a run in progress.
    QVERIFY(waitFor([&] { return dlg.tileMap().value("CP1001")->progress > 0; }, 15000));
    QTest::qWait(300);
    save(dlg, QStringLiteral("transfer-running.png"));
    // One failed phone is enough for state 4, but the others still finish both files: CP1001 ends
    // at 2 and CP1003 at 3.
    QVERIFY(waitState(dlg, 4, 40000));
    QTest::qWait(300);
    QCOMPARE(dlg.tileMap().value("CP1003")->state, 3);
    QCOMPARE(dlg.tileMap().value("CP1001")->state, 2);
    save(dlg, QStringLiteral("transfer-failed-phone.png"));
}

// Creates the QApplication that the dialog, the window and the message boxes need.
QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
