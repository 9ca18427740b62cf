#pragma once
// The selected-count badge that follows the mouse over the tile grid: a blue
// pill with a phone outline and the number. GUI thread only; owned by the
// main window, transparent for the mouse.
#include <QSize>
#include <QWidget>

class FloatNumWidget : public QWidget {
    Q_OBJECT
public:
    explicit FloatNumWidget(QWidget* parent = nullptr);

    int number = 20;

    // The badge's size for a number: 46 x 24 below two digits, else
    // (10 x digits + 36) x 24.
    static QSize sizeFor(int number);
    // Fixes the widget to sizeFor(number).
    void fitSize();

public slots:
    // Stores the number, fits the size, shows the badge only above 1.
    void setNumber(int newNumber);

protected:
    void paintEvent(QPaintEvent* event) override;
};
