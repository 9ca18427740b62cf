#pragma once
// The resolution and DPI editor: two sizes and a DPI, or a reset. The main
// window makes it and never shows it. Frameless top-level dialog; GUI thread.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TitleBar;

class FixDpi : public QDialog {
    Q_OBJECT
public:
    explicit FixDpi(QWidget* parent = nullptr);

    // Empties the three fields and clears the three flags.
    void clear();
    bool getReset() const { return reset; }
    bool getSetDpi() const { return setDpi; }
    bool getSetPx() const { return setPx; }
    int getPx1() const { return px1; }
    int getPx2() const { return px2; }
    int getDpi() const { return dpi; }

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_px1 = nullptr;
    QLineEdit* lineEdit_px2 = nullptr;
    QLineEdit* lineEdit_dpi = nullptr;
    QPushButton* btn_reset = nullptr;
    QPushButton* btn_ok = nullptr;

private:
    void onReset();
    void onOk();

    bool reset = false;
    bool setDpi = false;
    bool setPx = false;
    int px1 = 0;
    int px2 = 0;
    int dpi = 0;
};
