#pragma once
// A control window's video view drawn by SDL instead of OpenGL: a hidden,
// borderless "ControlWindow" kept off the task bar, placed over a host Qt
// widget, with an SDL renderer and a YV12 streaming texture, and input read
// from SDL's event queue and sent to the controlled phone (or, with the sync
// options on, to every selected phone). Abstract: frame drawing and the
// window-level calls are left to a subclass.
//
// Threads: construction, geometry, show/hide and the phone calls run on the
// GUI thread; eventLoop() blocks the thread it runs on, which must be the one
// that created the window (SDL pumps window-system events there).
// renderMutex guards renderer, texture, scale and drawRect; resizeMutex is
// held by a geometry change; phoneMutex guards controlled and syncPhones.
// The window, renderer and texture are owned; the host is not.
#include "control/render/ControlRender.h"

#include <QMutex>
#include <QRect>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QWidget;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

class ControlWindowSdl : public ControlRender {
public:
    ControlWindowSdl(QWidget* host, int offsetX, int offsetY, int width, int height);
    virtual ~ControlWindowSdl();
    ControlWindowSdl(const ControlWindowSdl&) = delete;
    ControlWindowSdl& operator=(const ControlWindowSdl&) = delete;

    bool hasControlPhone() override;
    void releaseControlPhone() override;
    void setControlPhone(std::shared_ptr<Phone> phone) override;
    void appendControlPhone(std::shared_ptr<Phone> phone) override;
    void clearControlPhoneList() override;
    QString controlPhoneId() override;

    void moveTo(int x, int y);
    void setOffset(int x, int y);
    void setGeometry(const QRect& r);
    // False when a texture of that size exists already.
    bool setFrameSize(int width, int height);
    void showWindow(bool show);
    void setVisible(bool visible);
    void activate();
    void clearWhite();
    // Waits for SDL events and handles them until stopEventLoop().
    void eventLoop();
    // Safe from any thread: the loop returns after the events queued before.
    void stopEventLoop();
    bool isReady() const { return ready; }
    void toggle(bool second);
    void nothing() {}

    // The phones of the selected, visible list rows, in device order: the
    // registry's unless a test supplies its own.
    using SelectedPhones = std::function<QVector<std::shared_ptr<Phone>>()>;
    static void setSelectedPhonesSource(SelectedPhones source);

    // Scale of a frame inside an area: from 1.0 down by 0.01 until it fits,
    // never below 0.01.
    static double fitScale(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

    SDL_Window* sdlWindow() const { return window; }
    quintptr nativeHandle() const { return handle; }
    // Name of the current renderer's driver; empty before the first one.
    QString rendererName();
    double currentScale();
    QRect drawingRect();
    bool textureWanted = false;

protected:
    // One input call of the event loop, for one target.
    struct InputCall {
        enum Kind { Key, Text, Move, Button, Wheel } kind = Key;
        int type = 0;
        int code = 0; // key code, button number
        int scanCode = 0;
        int modifiers = 0;
        int repeat = 0;
        float x = 0;
        float y = 0;
        float dx = 0; // motion; wheel x
        float dy = 0; // motion; wheel y
        int state = 0;
        QByteArray text;
    };
    // Sends the call to the phone (the Phone input operation of its kind).
    virtual void deliver(const std::shared_ptr<Phone>& phone, const InputCall& call);
    void handleEvent(const SDL_Event& event);

private:
    void recreateRenderer();
    QVector<std::shared_ptr<Phone>> targets(bool mouse);
    std::shared_ptr<Phone> controlledPhone();

    bool ready = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    quint16 textureWidth = 0;
    quint16 textureHeight = 0;
    QRect drawRect;
    std::mutex phoneMutex;
    std::shared_ptr<Phone> controlled;
    QVector<std::shared_ptr<Phone>> syncPhones;
    QWidget* host = nullptr;
    int offsetX = 0;
    int offsetY = 0;
    int areaWidth = 0;
    int areaHeight = 0;
    quintptr handle = 0;
    std::mutex renderMutex;
    double scale = 1.0;
    bool visible = true;
    QMutex resizeMutex;
    bool toggleA = false;
    bool toggleB = false;
    quint16 frameWidth = 0;
    quint16 frameHeight = 0;
    quint32 stopEventType = 0;
    std::atomic<bool> stopRequested{false};
};
