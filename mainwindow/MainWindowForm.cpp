#include "mainwindow/MainWindowForm.h"

#include <QMainWindow>
#include <QWidget>

void MainWindowForm::setupUi(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1274, 800);
    window->setMinimumSize(1200, 800);
    window->setMouseTracking(true);
    window->setWindowTitle(QStringLiteral("MainWindow"));

    widget = new QWidget(window);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMouseTracking(true);
    window->setCentralWidget(widget);
}
