#pragma once
// One press and one release per physical key press, whatever Qt's auto-repeat
// flag says. X11 repeats a held key as release/press pairs with one
// timestamp, which Qt flags only when it sees the pair together; under load
// it does not, and a held key would reach the phone as many taps. A release
// of a held key is therefore kept back briefly: a press of the same key with
// the same timestamp makes it a repeat. A press of a key still held is a
// repeat too. When the widget loses the focus, the keys still held are
// released for the phone, since their real releases go elsewhere. GUI thread
// only; owned by the widget whose keys it sorts.
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QKeyEvent;

class HeldKeys : public QObject {
public:
    // Called with what the phone should see: a first press or a release;
    // repeats are never delivered.
    using Deliver = std::function<void(QKeyEvent* event, bool press)>;

    // How long a release waits for the press that would make it a repeat.
    static constexpr int releaseDelayMs = 30;

    HeldKeys(Deliver deliver, QObject* parent);
    ~HeldKeys() override;

    void press(QKeyEvent* event);
    void release(QKeyEvent* event);
    // Sends the releases kept back, oldest first (before other input).
    void flush();
    // Sends the kept-back releases, then a release of every key still held,
    // and forgets them (the focus or the phone changed).
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pending {
        std::unique_ptr<QKeyEvent> event;
        qint64 order = 0;
    };
    static int keyOf(const QKeyEvent* event);
    void sendPending(int key);

    Deliver deliver;
    std::map<int, std::unique_ptr<QKeyEvent>> held; // by key: its press
    std::map<int, Pending> pending;                 // by key
    qint64 nextOrder = 0;
    QTimer timer;
};
