#include "control/sdl/ControlWindowSdl.h"

#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/Options.h"
#include "phoneview/tile/Phone.h"
#include "platform/NativeWindow.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

#include <SDL.h>

namespace {

// The tiles of the selected, visible list rows, in device order.
QVector<std::shared_ptr<Phone>> registrySelectedPhones()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return {};
    const std::vector<std::shared_ptr<Phone>> tiles =
        registry->tilesOf(registry->syncTargets(Device::SyncRows::AllSelected));
    return QVector<std::shared_ptr<Phone>>(tiles.begin(), tiles.end());
}

std::mutex sourceMutex; // guards selectedSource
ControlWindowSdl::SelectedPhones selectedSource = registrySelectedPhones;

} // namespace

ControlWindowSdl::ControlWindowSdl(QWidget* host, int offsetX, int offsetY, int width, int height)
    : host(host), offsetX(offsetX), offsetY(offsetY), areaWidth(width), areaHeight(height)
{
    // On failure the constructor returns with no window and ready not set; the methods that use
    // the window test it first.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        qCritical().noquote() << "SDL video:" << SDL_GetError();
        return;
    }
    const QPoint at = host ? host->pos() : QPoint();
    // Created hidden; setControlPhone() or showWindow(true) brings it up.
    window = SDL_CreateWindow("ControlWindow", at.x() + offsetX, at.y() + offsetY, width, height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) {
        qCritical().noquote() << "SDL window:" << SDL_GetError();
        return;
    }
    handle = platform::nativeWindowHandle(window);
    // An event type of its own lets stopEventLoop() wake the loop without being mistaken for
    // input.
    stopEventType = SDL_RegisterEvents(1);
    ready = true;
}

ControlWindowSdl::~ControlWindowSdl()
{
    {
        std::lock_guard<std::mutex> lock(renderMutex);
        // The order matters: destroying a renderer also frees its textures, and both must go
        // before the window they draw to.
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        texture = nullptr;
        renderer = nullptr;
    }
    if (window)
        SDL_DestroyWindow(window);
    std::lock_guard<std::mutex> lock(phoneMutex);
    controlled.reset();
    syncPhones.clear();
}

bool ControlWindowSdl::hasControlPhone()
{
    return controlledPhone() != nullptr;
}

void ControlWindowSdl::releaseControlPhone()
{
    clearControlPhoneList();
    std::shared_ptr<Phone> phone;
    {
        std::lock_guard<std::mutex> lock(phoneMutex);
        // The phone is moved out under the lock and called after it is released, so a call back
        // into a method that takes phoneMutex cannot block.
        phone = std::move(controlled);
        controlled.reset();
    }
    if (!phone)
        return;
    phone->setInControl(false);
    // The phone falls back to the selection state that the option prescribes.
    phone->pSetSelected(cb_main_selected.get());
}

void ControlWindowSdl::setControlPhone(std::shared_ptr<Phone> phone)
{
    // Must come before the move below, which leaves phone empty.
    if (cb_main_selected.get() && phone)
        phone->pSetSelected(true);
    {
        std::lock_guard<std::mutex> lock(phoneMutex);
        controlled = std::move(phone);
    }
    // A newly set phone starts with both toggles off.
    toggleA = false;
    toggleB = false;
    if (host) {
        host->show();
        host->setMouseTracking(true);
    }
    if (window)
        SDL_ShowWindow(window);
}

void ControlWindowSdl::appendControlPhone(std::shared_ptr<Phone> phone)
{
    std::lock_guard<std::mutex> lock(phoneMutex);
    syncPhones.append(std::move(phone));
}

void ControlWindowSdl::clearControlPhoneList()
{
    std::lock_guard<std::mutex> lock(phoneMutex);
    syncPhones.clear();
}

QString ControlWindowSdl::controlPhoneId()
{
    const std::shared_ptr<Phone> phone = controlledPhone();
    return phone ? phone->getId() : QString();
}

void ControlWindowSdl::moveTo(int x, int y)
{
    // With an offset of 10, 40 a host at 100, 50 puts the window at 110, 90.
    if (window)
        SDL_SetWindowPosition(window, x + offsetX, y + offsetY);
}

void ControlWindowSdl::setOffset(int x, int y)
{
    // Only stores the values; the window itself moves at the next moveTo().
    offsetX = x;
    offsetY = y;
}

void ControlWindowSdl::setGeometry(const QRect& r)
{
    if (!window)
        return;
    // Held for the whole resize so that two cannot interleave; renderMutex is taken inside it,
    // which fixes the lock order.
    QMutexLocker lock(&resizeMutex);
    areaWidth = r.width();
    areaHeight = (host ? host->height() : r.height()) - offsetY;
    // The position is used as given, without adding the offsets as moveTo() does.
    SDL_SetWindowPosition(window, r.x(), r.y());
    SDL_SetWindowSize(window, r.width(), r.height());
    clearWhite();
    if (textureWanted)
        recreateRenderer();
}

bool ControlWindowSdl::setFrameSize(int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(renderMutex);
        // Without a texture the same size is not skipped, so a creation that failed before is
        // tried again.
        if (texture && frameWidth == width && frameHeight == height)
            return false;
        frameWidth = static_cast<quint16>(width);
        frameHeight = static_cast<quint16>(height);
    }
    // Called outside the block above because it locks renderMutex itself. The true below says that
    // the new size was taken, not that a texture exists.
    recreateRenderer();
    return true;
}

void ControlWindowSdl::showWindow(bool show)
{
    if (!window)
        return;
    if (show) {
        SDL_ShowWindow(window);
        return;
    }
    SDL_HideWindow(window);
    // Hiding also gives up the phone and the sync list; showing the window again does not bring
    // them back.
    releaseControlPhone();
}

void ControlWindowSdl::setVisible(bool value)
{
    visible = value;
}

void ControlWindowSdl::activate()
{
    platform::activateNativeWindow(window);
}

void ControlWindowSdl::clearWhite()
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(renderMutex);
    // A window holds one renderer at a time: reuse it when there is one.
    SDL_Renderer* r = renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r)
        return;
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    // A temporary renderer must go, or recreateRenderer() could not create its own for this
    // window.
    if (r != renderer)
        SDL_DestroyRenderer(r);
}

void ControlWindowSdl::toggle(bool second)
{
    bool& flag = second ? toggleB : toggleA;
    flag = !flag;
}

void ControlWindowSdl::setSelectedPhonesSource(SelectedPhones source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    selectedSource = std::move(source);
}

double ControlWindowSdl::fitScale(int frameWidth, int frameHeight, int areaWidth, int areaHeight)
{
    // Whole hundredths, so that no rounding of repeated subtraction decides.
    int hundredths = 100;
    // Counts down from 100 until both sides fit, so the result lies between 0.01 and 1 and never
    // enlarges. A 1080 x 2400 frame in a 360 x 800 area gives 0.33: at 34 the width needs 36720
    // against 36000, at 33 it needs 35640 and the height 79200 against 80000.
    while (hundredths > 1 &&
           (frameWidth * hundredths > areaWidth * 100 || frameHeight * hundredths > areaHeight * 100))
        --hundredths;
    return hundredths / 100.0;
}

QString ControlWindowSdl::rendererName()
{
    std::lock_guard<std::mutex> lock(renderMutex);
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0)
        return QString();
    return QString::fromUtf8(info.name);
}

double ControlWindowSdl::currentScale()
{
    std::lock_guard<std::mutex> lock(renderMutex);
    return scale;
}

QRect ControlWindowSdl::drawingRect()
{
    std::lock_guard<std::mutex> lock(renderMutex);
    return drawRect;
}

void ControlWindowSdl::recreateRenderer()
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(renderMutex);
    if (texture)
        SDL_DestroyTexture(texture);
    // The window accepts only one renderer, so the old one is destroyed before a new one is
    // requested.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        qDebug().noquote() << "SDL: no accelerated renderer, using software:" << SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) {
        qCritical().noquote() << "SDL renderer:" << SDL_GetError();
        // Scale and drawing rectangle keep their previous values in this case.
        return;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, frameWidth,
                                frameHeight);
    if (texture) {
        // Set only on success, so these two give the size of a texture that was really created.
        textureWidth = frameWidth;
        textureHeight = frameHeight;
    } else {
        qCritical().noquote() << "SDL texture:" << SDL_GetError();
    }
    scale = fitScale(frameWidth, frameHeight, areaWidth, areaHeight);
    // Starts at 0, 0 in the window and covers the whole area; handleEvent() ignores mouse
    // positions outside it.
    drawRect = QRect(0, 0, areaWidth, areaHeight);
}

void ControlWindowSdl::eventLoop()
{
    // Reset on entry so that the loop can be run again after a stop.
    stopRequested = false;
    SDL_Event event;
    while (!stopRequested) {
        // Blocks until an event arrives; an error does not end the loop.
        if (SDL_WaitEvent(&event) != 1)
            continue;
        if (stopEventType != 0 && event.type == stopEventType) {
            stopRequested = true;
            break;
        }
        handleEvent(event);
    }
}

void ControlWindowSdl::stopEventLoop()
{
    SDL_Event event{};
    event.type = stopEventType;
    // A pushed event is needed because the loop sleeps in SDL_WaitEvent, where setting the flag
    // alone would go unnoticed. SDL allows this call from other threads.
    SDL_PushEvent(&event);
}

void ControlWindowSdl::handleEvent(const SDL_Event& event)
{
    // Stands before the test for a phone, so the host is activated even when none is controlled.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && host) {
        // The host is a widget of the GUI thread; it is asked there.
        QMetaObject::invokeMethod(
            host,
            [h = QPointer<QWidget>(host)] {
                // The host may have been destroyed between posting and running, which the QPointer
                // shows as null.
                if (h && !h->isActiveWindow())
                    h->activateWindow();
            },
            Qt::QueuedConnection);
    }
    if (!hasControlPhone())
        return;
    QRect rect;
    double s = 1.0;
    {
        // Copied in one locked step so that rectangle and scale belong together, and the lock is
        // not held while phones are called.
        std::lock_guard<std::mutex> lock(renderMutex);
        rect = drawRect;
        s = scale;
    }
    InputCall call;
    call.type = static_cast<int>(event.type);
    bool mouse = true;
    auto inside = [&rect](int x, int y) { return rect.contains(x, y); };
    auto mapped = [&](int x, int y) {
        // Turns a window position into a frame position: at scale 0.33, x = 165 becomes 500.
        call.x = static_cast<float>((x - rect.x()) / s);
        call.y = static_cast<float>((y - rect.y()) / s);
    };
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        mouse = false;
        call.kind = InputCall::Key;
        call.code = event.key.keysym.sym;
        call.scanCode = event.key.keysym.scancode;
        call.modifiers = event.key.keysym.mod;
        call.repeat = event.key.repeat;
        break;
    case SDL_TEXTINPUT:
        mouse = false;
        call.kind = InputCall::Text;
        // Copies the text, so the call does not depend on the event's buffer.
        call.text = QByteArray(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (!inside(event.motion.x, event.motion.y))
            return;
        call.kind = InputCall::Move;
        mapped(event.motion.x, event.motion.y);
        // The relative motion stays in window pixels; only the position is scaled.
        call.dx = static_cast<float>(event.motion.xrel);
        call.dy = static_cast<float>(event.motion.yrel);
        call.state = static_cast<int>(event.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!inside(event.button.x, event.button.y))
            return;
        call.kind = InputCall::Button;
        mapped(event.button.x, event.button.y);
        call.code = event.button.button;
        // The event names just the button that changed; the mask of all held buttons comes from
        // SDL_GetMouseState.
        call.state = static_cast<int>(SDL_GetMouseState(nullptr, nullptr));
        break;
    case SDL_MOUSEWHEEL: {
        int mx = 0;
        int my = 0;
        // event.wheel.x and y are scroll amounts, so the pointer position has to be asked for
        // separately.
        call.state = static_cast<int>(SDL_GetMouseState(&mx, &my));
        if (!inside(mx, my))
            return;
        call.kind = InputCall::Wheel;
        mapped(mx, my);
        call.dx = static_cast<float>(event.wheel.x);
        call.dy = static_cast<float>(event.wheel.y);
        break;
    }
    default:
        // Other event types, window events among them, do not reach the phones.
        return;
    }
    // An entry can be null, for instance when the controlled phone was released after the check
    // above.
    for (const std::shared_ptr<Phone>& phone : targets(mouse))
        if (phone)
            deliver(phone, call);
}

void ControlWindowSdl::deliver(const std::shared_ptr<Phone>& phone, const InputCall& call)
{
    // The kind tells what the shared fields mean: code is a key symbol for Key and a button number
    // for Button, and dx and dy are motion for Move but scroll steps for Wheel.
    switch (call.kind) {
    case InputCall::Key:
        phone->msg_key(static_cast<quint32>(call.type), call.code, call.scanCode,
                       static_cast<quint16>(call.modifiers), static_cast<quint8>(call.repeat));
        break;
    case InputCall::Text:
        // The pointer is valid only as long as call lives.
        phone->control_char(call.text.constData());
        break;
    case InputCall::Move:
        phone->msg_mouseMove(call.x, call.y, call.dx, call.dy, call.state);
        break;
    case InputCall::Button:
        phone->msg_mouseButton(call.x, call.y, static_cast<quint32>(call.type), call.code, call.state);
        break;
    case InputCall::Wheel:
        phone->msg_mouseWheel(call.x, call.y, static_cast<int>(call.dx), static_cast<int>(call.dy),
                              call.state);
        break;
    }
}

QVector<std::shared_ptr<Phone>> ControlWindowSdl::targets(bool mouse)
{
    if (!Device::DeviceManager::syncOn(mouse ? Device::InputKind::Pointer : Device::InputKind::Keys))
        return {controlledPhone()};
    std::lock_guard<std::mutex> lock(sourceMutex);
    return selectedSource ? selectedSource() : QVector<std::shared_ptr<Phone>>();
}

std::shared_ptr<Phone> ControlWindowSdl::controlledPhone()
{
    std::lock_guard<std::mutex> lock(phoneMutex);
    // Returns a shared copy, so the phone stays alive for the caller even if another thread
    // releases it meanwhile.
    return controlled;
}
