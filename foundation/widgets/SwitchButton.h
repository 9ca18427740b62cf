#pragma once
// An on/off switch drawn as a pill-shaped track with a round knob that jumps
// or slides (10 ms steps) to its end. GUI thread only; the slide timer is a
// child of the switch.
#include <QColor>
#include <QWidget>

class QTimer;

class SwitchButton : public QWidget {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    int getSpace() const { return space; }
    int getRadius() const { return radius; }
    bool isChecked() const { return checked; }
    bool getShowText() const { return showText; }
    bool getShowCircle() const { return showCircle; }
    bool getAnimation() const { return animation; }
    QColor getBgColorOn() const { return bgColorOn; }
    QColor getBgColorOff() const { return bgColorOff; }
    QColor getSliderColorOn() const { return sliderColorOn; }
    QColor getSliderColorOff() const { return sliderColorOff; }
    QColor getTextColor() const { return textColor; }
    QString getTextOn() const { return textOn; }
    QString getTextOff() const { return textOff; }
    int getSlideStep() const { return slideStep; }
    int getKnobOffset() const { return knobOffset; }
    int getTargetOffset() const { return targetOffset; }

signals:
    void statusChanged(bool checked);

public slots:
    void updateValue();
    // Flips to v, announces it, then moves the knob.
    void setValue(bool v);
    void setSpace(int space);
    void setRadius(int radius);
    // Stores the state and repaints; announces nothing and leaves the knob.
    void setChecked(bool checked);
    void setShowText(bool show);
    void setShowCircle(bool show);
    void setAnimation(bool ok);
    void setBgColorOn(QColor color);
    void setBgColorOff(QColor color);
    void setSliderColorOn(QColor color);
    void setSliderColorOff(QColor color);
    void setTextColor(QColor color);
    void setTextOn(QString text);
    void setTextOff(QString text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void aimKnob();

    int space = 2;
    int radius = 5;
    bool checked = false;
    bool showText = false;
    bool showCircle = false;
    bool animation = false;
    QColor bgColorOn;
    QColor bgColorOff;
    QColor sliderColorOn{255, 255, 255};
    QColor sliderColorOff{255, 255, 255};
    QColor textColor;
    QString textOn;
    QString textOff;
    QTimer* slideTimer;
    int slideStep = 0;
    int knobOffset = 0;
    int targetOffset = 0;
    // The end the knob was last sent to; setChecked leaves it alone.
    bool knobOn = false;
};
