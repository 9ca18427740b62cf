#pragma once
// The render side of a control window's video view, as a tile sees it. Tiles
// hold plain pointers to it and never own it; every call comes from the GUI
// thread. The destructor is protected: nobody deletes a window through this.
#include <QImage>
#include <QString>

#include <memory>

struct AVFrame;
class Phone;

class ControlRender {
public:
    virtual bool hasControlPhone() = 0;
    virtual void releaseControlPhone() = 0;
    virtual void clearFrame() = 0;
    virtual void renderTexture(AVFrame* frame, int clockwise) = 0;
    virtual void renderImage(QImage img, int clockwise, int screenRotation) = 0;
    virtual void setControlPhone(std::shared_ptr<Phone> phone) = 0;
    virtual void appendControlPhone(std::shared_ptr<Phone> phone) = 0;
    virtual void clearControlPhoneList() = 0;
    virtual QString controlPhoneId() = 0;
    virtual void onPlayInfo(QString info) = 0;
    virtual void raiseControlWindow() = 0;
    virtual void closeControlSig() = 0;

protected:
    ControlRender() = default;
    ~ControlRender() = default;
    ControlRender(const ControlRender&) = default;
    ControlRender& operator=(const ControlRender&) = default;
};
