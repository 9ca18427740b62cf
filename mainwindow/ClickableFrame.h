#pragma once
// The main form's frame beside the grid that tells when it is clicked with
// the left button (the press then goes on as usual). GUI thread only.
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
