#pragma once
// The local-phone cover: the USB debugging conditions beside a picture, and
// a link button that starts the USB tutorial program. GUI thread only.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class CoverWidget : public QWidget {
    Q_OBJECT
public:
    explicit CoverWidget(QWidget* parent = nullptr);

    QFrame* frame = nullptr;
    QFrame* frame_2 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QPushButton* pushButton = nullptr;

private:
    void startUsbTutorial();
};
