#pragma once
// A progress bar drawn as a translucent rounded track with a rounded fill,
// repainted every 50 ms while its value is not 0. GUI thread only; the
// repaint timer is a child of the bar.
#include <QProgressBar>

class QTimer;

class MyProcessBar : public QProgressBar {
    Q_OBJECT
public:
    explicit MyProcessBar(QWidget* parent = nullptr);

public slots:
    void sltTimerOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer;
};
