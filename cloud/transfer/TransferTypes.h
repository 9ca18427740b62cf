#pragma once
// The value types of a file transfer: its kind, the dialog's work state and
// the per-device record the jobs keep. Plain values; whoever holds one
// guards it (the dialog's records under its records mutex).
#include <QMetaType>
#include <QString>

#include <vector>

// 0 a file transfer; any other value an install.
using UpType = int;

enum WorkState {
    WorkReady = 0,
    WorkWorking = 1,
    WorkInterrupting = 2,
    WorkInterrupted = 3,
    WorkFinishedWithFailures = 4,
    WorkFinished = 5,
};
Q_DECLARE_METATYPE(WorkState)

struct DeviceUploadState {
    QString devId;
    int curFile = 0;       // index in the run's file list of the file being pushed
    double curPercent = 0; // 0..100 of that file
    int state = 1;         // 1 working, 2 every file done, 3 not every file done
    std::vector<bool> fileDone;
};
