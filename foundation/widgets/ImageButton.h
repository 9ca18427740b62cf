#pragma once
// A button drawn from three pictures (normal, hover, pressed), stretched over
// the whole widget. GUI thread only; the pictures belong to the button.
#include <QPixmap>
#include <QWidget>

class ImageButton : public QWidget {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);

    void setNormalImage(const QString& path);
    void setHoverImage(const QString& path);
    void setPressedImage(const QString& path);

    // 0 normal, 1 hover, 2 pressed.
    int getState() const { return state; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap normal;
    QPixmap hover;
    QPixmap pressed;
    int state = 0;
};
