// The device start/stop state machine driven by hand with a fake clock: a
// table of scripts, each a row of steps and checks, covering the start,
// stop, failure and restart sequences, every gate boundary, the time-outs
// and the back-off.
#include "device/DevicePhoneSate.h"

#include <QtTest>

using Device::DevicePhoneSate;
using Step = DevicePhoneSate::Step;

class TstDevicePhoneSate : public QObject {
    Q_OBJECT
private slots:
    void script_data();
    void script();
    void signalsAreEmittedWithNoReceiverInside();
    void handOverRunsOnlyWhenTheResultIsTaken();
};

namespace {

// Runs one script. Words, separated by blanks:
//   on off usable unusable online      set the device's flags
//   +N -N                             move the clock by N ms
//   deal                              one DealEvent
//   gate=0 / gate=1                   isWaiting must answer this
//   shell=R scrcpy=R stop=R           report result R for that step; it must be taken
//   shell!R scrcpy!R stop!R           ... it must be refused
//   s=N st=N f=N                      state, step, failure count must be N
//   sig=a,b / sig=-                   the signals since the last sig check, in order
//   failstart*N                       N complete start attempts whose scrcpy step fails
//   reset                             resetFailures
//   lost=1 / lost=0                   restartLostStream must answer this
// Returns an empty text, or what went wrong and at which word.
QString runScript(const QString& script)
{
    DevicePhoneSate sate;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
    sate.setClock([&now] { return now; });
    QStringList emitted;
    QObject::connect(&sate, &DevicePhoneSate::startShellSig, [&] { emitted << "shell"; });
    QObject::connect(&sate, &DevicePhoneSate::startScrcpySig, [&] { emitted << "scrcpy"; });
    QObject::connect(&sate, &DevicePhoneSate::stopShellSig, [&] { emitted << "stop"; });

    auto stepOf = [](const QString& name) {
        return name == "shell" ? Step::Shell : name == "scrcpy" ? Step::Scrcpy : Step::Stop;
    };
    const QStringList words = script.split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < words.size(); ++i) {
        const QString w = words[i];
        const QString where = QString("word %1 '%2': ").arg(i).arg(w);
        QRegularExpressionMatch m;
        if (w == "on") {
            sate.setOnoff(true);
        } else if (w == "off") {
            sate.setOnoff(false);
        } else if (w == "usable") {
            sate.setUsable(true);
        } else if (w == "unusable") {
            sate.setUsable(false);
        } else if (w == "online") {
            sate.setIsOffline(false);
        } else if (w == "deal") {
            sate.DealEvent();
        } else if (w == "reset") {
            sate.resetFailures();
        } else if (w == "lost=1" || w == "lost=0") {
            if (sate.restartLostStream() != (w == "lost=1"))
                return where + "restartLostStream answered otherwise";
        } else if (w.startsWith('+') || w.startsWith('-')) {
            now = now.addMSecs(w.toLongLong());
        } else if ((m = QRegularExpression("^gate=([01])$").match(w)).hasMatch()) {
            const bool want = m.captured(1) == "1";
            if (sate.isWaiting() != want)
                return where + QString("gate answered %1").arg(!want);
        } else if ((m = QRegularExpression("^(shell|scrcpy|stop)([=!])(\\d)$").match(w)).hasMatch()) {
            const bool taken =
                sate.reportStep(stepOf(m.captured(1)), DevicePhoneSate::StepResult(m.captured(3).toInt()));
            if (taken != (m.captured(2) == "="))
                return where + (taken ? "result was taken" : "result was refused");
        } else if ((m = QRegularExpression("^(s|st|f)=(\\d+)$").match(w)).hasMatch()) {
            const int got = m.captured(1) == "s"    ? sate.state()
                            : m.captured(1) == "st" ? sate.step()
                                                    : sate.failCount();
            if (got != m.captured(2).toInt())
                return where + QString("was %1").arg(got);
        } else if (w.startsWith("sig=")) {
            const QString want = w.mid(4) == "-" ? QString() : w.mid(4);
            const QString got = emitted.join(',');
            emitted.clear();
            if (got != want)
                return where + QString("signals were '%1'").arg(got);
        } else if ((m = QRegularExpression("^failstart\\*(\\d+)$").match(w)).hasMatch()) {
            for (int n = 0; n < m.captured(1).toInt(); ++n) {
                if (sate.state() != DevicePhoneSate::Idle)
                    return where + "not idle before a start";
                sate.DealEvent();
                sate.reportStep(Step::Shell, DevicePhoneSate::Done);
                sate.DealEvent();
                if (!sate.reportStep(Step::Scrcpy, DevicePhoneSate::Failed))
                    return where + "no scrcpy step to fail";
                sate.DealEvent();
            }
            emitted.clear();
        } else {
            return where + "unknown word";
        }
    }
    return QString();
}

} // namespace

void TstDevicePhoneSate::script_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("fresh machine: idle, switched off, skipped") << "s=0 st=0 f=0 gate=1 +100000 gate=1";
    QTest::newRow("start: shell, scrcpy, running")
        << "on usable gate=0 deal s=1 st=1 sig=shell deal s=1 sig=- shell=3 deal s=2 st=1 sig=scrcpy "
           "deal s=2 sig=- scrcpy=3 deal s=3 st=0 sig=- f=0";
    QTest::newRow("running and online: the gate skips")
        << "on usable deal shell=3 deal scrcpy=3 deal online gate=1 +100000 gate=1";
    QTest::newRow("still offline: skipped up to 3000 ms, through at 3001")
        << "on usable deal shell=3 deal scrcpy=3 +1000 deal s=3 gate=1 +3000 gate=1 +1 gate=0";
    QTest::newRow("a clock that went back skips the online check")
        << "on usable deal shell=3 deal scrcpy=3 deal -5000 gate=1";
    QTest::newRow("offline after 3 s: restart stops the stream, then starts again")
        << "on usable deal shell=3 deal scrcpy=3 deal +3001 gate=0 deal s=4 sig=shell,scrcpy deal s=4 st=1 "
           "sig=stop "
           "shell!3 scrcpy!3 stop=3 deal s=1 st=1 sig=shell shell=3 deal s=2 sig=scrcpy scrcpy=3 deal s=3";
    QTest::newRow("not usable while running: through on every tick, stays running")
        << "on usable deal shell=3 deal scrcpy=3 deal unusable gate=0 deal s=3 gate=0 deal s=3 "
           "sig=shell,scrcpy "
           "usable +3001 gate=0 deal s=4";
    QTest::newRow("stop: running, stop step, stopped, idle")
        << "on usable deal shell=3 deal scrcpy=3 deal online off gate=0 deal s=5 st=1 sig=shell,scrcpy,stop "
           "deal s=5 "
           "stop=3 deal s=6 st=0 gate=0 deal s=0 gate=1 sig=-";
    QTest::newRow("stop step times out after 61 s and starts again")
        << "on usable deal shell=3 deal scrcpy=3 deal off deal sig=shell,scrcpy,stop +60999 deal st=1 +1 "
           "deal st=2 f=0 "
           "stop!3 deal st=0 f=1 deal st=1 sig=stop stop=3 deal s=6";
    QTest::newRow("shell step: no time-out at 300 s, at 301 s failed, counted, started again")
        << "on usable deal sig=shell +300999 deal st=1 +1 deal st=2 f=0 shell!3 deal st=0 f=1 sig=- deal "
           "st=1 "
           "sig=shell shell=3 deal s=2";
    QTest::newRow("scrcpy step time-out counts once and starts from idle")
        << "on usable deal shell=3 deal sig=shell,scrcpy +301000 deal st=2 deal s=0 f=1 deal s=1 st=1 "
           "sig=shell";
    QTest::newRow("failed scrcpy step: counted, back to idle, started again at once")
        << "on usable deal shell=3 deal scrcpy=2 deal s=0 f=1 gate=0 deal s=1 sig=shell,scrcpy,shell";
    QTest::newRow("ten failures are never held back") << "on usable failstart*10 f=10 gate=0 +0 gate=0";
    QTest::newRow("eleven failures: held back 2999 ms, through at 3000, not restamped")
        << "on usable failstart*11 f=11 gate=1 +2999 gate=1 +1 gate=0 gate=0 +100000 gate=0";
    QTest::newRow("held back device fails again: the back-off starts from that failure")
        << "on usable failstart*11 +3000 failstart*1 f=12 gate=1 +2999 gate=1 +1 gate=0";
    QTest::newRow("back-off with a clock that went back skips")
        << "on usable failstart*11 +3000 -6000 gate=1";
    QTest::newRow("a completed start clears the failures")
        << "on usable failstart*11 +3000 deal shell=3 deal scrcpy=3 deal s=3 f=0";
    QTest::newRow("a new record clears the failures") << "on usable failstart*11 gate=1 reset f=0 gate=0";
    QTest::newRow("switched off during the shell step: stop step, late answer refused")
        << "on usable deal sig=shell off gate=0 deal s=5 st=1 sig=stop shell!3 stop=3 deal s=6 deal s=0 "
           "gate=1";
    QTest::newRow("switched off during the scrcpy step: the start's result is refused, the stop runs")
        << "on usable deal shell=3 deal sig=shell,scrcpy off deal s=5 sig=stop scrcpy!3 st=1 stop=3 deal s=6 "
           "deal s=0";
    QTest::newRow("switched off and on during the scrcpy step: the late result is still refused")
        << "on usable deal shell=3 deal off deal s=5 on deal s=4 st=1 scrcpy!3 stop=3 deal s=1 "
           "sig=shell,scrcpy,stop,shell";
    QTest::newRow("switched off during a restart's stop: one stop step carries on")
        << "on usable deal shell=3 deal scrcpy=3 deal +3001 deal deal s=4 sig=shell,scrcpy,stop off deal s=5 "
           "st=1 "
           "sig=- stop=3 deal s=6";
    QTest::newRow("switched on while stopped: restart when usable")
        << "on usable deal shell=3 deal scrcpy=3 deal off deal stop=3 deal s=6 on deal s=4 deal st=1 "
           "sig=shell,scrcpy,stop,stop";
    QTest::newRow("switched on while stopped and not usable: running")
        << "on usable deal shell=3 deal scrcpy=3 deal off deal stop=3 deal unusable on deal s=3";
    QTest::newRow("switched off while idle or stopped: nothing starts")
        << "off deal s=0 st=0 sig=- usable deal s=0 gate=1";
    QTest::newRow("a result with no step in progress is refused")
        << "shell!3 scrcpy!3 stop!3 on usable shell!3 deal shell=3 shell!3 st=3";
    QTest::newRow("stream lost for good while running online: stop step, then the start steps")
        << "on usable deal shell=3 deal scrcpy=3 deal online gate=1 lost=1 s=4 gate=0 deal "
           "sig=shell,scrcpy,stop "
           "stop=3 deal s=1 sig=shell shell=3 deal s=2 sig=scrcpy scrcpy=2 deal s=0 f=1 deal s=1 sig=shell";
    QTest::newRow("a lost stream restarts only a running machine that is switched on")
        << "lost=0 on usable lost=0 deal s=1 lost=0 shell=3 deal lost=0 scrcpy=3 deal s=3 off lost=0 s=3";
    QTest::newRow("not usable does not stop a start")
        << "on deal s=1 shell=3 deal s=2 scrcpy=3 deal s=3 gate=0";
}

void TstDevicePhoneSate::script()
{
    QFETCH(QString, script);
    const QString fault = runScript(script);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The receivers take the machine's mutex; a direct call from DealEvent would
// dead-lock, so the result must be taken once the signal is back out.
void TstDevicePhoneSate::signalsAreEmittedWithNoReceiverInside()
{
    DevicePhoneSate sate;
    QObject receiver;
    QThread thread;
    receiver.moveToThread(&thread);
    thread.start();
    connect(&sate, &DevicePhoneSate::startShellSig, &receiver,
            [&sate] { sate.reportStep(Step::Shell, DevicePhoneSate::Done); });
    sate.setUsable(true);
    sate.setOnoff(true);
    sate.DealEvent();
    QTRY_COMPARE(sate.step(), DevicePhoneSate::Done);
    sate.DealEvent();
    QCOMPARE(sate.state(), int(DevicePhoneSate::ScrcpyStep));
    thread.quit();
    thread.wait();
}

// The stream start hands the connect text over inside reportStep, so a device
// switched off meanwhile never gets a stream it no longer wants.
void TstDevicePhoneSate::handOverRunsOnlyWhenTheResultIsTaken()
{
    DevicePhoneSate sate;
    int handOvers = 0;
    auto handOver = [&handOvers] { ++handOvers; };
    sate.setUsable(true);
    sate.setOnoff(true);
    sate.DealEvent();
    QVERIFY(!sate.reportStep(Step::Scrcpy, DevicePhoneSate::Done, handOver));
    QVERIFY(sate.reportStep(Step::Shell, DevicePhoneSate::Done));
    sate.DealEvent();
    sate.setOnoff(false);
    QVERIFY(!sate.reportStep(Step::Scrcpy, DevicePhoneSate::Done, handOver));
    QCOMPARE(handOvers, 0);
    sate.setOnoff(true);
    QVERIFY(sate.reportStep(Step::Scrcpy, DevicePhoneSate::Done, handOver));
    QCOMPARE(handOvers, 1);
    QVERIFY(!sate.reportStep(Step::Scrcpy, DevicePhoneSate::Done, handOver));
    QCOMPARE(handOvers, 1);
}

QTEST_GUILESS_MAIN(TstDevicePhoneSate)
#include "tst_devicephonesate.moc"
