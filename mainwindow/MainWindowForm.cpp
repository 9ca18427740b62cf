#include "mainwindow/MainWindowForm.h"

#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"

#include <QHBoxLayout>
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

    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    listView = new PListView(widget);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setFixedWidth(270);
    phonePanel = new PhonePanel(widget);
    phonePanel->setObjectName(QStringLiteral("phonePanel"));
    layout->addWidget(listView);
    layout->addWidget(phonePanel, 1);
}
