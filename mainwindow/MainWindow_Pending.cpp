#include "mainwindow/MainWindow.h"

// Placeholders for slots whose code lands with the groups, per-phone and
// batch files; each file removes its own from here.

void MainWindow::mulitActSlot(QString, bool) {}

void MainWindow::arrangeWindows(int) {}

void MainWindow::updateWindowLevels() {}
