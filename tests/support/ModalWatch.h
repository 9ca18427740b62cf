#pragma once
// Answers the modal windows and menus that a slot under test opens and waits
// on: while the watch lives, each newly visible top-level widget or popup of
// type T is handed once to the step, from a 30 ms timer of the GUI thread
// (so the step runs inside the slot's own local event loop). Header only.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T> class ModalWatch {
public:
    explicit ModalWatch(std::function<void(T*)> step) : step_(std::move(step))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(30);
    }
    int seen() const { return seen_.size(); }

private:
    void look()
    {
        QList<QWidget*> candidates = QApplication::topLevelWidgets();
        if (QWidget* popup = QApplication::activePopupWidget())
            candidates.prepend(popup);
        for (QWidget* w : candidates) {
            T* t = qobject_cast<T*>(w);
            if (!t || !t->isVisible() || seen_.contains(w))
                continue;
            seen_.append(w);
            step_(t);
            return;
        }
    }

    std::function<void(T*)> step_;
    QTimer timer_;
    QList<QPointer<QWidget>> seen_;
};
