/*
 * Edits a group's name and hot-key in a frameless dialog with hand-placed fields. The caller fills
 * the fields through the setters before showing it, and reads them back with name() and key(),
 * which return the live field texts however the dialog was closed. Key presses in the focused key
 * field are not typed into it: eventFilter turns each into a key sequence and writes the
 * sequence's text there instead.
 */
#include "mainwindow/dialogs/GroupEdit.h"

#include "foundation/widgets/TitleBar.h"
#include "foundation/widgets/TypedHotKey.h"
#include "mainwindow/dialogs/DialogStyle.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GroupEdit::GroupEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GroupEdit"));
    setWindowTitle(QStringLiteral("GroupEdit"));
    resize(379, 317);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#GroupEdit")));

    title = dialogstyle::makeTitleBar(this, QStringLiteral("修改分组名称与快捷键"), true);
    title->setGeometry(1, 1, 371, 40);
    label = new QLabel(QStringLiteral("分组名称："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 50, 54, 12);
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setGeometry(19, 70, 341, 71);
    lineEdit_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_2 = new QLabel(QStringLiteral("分组快捷键："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(20, 160, 81, 16);
    lineEdit_key = new QLineEdit(this);
    lineEdit_key->setObjectName(QStringLiteral("lineEdit_key"));
    lineEdit_key->setGeometry(20, 190, 341, 71);
    lineEdit_key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btn_cancle = new QPushButton(QStringLiteral("取消"), this);
    btn_cancle->setObjectName(QStringLiteral("btn_cancle"));
    btn_cancle->setGeometry(189, 270, 75, 30);
    btn_ok = new QPushButton(QStringLiteral("确认"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(279, 270, 75, 30);

    // Replaces the size given above: at a dialog width of 379 the bar becomes 377 x 39, which from
    // x = 1 leaves one pixel free on either side.
    title->resize(width() - 2, 39);
    lineEdit_key->installEventFilter(this);
    connect(btn_cancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_ok, &QPushButton::clicked, this, &GroupEdit::on_btn_ok_clicked);
    // Only the name field confirms on Return; in the key field eventFilter takes that key before
    // the line edit sees it.
    connect(lineEdit_name, &QLineEdit::returnPressed, this, &GroupEdit::on_btn_ok_clicked);
}

void GroupEdit::setName(const QString& name)
{
    lineEdit_name->setText(name);
}

// The text is shown as given, without being parsed or checked as a key sequence.
void GroupEdit::setKey(const QString& key)
{
    lineEdit_key->setText(key);
}

QString GroupEdit::name() const
{
    return lineEdit_name->text();
}

QString GroupEdit::key() const
{
    return lineEdit_key->text();
}

void GroupEdit::disableName(bool disable)
{
    lineEdit_name->setDisabled(disable);
}

// Changes only the caption painted by the bar, not the window title. The caption is a plain
// member, so the bar has to be told to repaint.
void GroupEdit::setAddTitle()
{
    title->title = QStringLiteral("添加分组名称与快捷键");
    title->update();
}

void GroupEdit::on_btn_ok_clicked()
{
    storedName = lineEdit_name->text();
    storedKey = lineEdit_key->text();
    accept();
}

bool GroupEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit_key && event->type() == QEvent::KeyPress && lineEdit_key->hasFocus()) {
        const QKeySequence sequence = typedHotKey(*static_cast<QKeyEvent*>(event));
        // An empty sequence wipes the field, so an earlier hot-key does not survive such a press.
        if (sequence.isEmpty())
            lineEdit_key->clear();
        else
            lineEdit_key->setText(sequence.toString(QKeySequence::PortableText));
        // Consuming the event keeps the line edit from also inserting the character, and keeps
        // Tab, Return and Escape from moving the focus or closing the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void GroupEdit::showEvent(QShowEvent* event)
{
    dialogstyle::placeAtCursor(this);
    QDialog::showEvent(event);
}
