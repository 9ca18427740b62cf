#pragma once
// A painted button of the control window's side panels: an icon at the left
// and a title beside it, in the control window's blue palette. A release
// clicks wherever the pointer is, as long as the press came first. GUI thread
// only; owns its icon.
#include <QPixmap>
#include <QString>
#include <QWidget>

class MyButtonHorizon : public QWidget {
    Q_OBJECT

public:
    explicit MyButtonHorizon(QWidget* parent = nullptr);

signals:
    void clicked();
    void LeftClicked();
    void RightClicked();
    void CheckedChanged(bool checked);

public slots:
    void setIcon(QPixmap pixmap);
    void setTitle(QString title);
    void setTooltip1(QString tooltip);
    QString title();
    // Emits CheckedChanged every time, also when the value is unchanged.
    void setChecked(bool checked);
    bool isChecked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered = false;
    bool pressed = false;
    QPixmap icon;
    QString titleText;
    int iconSize = 20;
    bool checked = false;
};
