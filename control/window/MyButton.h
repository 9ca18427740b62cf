#pragma once
// A painted tool button of the control window: a square icon over one or two
// title lines on the shared blue palette, with left and right clicks and a
// checked state drawn like hover. GUI thread only.
#include <QPixmap>
#include <QString>
#include <QWidget>

class MyButton : public QWidget {
    Q_OBJECT

public:
    explicit MyButton(QWidget* parent = nullptr);

    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    bool isIconVisible() const { return iconVisible; }
    bool isTitleVisible() const { return titleVisible; }
    int titleLineHeight() const { return titleHeight; }
    QString secondTitle() const { return title2; }

signals:
    void clicked();
    void LeftClicked();
    void RightClicked();
    void CheckedChanged(bool checked);

public slots:
    void setIcon(QPixmap pixmap);
    void setTitle(QString title, QString title2);
    void setTitle(QString title);
    void setTooltip1(QString tooltip);
    QString title();
    void setIconVisible(bool visible);
    void setTitleVisible(bool visible);
    void setChecked(bool checked);
    bool isChecked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyHeight(int h);

    bool hovered = false;
    bool pressed = false;
    QPixmap icon;
    QString title1;
    QString title2;
    int iconSize = 20;
    int titleHeight = 18;
    bool iconVisible = true;
    bool titleVisible = true;
    bool checked = false;
};
