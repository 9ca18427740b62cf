#pragma once
// The painted sync check box in the control window's title bar, on the shared
// blue palette. GUI thread only.
#include <QString>
#include <QWidget>

class MyCheckBox : public QWidget {
    Q_OBJECT

public:
    explicit MyCheckBox(QWidget* parent = nullptr);

    bool isChecked() const { return checked; }
    QString title() const { return titleText; }

signals:
    void CheckStateChanged(bool checked);

public slots:
    void setChecked(bool checked);
    void setTitle(QString title);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered = false;
    bool pressed = false;
    bool checked = false;
    QString titleText;
};
