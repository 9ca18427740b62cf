#pragma once
// The start number of a batch renumbering: the user types the first number,
// the last follows from the count of selected devices. Frameless top-level
// dialog, run modally by its caller. GUI thread only.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TitleBar;

class FixSn : public QDialog {
    Q_OBJECT
public:
    explicit FixSn(QWidget* parent = nullptr);

    // Fills the first and last number and the title with the count.
    void setSn(int start, int num);
    // The start number; 0 when the field is empty.
    int getSn() const;

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_start = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_end = nullptr;
    QPushButton* pushButton = nullptr;

private:
    void followStart(const QString& text);

    int count = 1;
};
