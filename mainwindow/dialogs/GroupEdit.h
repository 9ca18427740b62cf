#pragma once
// The group name and its hot-key: the key field captures key presses and
// shows them as a portable key sequence. Made by its caller for each use;
// appears at the mouse cursor. GUI thread only.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TitleBar;

class GroupEdit : public QDialog {
    Q_OBJECT
public:
    explicit GroupEdit(QWidget* parent = nullptr);

    void setName(const QString& name);
    void setKey(const QString& key);
    // The current field texts.
    QString name() const;
    QString key() const;
    void disableName(bool disable);
    void setAddTitle();

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_name = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_key = nullptr;
    QPushButton* btn_cancle = nullptr;
    QPushButton* btn_ok = nullptr;

public slots:
    void on_btn_ok_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString storedName;
    QString storedKey;
};
