#pragma once
// The press, release, hover and check rules that the control window's painted
// buttons share: a release clicks wherever the pointer is, as long as the
// press came first; setChecked emits CheckedChanged every time, also when the
// value is unchanged. Subclasses paint. GUI thread only.
#include <QWidget>

class PaintedButton : public QWidget {
    Q_OBJECT

public:
    explicit PaintedButton(QWidget* parent = nullptr);

signals:
    void clicked();
    void LeftClicked();
    void RightClicked();
    void CheckedChanged(bool checked);

public slots:
    void setChecked(bool checked);
    bool isChecked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool hovered = false;
    bool pressed = false;
    bool checked = false;
};
