#pragma once
// The main window's form block: one pointer per widget of the form, built the
// way a designer form is set up. GUI thread; owned by the main window.
class PhonePanel;
class PListView;
class QMainWindow;
class QWidget;

class MainWindowForm {
public:
    void setupUi(QMainWindow* window);

    QWidget* widget = nullptr; // the central widget
    // The device list beside the tile grid; children of the central widget.
    PListView* listView = nullptr;
    PhonePanel* phonePanel = nullptr;
};
