/*
 * Ties a key sequence to a grab held by X11KeyGrabs, with registered telling whether this object
 * owns one. A new sequence gives up the old grab before it tries its own.
 */
#include "platform/QxtGlobalShortcut.h"

#include "platform/linux/X11KeyGrabs.h"

QxtGlobalShortcut::QxtGlobalShortcut(QObject* parent) : QObject(parent) {}

QxtGlobalShortcut::QxtGlobalShortcut(const QKeySequence& shortcut, QObject* parent) : QObject(parent)
{
    setShortcut(shortcut);
}

QxtGlobalShortcut::~QxtGlobalShortcut()
{
    // X11KeyGrabs keeps a plain pointer to this object, so its entry must go first.
    if (registered)
        X11KeyGrabs::instance().ungrab(this);
}

bool QxtGlobalShortcut::setShortcut(const QKeySequence& shortcut)
{
    if (registered) {
        X11KeyGrabs::instance().ungrab(this);
        registered = false;
    }
    key = shortcut;
    if (shortcut.isEmpty())
        return false;
    // Only the first chord of a sequence counts; its int packs key and modifier bits together.
    const int chord = shortcut[0];
    const auto modifiers = Qt::KeyboardModifiers(chord & int(Qt::KeyboardModifierMask));
    const int qtKey = chord & ~int(Qt::KeyboardModifierMask);
    registered = X11KeyGrabs::instance().grab(this, qtKey, modifiers);
    return registered;
}
