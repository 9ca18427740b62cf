// The wheel swipe: one notch becomes a vertical finger swipe, paced on the
// global pool. The pool task holds the swipe state and weak phones only, and
// hands each phone call to the GUI thread, so a view or tile that goes away
// mid-swipe is never touched.
#include "control/view/ControlWindowQOpenGL.h"

#include "phoneview/tile/Phone.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointF>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QWheelEvent>

#include <functional>

struct ControlWindowQOpenGL::SwipeState {
    QMutex wheelMutex; // guards wheelBusy and swipePoint
    bool wheelBusy = false;
    QPointF swipePoint;
    int wheelTimes = 14;
    int wheelDelay = 120;
    float wheelOffset = 0.023f;
};

namespace {

using WeakTargets = std::vector<std::weak_ptr<Phone>>;

// Runs call on the GUI thread for every target still alive then, in order.
void onGuiThread(const WeakTargets& targets, std::function<void(Phone&)> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [targets, call] {
            for (const std::weak_ptr<Phone>& weak : targets)
                if (std::shared_ptr<Phone> phone = weak.lock())
                    call(*phone);
        },
        Qt::QueuedConnection);
}

float clampUnit(float v)
{
    return qBound(0.0f, v, 1.0f);
}

} // namespace

void ControlWindowQOpenGL::readWheelSettings()
{
    wheel = std::make_shared<SwipeState>();
    QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
    wheel->wheelTimes = settings.value(QStringLiteral("wheelTimes"), 14).toInt();
    wheel->wheelDelay = settings.value(QStringLiteral("wheelDelay"), 120).toInt();
    wheel->wheelOffset = float(settings.value(QStringLiteral("wheelOffset"), 23).toInt()) / 1000.0f;
    settings.setValue(QStringLiteral("testTimes"), wheel->wheelTimes);
    settings.sync();
}

int ControlWindowQOpenGL::swipeSteps() const
{
    return wheel->wheelTimes;
}

int ControlWindowQOpenGL::swipeDelayMs() const
{
    return wheel->wheelDelay;
}

float ControlWindowQOpenGL::swipeOffset() const
{
    return wheel->wheelOffset;
}

bool ControlWindowQOpenGL::swipeRunning() const
{
    QMutexLocker lock(&wheel->wheelMutex);
    return wheel->wheelBusy;
}

void ControlWindowQOpenGL::wheelEvent(QWheelEvent* event)
{
    const QPoint p = transPoint(event->position().toPoint());
    const QPointF at = normalise(p, false);
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Only the sign decides the way; a smooth-scroll delta below one notch still swipes.
    if (delta == 0)
        return;
    std::vector<std::shared_ptr<Phone>> targets;
    targetPhones(MouseTargets, targets);
    if (targets.empty())
        return;
    WeakTargets weak(targets.begin(), targets.end());
    const float x = clampUnit(float(at.x()));
    const float y = clampUnit(float(at.y()));
    const float step = delta > 0 ? wheel->wheelOffset : -wheel->wheelOffset;
    std::shared_ptr<SwipeState> state = wheel;
    QThreadPool::globalInstance()->start([state, weak, x, y, step] {
        {
            QMutexLocker lock(&state->wheelMutex);
            if (state->wheelBusy)
                return;
            state->wheelBusy = true;
            state->swipePoint = QPointF(x, y);
        }
        onGuiThread(weak, [x, y](Phone& phone) { phone.msg_mouseButton(x, y, Phone::ButtonDown, 1, 0); });
        QThread::msleep(15);
        float sy = y;
        for (int i = 0; i < state->wheelTimes; ++i) {
            sy = clampUnit(sy + step);
            {
                QMutexLocker lock(&state->wheelMutex);
                state->swipePoint.setY(sy);
            }
            onGuiThread(weak, [x, sy](Phone& phone) { phone.msg_mouseMove(x, sy, 0, 0, 0); });
            QThread::msleep(10);
        }
        onGuiThread(weak, [x, sy](Phone& phone) { phone.msg_mouseButton(x, sy, Phone::ButtonUp, 1, 0); });
        if (state->wheelDelay > 0)
            QThread::msleep(ulong(state->wheelDelay));
        QMutexLocker lock(&state->wheelMutex);
        state->wheelBusy = false;
    });
}

void ControlWindowQOpenGL::liftSwipeFinger()
{
    QPointF at;
    {
        QMutexLocker lock(&wheel->wheelMutex);
        at = wheel->swipePoint;
    }
    std::vector<std::shared_ptr<Phone>> targets;
    targetPhones(MouseTargets, targets);
    for (const std::shared_ptr<Phone>& phone : targets)
        phone->msg_mouseButton(float(at.x()), float(at.y()), Phone::ButtonUp, 1, 0);
    QMutexLocker lock(&wheel->wheelMutex);
    wheel->wheelBusy = false;
}
