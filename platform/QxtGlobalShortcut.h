#pragma once
// A system-wide hot-key: while it is registered, pressing its key chord
// anywhere on the desktop emits activated(), even while another program has
// the focus. GUI thread only; activation arrives through the application's
// native event filter. A chord that another program already holds, or that
// another shortcut of this process holds, does not register, and the
// shortcut then reports itself disabled. The shortcut owns its registration
// and gives it back when destroyed.
#include <QKeySequence>
#include <QObject>

class QxtGlobalShortcut : public QObject {
    Q_OBJECT
public:
    explicit QxtGlobalShortcut(QObject* parent = nullptr);
    explicit QxtGlobalShortcut(const QKeySequence& shortcut, QObject* parent = nullptr);
    ~QxtGlobalShortcut() override;

    QKeySequence shortcut() const { return key; }
    // Gives back the old chord and registers the first chord of the new
    // sequence; false when the system refused it (or the sequence is empty).
    bool setShortcut(const QKeySequence& shortcut);

    // True while the chord is registered and activation is switched on.
    bool isEnabled() const { return registered && enabled; }
    bool isRegistered() const { return registered; }
    // Switches activation on or off; the registration stays.
    void setEnabled(bool on) { enabled = on; }

signals:
    void activated();

private:
    QKeySequence key;
    bool registered = false;
    bool enabled = true;
};
