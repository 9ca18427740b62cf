#pragma once
// The process-wide list of this program's key grabs on the X11 root window,
// and the native event filter that turns their key presses into the owning
// shortcut's activated(). GUI thread only (the filter runs there too).
#include <QAbstractNativeEventFilter>
#include <QtGlobal>

#include <cstdint>
#include <vector>

class QxtGlobalShortcut;

class X11KeyGrabs : public QAbstractNativeEventFilter {
public:
    static X11KeyGrabs& instance();

    // Grabs the chord for owner; false without an X11 display, for a key
    // with no key code here, when another client holds the chord, or when
    // another shortcut of this process holds it.
    bool grab(QxtGlobalShortcut* owner, int qtKey, Qt::KeyboardModifiers modifiers);
    // Releases every grab that owner holds.
    void ungrab(QxtGlobalShortcut* owner);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    struct Grab {
        std::uint8_t keycode;
        std::uint16_t mods;
        QxtGlobalShortcut* owner;
    };

    std::vector<Grab> grabs;
};
