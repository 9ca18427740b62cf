#pragma once
// A bare control window for the demo: the phone a double click hands over is
// shown large, clicks and keys on it go to that phone, closing it gives the
// phone back to its tile. GUI thread only; holds the controlled tile.
#include "control/ControlRender.h"

#include <QWidget>

#include <memory>

class QYUVOpenGLWidget;

class DemoControlWindow : public QWidget, public ControlRender {
    Q_OBJECT

public:
    explicit DemoControlWindow(QWidget* parent = nullptr);

    bool hasControlPhone() override;
    void releaseControlPhone() override;
    void clearFrame() override;
    void renderTexture(AVFrame* frame, int clockwise) override;
    void renderImage(QImage img, int clockwise, int screenRotation) override;
    void setControlPhone(std::shared_ptr<Phone> phone) override;
    void appendControlPhone(std::shared_ptr<Phone> phone) override;
    void clearControlPhoneList() override;
    QString controlPhoneId() override;
    void onPlayInfo(QString info) override;
    void raiseControlWindow() override;
    void closeControlSig() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QYUVOpenGLWidget* view;
    std::shared_ptr<Phone> phone;
};
