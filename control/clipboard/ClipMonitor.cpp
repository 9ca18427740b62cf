/*
 * Collects copied texts by polling and holds the list that the rest of the program edits. The run
 * loop queues checkClipboard, which filters what it finds and hands new text to addClip. The
 * editing methods change the list, save it, and then emit the whole list, so listeners can redraw
 * without asking for it.
 */
#include "control/clipboard/ClipMonitor.h"

#include "control/clipboard/ClipHistoryFile.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Password managers mark the texts they put on the clipboard this way.
bool markedSecret(const QMimeData* mime)
{
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    return mime && mime->hasFormat(hint) && mime->data(hint) == QByteArrayLiteral("secret");
}

} // namespace

ClipMonitor* ClipMonitor::instance()
{
    // The initializer runs once, and the file is read before a caller gets the pointer. The thread
    // is not started here; polling begins when start() is called.
    static ClipMonitor* monitor = [] {
        registerClipDataTypes();
        auto* made = new ClipMonitor;
        made->readFromFile();
        return made;
    }();
    return monitor;
}

ClipMonitor::ClipMonitor() : QThread(nullptr)
{
    setObjectName(QStringLiteral("clipboard"));
}

ClipMonitor::~ClipMonitor()
{
    saveToFile();
    requestInterruption();
    quit();
    // A running QThread must not be destroyed. The loop tests the flag between sleeps, so this can
    // block for about one poll interval.
    wait();
}

void ClipMonitor::run()
{
    while (!isInterruptionRequested()) {
        QMetaObject::invokeMethod(this, &ClipMonitor::checkClipboard, Qt::QueuedConnection);
        msleep(pollIntervalMs);
    }
}

void ClipMonitor::checkClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    // Because lastText outlives the entry, a deleted text does not come back while it is still on
    // the clipboard.
    if (text.isEmpty() || text == lastText)
        return;
    // Tested before lastText and the log line, so a marked text leaves no trace in either.
    if (markedSecret(clipboard->mimeData(QClipboard::Clipboard)))
        return;
    lastText = text;
    // The length only: the text may be a password.
    qDebug() << "ClipMonitor::run() textChanged: " << text.size();
    addClip(text);
}

void ClipMonitor::addClip(QString text)
{
    // A text already in the list keeps its place and its lock; only the signal is sent.
    bool known = false;
    for (const ClipData& entry : qAsConst(history))
        if (entry.text == text) {
            known = true;
            break;
        }
    if (!known) {
        // Removes the oldest unlocked entries until a place is free. With 16 entries, index 15
        // locked and 14 not, it drops 14 and stops at 15 entries. With all 16 locked nothing is
        // removed, and the new text is not stored.
        for (int i = history.size() - 1; history.size() >= maxEntries && i >= 0; --i)
            if (!history.at(i).locked)
                history.removeAt(i);
        if (history.size() < maxEntries) {
            history.prepend(ClipData{text, false});
            saveToFile();
        }
    }
    emit listUpdated(history);
}

QList<ClipData> ClipMonitor::deleteItem(QString text)
{
    for (int i = history.size() - 1; i >= 0; --i)
        if (history.at(i).text == text)
            history.removeAt(i);
    saveToFile();
    emit listUpdated(history);
    return history;
}

QList<ClipData> ClipMonitor::setLockState(QString text, bool locked)
{
    for (ClipData& entry : history)
        if (entry.text == text) {
            entry.locked = locked;
            saveToFile();
            break;
        }
    emit listUpdated(history);
    return history;
}

QList<ClipData> ClipMonitor::getList()
{
    return history;
}

void ClipMonitor::clear()
{
    history.clear();
    saveToFile();
    emit listUpdated(history);
}

void ClipMonitor::saveToFile()
{
    ClipHistoryFile::save(ClipHistoryFile::fileName(), history);
}

void ClipMonitor::readFromFile()
{
    ClipHistoryFile::load(ClipHistoryFile::fileName(), history);
}
