#pragma once
// A painted button of the control window's side panels: an icon at the left
// and a title beside it, in the control window's blue palette. A release
// clicks wherever the pointer is, as long as the press came first. GUI thread
// only; owns its icon.
#include "control/panels/PaintedButton.h"

#include <QPixmap>
#include <QString>

class MyButtonHorizon : public PaintedButton {
    Q_OBJECT

public:
    explicit MyButtonHorizon(QWidget* parent = nullptr);

public slots:
    void setIcon(QPixmap pixmap);
    void setTitle(QString title);
    void setTooltip1(QString tooltip);
    QString title();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap icon;
    QString titleText;
    int iconSize = 20;
};
