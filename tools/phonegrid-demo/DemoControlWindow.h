#pragma once
// The demo's control window: a plain window around the client's control view,
// which the grid hands its double-clicked phone to. Closing the window gives
// the phone back to its tile. GUI thread only.
#include <QWidget>

class ControlWindowQOpenGL;

class DemoControlWindow : public QWidget {
    Q_OBJECT

public:
    explicit DemoControlWindow(QWidget* parent = nullptr);

    // The grid's main render.
    ControlWindowQOpenGL* view() const { return controlView; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ControlWindowQOpenGL* controlView;
};
