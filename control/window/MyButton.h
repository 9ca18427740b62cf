#pragma once
// A painted tool button of the control window: a square icon over one or two
// title lines on the shared blue palette, with left and right clicks and a
// checked state drawn like hover. GUI thread only.
#include "control/panels/PaintedButton.h"

#include <QFont>
#include <QPixmap>
#include <QString>

class MyButton : public PaintedButton {
    Q_OBJECT

public:
    explicit MyButton(QWidget* parent = nullptr);

    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    bool isIconVisible() const { return iconVisible; }
    bool isTitleVisible() const { return titleVisible; }
    int titleLineHeight() const { return titleHeight; }
    QString secondTitle() const { return title2; }
    // The face and size of the title lines.
    static QFont titleFont();

public slots:
    void setIcon(QPixmap pixmap);
    void setTitle(QString title, QString title2);
    void setTitle(QString title);
    void setTooltip1(QString tooltip);
    QString title();
    void setIconVisible(bool visible);
    void setTitleVisible(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyHeight(int h);

    QPixmap icon;
    QString title1;
    QString title2;
    int iconSize = 20;
    int titleHeight = 18;
    bool iconVisible = true;
    bool titleVisible = true;
};
