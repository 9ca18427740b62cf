#include "tools/phonegrid-demo/DemoControlWindow.h"

#include "control/view/ControlWindowQOpenGL.h"

#include <QCloseEvent>
#include <QVBoxLayout>

DemoControlWindow::DemoControlWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("control"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    controlView = new ControlWindowQOpenGL(this);
    layout->addWidget(controlView);
    // 405 by 720 is an upright 9:16 picture.
    resize(405, 720);
}

void DemoControlWindow::closeEvent(QCloseEvent* event)
{
    controlView->releaseControlPhone();
    QWidget::closeEvent(event);
}
