#pragma once
// A frameless, translucent window with its own title bar of child widgets;
// turns the bar's button signals into minimise, maximise, restore and close.
// The message box is built on it. GUI thread only; owns its title bar.
#include <QWidget>

class MyTitleBar;

class BaseWindow : public QWidget {
    Q_OBJECT

public:
    explicit BaseWindow(QWidget* parent = nullptr);

    // Appends ":/resource/msg/<name>.css" to the window's style sheet.
    void loadStyleSheet(const QString& name);

    MyTitleBar* titleBar;

public slots:
    void onButtonMinClicked();
    void onButtonRestoreClicked();
    void onButtonMaxClicked();
    void onButtonCloseClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
};
