#pragma once
// The control window's panel of five extra phone actions (volume up and
// down, previous and next phone, shake). It only turns clicks into its five
// signals; the control window connects them and places the panel. GUI
// thread only; owns its form.
#include <QWidget>

class MyButtonHorizon;
class QFrame;
class QGridLayout;

class MoreButtons : public QWidget {
    Q_OBJECT

public:
    explicit MoreButtons(QWidget* parent = nullptr);

    struct Form {
        QGridLayout* gridLayout = nullptr;
        QFrame* frame = nullptr;
        QGridLayout* gridLayout_2 = nullptr;
        MyButtonHorizon* btn_vol1 = nullptr;
        MyButtonHorizon* btn_vol2 = nullptr;
        MyButtonHorizon* btn_last = nullptr;
        MyButtonHorizon* btn_next = nullptr;
        MyButtonHorizon* btn_shake = nullptr;
    };
    const Form& form() const { return ui; }

signals:
    void sigVolUp();
    void sigVolDown();
    void sigLast();
    void sigNext();
    void sigShake();

private:
    Form ui;
};
