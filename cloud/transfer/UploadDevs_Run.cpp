// The run of the transfer dialog: the storage job, one push-and-poll job per
// device, and the storage-only job, all on the dialog's pool.
#include "cloud/transfer/TransferRequests.h"
#include "cloud/transfer/UploadDevs.h"
#include "cloud/transfer/UploadKey.h"
#include "device/DevicePhone.h"
#include "foundation/CloudApi.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

// The keys and records start empty: preUploadJob fills the first, and each push job creates the
// record of its own device. Only ids are taken from the devices, so the jobs need no DevicePhone
// on a pool thread.
std::shared_ptr<UploadDevs::Run> UploadDevs::makeRun() const
{
    auto r = std::make_shared<Run>();
    r->upType = upType;
    r->files = fileList;
    for (const auto& device : devices)
        r->deviceIds.append(device->getId());
    return r;
}

// The loop absorbs spurious wakeups, so a true result means the full time has passed. Whoever sets
// `stopping` must also wake `sleepWake`, or a sleeper notices it only at its deadline.
bool UploadDevs::pause(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&sleepMutex);
    while (!stopping && !deadline.hasExpired())
        sleepWake.wait(&sleepMutex, deadline);
    return !stopping;
}

bool UploadDevs::passActive(int pass)
{
    return !stopping && pass == currentPass && getWorkState() == WorkWorking;
}

void UploadDevs::startwork(bool continueWork)
{
    if (devices.isEmpty()) {
        // setBtnText runs with `stateMutex` held, and that mutex is not recursive: it must not be
        // locked again in there, for instance through getWorkState.
        QMutexLocker lock(&stateMutex);
        workState = WorkFinished;
        setBtnText(WorkFinished);
        return;
    }
    if (continueWork) {
        emit startworksignal(true);
        return;
    }
    auto fresh = makeRun();
    const int pass = ++passCounter;
    // Published before the job starts, since preUploadJob ends at once when its pass is not the
    // current one. With pass 4 set here, a storage job of pass 3 stops before its next file.
    currentPass = pass;
    {
        QMutexLocker lock(&recordsMutex);
        run = fresh;
        run->pass = pass;
    }
    pool.start([this, fresh, pass] { preUploadJob(fresh, pass); });
}

void UploadDevs::startwork()
{
    startwork(false);
}

// Starts the push phase as a new pass of the same run, so `fileDone` survives from an earlier
// pass. The work state must already be WorkWorking, or the jobs stop before their first file and
// report state 3.
void UploadDevs::startworkslot(bool continueWork)
{
    if (devices.isEmpty()) {
        QMutexLocker lock(&stateMutex);
        workState = WorkFinished;
        setBtnText(WorkFinished);
        return;
    }
    std::shared_ptr<Run> current = run;
    // A run made here has no stored keys; pushToDeviceJob then falls back to plain file names.
    if (!current) {
        current = makeRun();
        QMutexLocker lock(&recordsMutex);
        run = current;
    }
    const int pass = ++passCounter;
    currentPass = pass;
    const int count = current->deviceIds.size();
    {
        QMutexLocker lock(&recordsMutex);
        current->pass = pass;
        // Set before the jobs start, because each of them takes one off at its end.
        current->jobsLeft.insert(pass, count);
    }
    for (int index = 0; index < count; ++index)
        pool.start([this, current, pass, index, continueWork] {
            pushToDeviceJob(current, pass, index, continueWork);
        });
}

void UploadDevs::startworkslot()
{
    startworkslot(false);
}

// This job carries no pass, so a newer run does not stop it; only `stopping` does.
void UploadDevs::onlyUpload(QStringList files)
{
    pool.start([this, files] { cloudOnlyUploadJob(files); });
}

void UploadDevs::storagePhaseDone(int pass, int outcome)
{
    if (stopping || pass != currentPass)
        return;
    if (outcome == 1) {
        uploadKeys = run ? run->keys : QMap<QString, QString>();
        emit startworksignal(false);
    } else {
        // Nothing to send is done; files that all failed to be stored are not.
        emit workStateChanged(outcome == 0 ? WorkFinished : WorkFinishedWithFailures);
    }
}

bool UploadDevs::storeFile(int index, const QString& path, const QString& key)
{
    QString token;
    qint64 sizeLimit = 0;
    QString message;
    if (!requestUploadToken(cloudApiMutex(), key, &token, &sizeLimit, &message)) {
        qCritical().noquote() << "api_GetUploadToken error:" << index << key << message;
        QMetaObject::invokeMethod(this, "showMsg", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("请求上传失败：") + message));
        return false;
    }
    // With a limit of 100 a file of 104857600 bytes passes and one byte more is refused. A missing
    // file has size 0 here, so it gets past this check and on to the upload step.
    if (QFileInfo(path).size() > sizeLimit * 1048576) {
        QMetaObject::invokeMethod(
            this, "showMsg", Qt::QueuedConnection,
            Q_ARG(QString,
                  QStringLiteral("云盘流量额度不足，请选择%1M内的文件上传，\r\n大文件在云手机浏览器下载")
                      .arg(sizeLimit)));
        return false;
    }
    if (stopping)
        return false;
    QString error;
    if (!putFileToCloudStorage(token, key, path, &stopping, &error)) {
        qCritical().noquote() << "uploadFile error:" << index << key;
        if (!stopping)
            QMetaObject::invokeMethod(this, "showMsg", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("请求上传失败：") + error));
        return false;
    }
    return true;
}

// Stops for a newer pass but does not look at the work state, so an interrupt alone lets the
// storing go on. One file's failure does not end the loop: with one of three stored the outcome is
// 1.
void UploadDevs::preUploadJob(std::shared_ptr<Run> r, int pass)
{
    QSet<QString> taken;
    bool anyStored = false;
    for (int index = 0; index < r->files.size(); ++index) {
        if (stopping || pass != currentPass)
            return;
        const QString& path = r->files.at(index);
        const QString key = uploadKey(path, &taken);
        r->keys.insert(path, key);
        if (storeFile(index, path, key))
            anyStored = true;
    }
    const int outcome = r->files.isEmpty() ? 0 : anyStored ? 1 : 2;
    QMetaObject::invokeMethod(this, "storagePhaseDone", Qt::QueuedConnection, Q_ARG(int, pass),
                              Q_ARG(int, outcome));
}

void UploadDevs::cloudOnlyUploadJob(QStringList files)
{
    QSet<QString> taken;
    bool anyStored = false;
    for (int index = 0; index < files.size(); ++index) {
        if (stopping)
            return;
        if (storeFile(index, files.at(index), uploadKey(files.at(index), &taken)))
            anyStored = true;
    }
    if (anyStored)
        QMetaObject::invokeMethod(this, "showMsg", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("上传成功")));
}

bool UploadDevs::pollTask(const QString& id, int file, const QString& taskId, int pass)
{
    QElapsedTimer taskClock;
    taskClock.start();
    QElapsedTimer grace;
    bool known = false;
    int status = 5;
    if (!pause(1000))
        return false;
    for (;;) {
        if (stopping)
            return false;
        // After an interrupt, a close or a newer run the task gets a short grace only.
        if (!passActive(pass)) {
            if (!grace.isValid())
                grace.start();
            else if (grace.elapsed() > graceMs)
                return false;
        }
        if (taskClock.elapsed() > overallMs) {
            qCritical().noquote() << "任务状态查询超时" << id << taskId;
            return false;
        }
        QString message;
        int polled = status;
        if (requestTaskInfo(cloudApiMutex(), taskId, &polled, &message)) {
            status = polled;
            known = true;
        } else {
            qCritical().noquote() << "api_GetTaskInfo error:" << taskId << message;
            if (!known)
                status = 5; // no status yet: not finished
        }
        qDebug().noquote() << "state:" << status;
        if (status == 6) {
            QMetaObject::invokeMethod(this, "onUploadProgress", Qt::QueuedConnection, Q_ARG(QString, id),
                                      Q_ARG(int, file), Q_ARG(qlonglong, 50), Q_ARG(qlonglong, 100),
                                      Q_ARG(int, pass));
        } else if (status == 7) {
            QMetaObject::invokeMethod(this, "onUploadProgress", Qt::QueuedConnection, Q_ARG(QString, id),
                                      Q_ARG(int, file), Q_ARG(qlonglong, 100), Q_ARG(qlonglong, 100),
                                      Q_ARG(int, pass));
            return true;
        } else if (status == 8) {
            qCritical().noquote() << "请求上传到手机失败" << message;
            return false;
        } else if (status != 5) {
            return true; // an unknown final status counts as done
        }
        if (!pause(1000))
            return false;
    }
}

void UploadDevs::pushToDeviceJob(std::shared_ptr<Run> r, int pass, int index, bool continueWork)
{
    const QString id = r->deviceIds.at(index);
    QMetaObject::invokeMethod(this, "onUploadStateChanged", Qt::QueuedConnection, Q_ARG(QString, id),
                              Q_ARG(int, 1), Q_ARG(int, pass));
    const size_t fileCount = static_cast<size_t>(r->files.size());
    {
        QMutexLocker lock(&recordsMutex);
        if (r->pass == pass) {
            DeviceUploadState& record = r->records[id];
            record.devId = id;
            record.curFile = 0;
            record.curPercent = 0;
            record.state = 1;
            if (!continueWork || record.fileDone.size() != fileCount)
                record.fileDone.assign(fileCount, false);
        }
    }

    for (int f = 0; f < r->files.size(); ++f) {
        if (!passActive(pass))
            break;
        {
            QMutexLocker lock(&recordsMutex);
            DeviceUploadState& record = r->records[id];
            if (r->pass != pass || record.fileDone.size() <= static_cast<size_t>(f))
                break;
            if (record.fileDone[f])
                continue;
            record.curFile = f;
            record.curPercent = 0;
        }
        bool ok = true;
        if (r->upType == 0) {
            const QString& path = r->files.at(f);
            const QString name = r->keys.value(path, QFileInfo(path).fileName());
            QString text;
            if (!requestUploadToMobile(cloudApiMutex(), name, id, &text)) {
                qCritical().noquote() << "请求上传到手机失败" << text;
                QMetaObject::invokeMethod(this, "showMsg", Qt::QueuedConnection,
                                          Q_ARG(QString, QStringLiteral("上传到手机失败：") + text));
                ok = false;
            } else {
                qDebug().noquote() << "请求上传到手机成功" << text;
                ok = pollTask(id, f, text, pass);
            }
        }
        if (!ok)
            break;
        QMutexLocker lock(&recordsMutex);
        if (r->pass == pass && r->records[id].fileDone.size() > static_cast<size_t>(f))
            r->records[id].fileDone[f] = true;
    }

    int state = 3;
    {
        QMutexLocker lock(&recordsMutex);
        if (r->pass == pass) {
            DeviceUploadState& record = r->records[id];
            const bool allDone =
                std::all_of(record.fileDone.begin(), record.fileDone.end(), [](bool d) { return d; });
            state = allDone ? 2 : 3;
            record.state = state;
        }
        r->jobsLeft[pass] -= 1;
    }
    QMetaObject::invokeMethod(this, "onUploadStateChanged", Qt::QueuedConnection, Q_ARG(QString, id),
                              Q_ARG(int, state), Q_ARG(int, pass));
}
