#pragma once
// The title bar of the frameless base window: icon, title and up to four
// window buttons as child widgets, styled from the resource bundle. It
// announces its buttons by signals and drags its parent window. GUI thread
// only; a child of the window it moves.
#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

class MyTitleBar : public QWidget {
    Q_OBJECT

public:
    explicit MyTitleBar(QWidget* parent);

    void setBackgroundColor(int r, int g, int b);
    void setTitleIcon(const QString& path, QSize size);
    void setTitleText(const QString& text, int fontPointSize);
    void setTitleWidth(int width);
    // 0: minimise and close; 1: minimise, maximise/restore and close;
    // 2: close only. Hides buttons, never shows one.
    void setButtonType(int type);
    void startTitleRoll();
    void setWindowBorderWidth(int width);
    void storeRestoreGeometry(QPoint pos, QSize size);
    void storedRestoreGeometry(QPoint& pos, QSize& size);
    void loadStyleSheet(const QString& name);

signals:
    void signalButtonMinClicked();
    void signalButtonRestoreClicked();
    void signalButtonMaxClicked();
    void signalButtonCloseClicked();

public slots:
    void onButtonMinClicked();
    void onButtonRestoreClicked();
    void onButtonMaxClicked();
    void onButtonCloseClicked();
    void onRollTitle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* icon;
    QLabel* titleContent;
    QPushButton* buttonMin;
    QPushButton* buttonRestore;
    QPushButton* buttonMax;
    QPushButton* buttonClose;
    int colorR = 153;
    int colorG = 153;
    int colorB = 153;
    QPoint restorePos{0, 0};
    QSize restoreSize;
    bool isPressed = false;
    QPoint startMovePos;
    QTimer titleRollTimer;
    QString titleText;
    int buttonType = 1;
    int windowBorderWidth = 0;
};
