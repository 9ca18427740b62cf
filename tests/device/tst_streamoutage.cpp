// Outages of the service and of one phone, on the real registry, poll and
// device thread against simcloud: every checked phone streams again once the
// service is back on its ports after an outage longer than the streams' own
// reconnects, and a phone that refuses every login is restarted less and less
// often (and logged once per step), and streams again once it accepts.
#include "device/DevicePhone.h"
#include "device/RestartBackoff.h"
#include "device/poll/ScanThread.h"
#include "device/registry/DeviceManager.h"
#include "foundation/SessionGlobals.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/list/PListView.h"
#include "phoneview/tile/Phone.h"
#include "phoneview/tile/SharedControlPool.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"
#include "tests/support/DeviceRoad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using Device::DeviceManager;

namespace {

const QString screenCastPath = QStringLiteral("/api/user/DeviceScreenCast");
const QStringList onlinePhones{"CP1001", "CP1002", "CP1003", "CP1004", "CP1005", "CP1006", "CP1008"};

QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&logMutex);
        logLines << text.trimmed();
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

QStringList takeLog()
{
    QMutexLocker lock(&logMutex);
    const QStringList lines = logLines;
    logLines.clear();
    return lines;
}

} // namespace

class TestStreamOutage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void backoffSteps_data();
    void backoffSteps();
    void refusingPhoneBacksOff();
    void everyPhoneBackAfterOutage();

private:
    QSharedPointer<DevicePhone> device(const QString& id) const;
    bool setChecked(const QString& id, bool checked);
    // Checked and drawing frames of its phone.
    bool live(const QString& id) const;
    QJsonObject phone(const QString& id) const { return sim.phone(id); }
    // The times (ms) of the screen-cast reports for one device, oldest first.
    QList<qint64> reportTimes(const QString& id) const;

    QTemporaryDir dir;
    SimCloud sim;
    QThread deviceThread;
    std::unique_ptr<QWidget> window;
    PListView* list = nullptr;
    PhonePanel* panel = nullptr;
};

void TestStreamOutage::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    QVERIFY(sim.start());
    sessionToken.set(QStringLiteral("tok-demo-fixture"));
    previousHandler = qInstallMessageHandler(keepLog);

    window = makeRoadWindow(list, panel, {1280, 760});
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    DeviceManager* registry = joinDeviceRoad(list, panel, deviceThread);
    QVERIFY(registry);
    ScanThread::instance()->startOnce();
    QVERIFY(waitFor([&] { return registry->getDeviceList().size() == 8; }, 10000));
}

void TestStreamOutage::cleanupTestCase()
{
    ScanThread::instance()->stop();
    ScanThread::instance()->wait();
    QThreadPool::globalInstance()->waitForDone();
    window.reset();
    sharedControlPool()->waitForDone();
    deviceThread.quit();
    deviceThread.wait();
    qInstallMessageHandler(previousHandler);
}

QSharedPointer<DevicePhone> TestStreamOutage::device(const QString& id) const
{
    QSharedPointer<DevicePhone> found;
    DeviceManager::instance()->getDeviceById(id, found);
    return found;
}

bool TestStreamOutage::setChecked(const QString& id, bool checked)
{
    const QSharedPointer<DevicePhone> d = device(id);
    if (!d || !d->getListItem())
        return false;
    d->getListItem()->pSetChecked(checked);
    return d->getListItem()->isChecked() == checked;
}

bool TestStreamOutage::live(const QString& id) const
{
    const std::shared_ptr<Phone> tile = panel->findPhone(id);
    return tile && tile->framesDrawn() > 0 && phone(id).value("connected").toInt() == 1;
}

QList<qint64> TestStreamOutage::reportTimes(const QString& id) const
{
    QList<qint64> times;
    for (const QJsonValue& request : sim.requests(screenCastPath)) {
        const QJsonObject r = request.toObject();
        if (r.value("body").toString().contains(QStringLiteral("device_id=") + id))
            times << qint64(r.value("time").toDouble());
    }
    return times;
}

void TestStreamOutage::backoffSteps_data()
{
    QTest::addColumn<QList<bool>>("losses");
    QTest::addColumn<QList<int>>("waits");
    QTest::addColumn<QList<bool>>("logged");
    QTest::newRow("a working stream lost")
        << QList<bool>{true, true} << QList<int>{0, 0} << QList<bool>{true, true};
    QTest::newRow("refused ever after")
        << QList<bool>{true, false, false, false, false, false, false, false, false}
        << QList<int>{0, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}
        << QList<bool>{true, true, true, true, true, true, true, false, false};
    QTest::newRow("up again starts anew")
        << QList<bool>{false, false, true, false} << QList<int>{2000, 4000, 0, 2000}
        << QList<bool>{true, true, true, true};
}

// The extra wait before each restart, and which losses are worth a line.
void TestStreamOutage::backoffSteps()
{
    QFETCH(QList<bool>, losses);
    QFETCH(QList<int>, waits);
    QFETCH(QList<bool>, logged);
    RestartBackoff backoff;
    for (int i = 0; i < losses.size(); ++i) {
        QCOMPARE(backoff.onLoss(losses[i]), waits[i]);
        QCOMPARE(backoff.stepChanged(), logged[i]);
    }
    // A start through the start steps begins again.
    backoff.reset();
    QCOMPARE(backoff.onLoss(false), RestartBackoff::firstDelayMs);
    QCOMPARE(backoff.failures(), 1);
    for (int n : {1, 2, 4, 8, 64})
        QVERIFY(RestartBackoff::worthLogging(n));
    for (int n : {0, 3, 5, 6, 7, 9, 63})
        QVERIFY(!RestartBackoff::worthLogging(n));
}

// A live phone that then refuses every login: each restart waits longer than
// the one before, the back-off is logged once per step, and once the phone
// accepts again the stream comes back by the next restart.
void TestStreamOutage::refusingPhoneBacksOff()
{
    const QString id = QStringLiteral("CP1003");
    QVERIFY(setChecked(id, true));
    QVERIFY(waitFor([&] { return live(id); }, 20000));
    QVERIFY(sim.controlPhone(id, {{"action", "refuseLogins"}, {"count", 1000000}}));
    sim.clearRequests();
    takeLog();
    QVERIFY(sim.controlPhone(id, {{"action", "drop"}}));

    // Four restarts; at a steady pace they would come about 3 s apart.
    QVERIFY(waitFor([&] { return reportTimes(id).size() >= 4; }, 45000));
    const QList<qint64> reports = reportTimes(id);
    const QStringList log = takeLog();
    QList<qint64> gaps;
    for (int i = 1; i < reports.size(); ++i)
        gaps << reports[i] - reports[i - 1];
    QString seen;
    for (qint64 gap : gaps)
        seen += QString::number(gap) + QLatin1Char(' ');
    qInfo() << "gaps between restarts (ms):" << seen << "log lines:" << log.size();
    // Each wait doubles (2, 4, 8 s on top of 1 to 3 s): the third gap is the
    // longest by far.
    QVERIFY2(gaps.last() >= 8000 && gaps.last() > gaps.first() + 3000, qPrintable(seen));

    // One line per step of the wait, each with a longer wait.
    const QRegularExpression stepLine(
        id + QStringLiteral(".*failed (\\d+) times in a row, next restart in (\\d+) s"));
    QList<int> steps;
    for (const QString& line : log) {
        const QRegularExpressionMatch m = stepLine.match(line);
        if (m.hasMatch())
            steps << m.captured(2).toInt();
    }
    QVERIFY2(steps.size() >= 2 && steps.size() <= reports.size(), qPrintable(log.join('\n')));
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY(steps[i] > steps[i - 1]);
    QVERIFY(log.filter(QStringLiteral("invokeMethod restartSw")).size() <= reports.size());

    // Accepting again: the stream is back at the latest by the next restart.
    QVERIFY(sim.controlPhone(id, {{"action", "refuseLogins"}, {"count", 0}}));
    const std::shared_ptr<Phone> tile = panel->findPhone(id);
    QVERIFY(tile);
    const quint64 drawn = tile->framesDrawn();
    QVERIFY(waitFor([&] { return tile->framesDrawn() > drawn && tile->streamConnected(); },
                    RestartBackoff::firstDelayMs * 8 + 10000));
}

// The service stops for longer than a stream's own reconnects last, and comes
// back on the same ports: every checked phone streams again within seconds,
// through its device's start steps.
void TestStreamOutage::everyPhoneBackAfterOutage()
{
    for (const QString& id : onlinePhones)
        QVERIFY2(setChecked(id, true), qPrintable(id));
    for (const QString& id : onlinePhones)
        QVERIFY2(waitFor([&] { return live(id); }, 30000), qPrintable(id));

    const int httpPort = sim.httpPort();
    const int phonePort = sim.phonePort();
    sim.stop();
    // The scenario: an outage of 12 s, longer than the 5 reconnects of a
    // stream (about 6 s) and the lost-stream report after 1 to 3 s.
    QTest::qWait(12000);
    for (const QString& id : onlinePhones)
        QVERIFY2(panel->findPhone(id)->streamLost() || !panel->findPhone(id)->swPhone(), qPrintable(id));

    QString error;
    QVERIFY2(sim.restart(&error), qPrintable(error));
    QCOMPARE(sim.httpPort(), httpPort);
    QCOMPARE(sim.phonePort(), phonePort);
    QElapsedTimer back;
    back.start();
    QVERIFY(waitFor(
        [&] {
            for (const QString& id : onlinePhones)
                if (phone(id).value("connected").toInt() != 1)
                    return false;
            return true;
        },
        10000));
    const qint64 allConnectedMs = back.elapsed();
    QMap<QString, quint64> drawn;
    for (const QString& id : onlinePhones)
        drawn[id] = panel->findPhone(id)->framesDrawn();
    for (const QString& id : onlinePhones) {
        const std::shared_ptr<Phone> tile = panel->findPhone(id);
        QVERIFY2(waitFor([&] { return tile->framesDrawn() > drawn[id]; }, 10000), qPrintable(id));
        QVERIFY(phone(id).value("logins").toInt() >= 1);
        QVERIFY(device(id)->isScrcpyRunning());
    }
    qInfo() << "all phones connected" << allConnectedMs << "ms after the service came back";
}

QTEST_MAIN(TestStreamOutage)
#include "tst_streamoutage.moc"
