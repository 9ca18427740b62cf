#pragma once
// The main form's frame that holds the docked control window; tells the main
// window of a left press. GUI thread only.
#include <QFrame>

class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
