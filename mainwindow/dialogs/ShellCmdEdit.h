#pragma once
// Adds or edits one named ADB shell command. The command is data: the dialog
// stores and returns it and never runs it. Frameless; appears at the mouse
// cursor. GUI thread only.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TitleBar;

// 0 adds a new command, any other value edits one.
using ShellEditType = int;

class ShellCmdEdit : public QDialog {
    Q_OBJECT
public:
    explicit ShellCmdEdit(QWidget* parent = nullptr);

    // Stored, and shown in the fields on the next show.
    void SetCmd(const QString& Name, const QString& Cmd);
    void GetCmd(QString& Name, QString& Cmd) const;
    void setType(ShellEditType type);

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_2 = nullptr;
    QTextEdit* textEdit = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* Btn_url = nullptr;

public slots:
    void pushButton_clicked();
    void Btn_url_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString name;
    QString cmd;
    bool fillOnShow = true;
};
