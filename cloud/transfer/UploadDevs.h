#pragma once
// The "文件传输" dialog: sends local files to cloud phones. Its run stores each
// file in the object storage, then asks the service to push every file to
// every target phone and polls the push task; one mini phone per target
// shows how far it got.
//
// Threads: every slot and widget on the GUI thread; the jobs of a run on
// `pool` (at most 50 threads). `stateMutex` guards `workState`,
// `recordsMutex` the records of every run (`Run::records`, `Run::pass`,
// `Run::jobsLeft`); the two are never held together, nor during a request,
// an upload or a sleep. Each run works on its own copy of files, devices,
// kind and keys (`Run`, shared by the dialog and its jobs); a job of an
// older run or pass stops at its next file and its reports are dropped. The
// dialog owns the form, the pool and the tiles; the destructor stops every
// job at once and waits for them.
#include "cloud/transfer/TransferTypes.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class PMiniItem;
class QLabel;
class UploadDevsForm;

namespace Device {
class DevicePhone;
}

class UploadDevs : public QDialog {
    Q_OBJECT
public:
    explicit UploadDevs(QWidget* parent);
    ~UploadDevs() override;

    // How long a push task may be polled: after an interrupt, a close or a
    // newer run (grace), and in all (overall). Tests shorten them.
    void setPollLimits(int graceMs, int overallMs);
    // Copies for tests and tools: the records of the current run, the tiles.
    QMap<QString, DeviceUploadState> recordsSnapshot();
    QMap<QString, QSharedPointer<PMiniItem>> tileMap() const { return tiles; }
    UploadDevsForm* form() const { return ui; }
    QStringList currentFiles() const { return fileList; }
    QMap<QString, QString> currentUploadKeys() const { return uploadKeys; }

signals:
    void workStateChanged(WorkState state);
    void startworksignal(bool continueWork);

public slots:
    void setWorkState(WorkState state);
    int getWorkState();
    bool isIdle();
    void setType(UpType type, QStringList fileList, QString id);
    void setType(UpType type, QStringList fileList);
    void setLbTitle(QString str1, int num, QColor color, QString str2);
    void setFileList(QStringList fileList);
    void setInfo();
    void on_pushButton_clicked();
    void on_btn_continue_clicked();
    void startwork(bool continueWork);
    void startwork();
    void startworkslot(bool continueWork);
    void startworkslot();
    void setBtnText(WorkState state);
    void onlyUpload(QStringList fileList);
    void onUploadProgress(QString dev, qlonglong bytesSent, qlonglong bytesTotal);
    void onUploadStateChanged(QString dev, int state);
    void closeEvent(QCloseEvent* event) override;
    void showActiveWindow();
    void showMsg(QString msg);

    // The jobs' reports, carrying their pass: reports of an older pass or run
    // are dropped, the others go to the slots above. A progress report names
    // its file too and counts for that file alone: one that arrives after its
    // job moved on to the next file only draws (its done file counts whole).
    void onUploadProgress(QString dev, int file, qlonglong bytesSent, qlonglong bytesTotal, int pass);
    void onUploadStateChanged(QString dev, int state, int pass);
    // The storage job's end: outcome 0 no file, 1 some stored, 2 none stored.
    void storagePhaseDone(int pass, int outcome);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Run {
        UpType upType = 0;
        QStringList files;
        QStringList deviceIds;
        QMap<QString, QString> keys; // written by the storage job before any push job starts
        // Guarded by recordsMutex:
        QMap<QString, DeviceUploadState> records;
        int pass = 0;             // the pass whose jobs may write the records
        QHash<int, int> jobsLeft; // push jobs of each pass that have not ended
        // The pass whose end has set the work state: reports still queued
        // after it (every job's own end, a late start) leave the state alone.
        int settledPass = 0;
    };

    // Pool jobs.
    void preUploadJob(std::shared_ptr<Run> run, int pass);
    void pushToDeviceJob(std::shared_ptr<Run> run, int pass, int index, bool continueWork);
    void cloudOnlyUploadJob(QStringList files);
    // Stores one file: token, size rule, upload; false with the box shown.
    bool storeFile(int index, const QString& path, const QString& key);
    // Polls the push task of one file; true when the file reached the phone.
    bool pollTask(const QString& id, int file, const QString& taskId, int pass);
    // True while a job of that pass may go on with its next file.
    bool passActive(int pass);
    // Sleeps; false at once when the dialog is being destroyed.
    bool pause(int ms);
    // Progress of one device's file (-1: whichever file it is pushing now).
    void applyProgress(const QString& dev, int file, qlonglong bytesSent, qlonglong bytesTotal);
    // A device's share 0..100 of its run; caller holds recordsMutex.
    static double deviceShare(const DeviceUploadState& record);
    std::shared_ptr<Run> makeRun() const;
    void scrollTilesToTop();

    QMutex stateMutex;
    QThreadPool pool;
    QMutex recordsMutex;
    UploadDevsForm* ui = nullptr;
    UpType upType = 0;
    QStringList fileList;
    WorkState workState = WorkReady;
    QList<QSharedPointer<Device::DevicePhone>> devices;
    QMap<QString, QSharedPointer<PMiniItem>> tiles;
    QLabel* hintLabel = nullptr;
    QMap<QString, QString> uploadKeys;

    std::shared_ptr<Run> run; // the current run; GUI thread
    int passCounter = 0;      // GUI thread
    std::atomic<int> currentPass{0};
    std::atomic<bool> stopping{false};
    std::atomic<int> graceMs{5000};
    std::atomic<int> overallMs{60 * 60 * 1000};
    QMutex sleepMutex; // pairs with sleepWake; guards nothing else
    QWaitCondition sleepWake;
};
