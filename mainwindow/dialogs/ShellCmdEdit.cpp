/*
 * Edits the name and text of one ADB command. Stored values and visible fields are kept apart:
 * SetCmd and setType change the stored pair, the next show copies it into the fields, and the save
 * button copies the fields back and accepts. GetCmd thus returns the last stored pair and not
 * unsaved typing. An instance can be shown again, with fillOnShow deciding whether the fields are
 * refilled.
 */
#include "mainwindow/dialogs/ShellCmdEdit.h"

#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/DialogStyle.h"
#include "platform/UrlOpener.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

ShellCmdEdit::ShellCmdEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShellCmdEdit"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(347, 318);
    setWindowFlags(Qt::FramelessWindowHint);
    // The field rules are appended to the shared sheet, so where selectors are equally specific
    // these later ones win.
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#ShellCmdEdit")) +
                  QStringLiteral("QLineEdit,QTextEdit{border:1px solid #707070;border-radius:5px;padding:5px;"
                                 "color:#303030;}\n"
                                 "QLineEdit:focus,QTextEdit:focus{border:1px solid #409EFF;}\n"));

    title = dialogstyle::makeTitleBar(this, QStringLiteral("编辑"), true);
    title->setGeometry(0, 0, 350, 40);
    title->setFixedHeight(40);
    label = new QLabel(QStringLiteral("ADB名称"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(10, 70, 54, 12);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setGeometry(70, 60, 261, 31);
    label_2 = new QLabel(QStringLiteral("ADB命令"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(10, 120, 54, 12);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(70, 110, 261, 101);
    textEdit->setHtml(QStringLiteral("<p style=\"font-family:'微软雅黑'; font-size:9pt;\"><br /></p>"));
    pushButton = new QPushButton(QStringLiteral("保存"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(100, 230, 191, 41);
    Btn_url = new QPushButton(QStringLiteral("Adb命令教程"), this);
    Btn_url->setObjectName(QStringLiteral("Btn_url"));
    Btn_url->setGeometry(160, 280, 75, 23);
    Btn_url->setCursor(Qt::PointingHandCursor);
    Btn_url->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;color:#409EFF;font-family:\"微软雅黑\";border:none;}\n"
        "QPushButton:hover{color:#A9CDF5;}\n"
        "QPushButton:pressed{color:#5C91D0;}\n"));

    title->resize(width(), 40);
    connect(pushButton, &QPushButton::clicked, this, &ShellCmdEdit::pushButton_clicked);
    connect(Btn_url, &QPushButton::clicked, this, &ShellCmdEdit::Btn_url_clicked);
}

// Does not touch the fields: on a dialog that is already visible the new values appear only at its
// next show.
void ShellCmdEdit::SetCmd(const QString& Name, const QString& Cmd)
{
    name = Name;
    cmd = Cmd;
    fillOnShow = true;
}

void ShellCmdEdit::GetCmd(QString& Name, QString& Cmd) const
{
    Name = name;
    Cmd = cmd;
}

void ShellCmdEdit::setType(ShellEditType type)
{
    // Adding starts from an empty pair, so a SetCmd made before setType(0) is lost, while one made
    // after it is kept. Any other type changes the caption only and leaves the stored pair alone.
    if (type == 0) {
        title->title = QStringLiteral("添加");
        name.clear();
        cmd.clear();
        fillOnShow = true;
    } else {
        title->title = QStringLiteral("编辑");
    }
    title->update();
}

void ShellCmdEdit::pushButton_clicked()
{
    name = lineEdit->text();
    // Plain text drops the formatting that pasted rich text may bring in; line breaks stay in the
    // command.
    cmd = textEdit->toPlainText();
    accept();
}

// The dialog stays open, and a failed start is only logged.
void ShellCmdEdit::Btn_url_clicked()
{
    if (!platform::openUrl(adbTutorialUrl()))
        qWarning().noquote() << "xdg-open could not be started for the ADB tutorial";
}

void ShellCmdEdit::showEvent(QShowEvent* event)
{
    dialogstyle::placeAtCursor(this);
    // Refills once per SetCmd or setType(0). Without the flag, every further show event, such as
    // the one after restoring a minimised window, would overwrite what the user has typed. It
    // starts out true, so the first show also replaces the editor's initial content.
    if (fillOnShow) {
        lineEdit->setText(name);
        textEdit->setPlainText(cmd);
        fillOnShow = false;
    }
    QDialog::showEvent(event);
}
