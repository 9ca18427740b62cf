#pragma once
// A phone's ordinal number and name. Made by its caller for each use; appears
// at the mouse cursor. GUI thread only.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TitleBar;

class OrderEdit : public QDialog {
    Q_OBJECT
public:
    explicit OrderEdit(QWidget* parent = nullptr);

    void setOrder(const QString& order);
    void setName(const QString& name);
    // The values stored by the last OK; empty before it.
    QString order() const { return storedOrder; }
    QString name() const { return storedName; }

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_order = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_name = nullptr;
    QPushButton* btn_cancle = nullptr;
    QPushButton* btn_ok = nullptr;

public slots:
    void on_btn_ok_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString storedOrder;
    QString storedName;
};
