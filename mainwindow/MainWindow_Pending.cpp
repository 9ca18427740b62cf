#include "mainwindow/MainWindow.h"

// Placeholders for slots whose code lands with the groups, per-phone and
// batch files; each file removes its own from here.

void MainWindow::moveToGroup(QString) {}

void MainWindow::clearGroup() {}

QString MainWindow::groupNameAt(int)
{
    return QString();
}

void MainWindow::uploadFiles(QString, QWidget*) {}
