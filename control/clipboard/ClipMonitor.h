#pragma once
// The process-wide clipboard history: watches the system clipboard, keeps at
// most 16 copied texts (newest first, locked ones never pushed out) and
// stores them in "clipdata.dat" after each change.
//
// The object lives on the GUI thread, where every history operation, the
// clipboard check and the file access run, so `history` needs no lock. Its
// own thread only paces the check: it queues checkClipboard every 300 ms.
// Created on first use and never destroyed while the process runs.
#include "control/clipboard/ClipData.h"

#include <QList>
#include <QString>
#include <QThread>

class ClipMonitor : public QThread {
    Q_OBJECT
public:
    // The one instance, made on the first call (GUI thread); it reads the file then.
    static ClipMonitor* instance();
    ~ClipMonitor() override;

    static constexpr int maxEntries = 16;
    static constexpr int pollIntervalMs = 300;

    // One clipboard check. GUI thread.
    Q_INVOKABLE void checkClipboard();
    // Puts a newly seen text into the history.
    void addClip(QString text);

signals:
    void listUpdated(QList<ClipData> updatedList);

public slots:
    QList<ClipData> deleteItem(QString text);
    QList<ClipData> setLockState(QString text, bool locked);
    QList<ClipData> getList();
    void clear();
    void saveToFile();
    void readFromFile();

protected:
    void run() override;

private:
    ClipMonitor();

    QList<ClipData> history;
    QString lastText;
};
