/*
 * Edits a phone's ordinal number and name in a frameless dialog with hand-placed fields. The
 * setters write into the fields, while order() and name() return copies taken when the user
 * confirms, by the OK button or by Return in either field. Cancelling therefore leaves the copies
 * as they were, and a caller should read them only after the dialog was accepted.
 */
#include "mainwindow/dialogs/OrderEdit.h"

#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/DialogStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

OrderEdit::OrderEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OrderEdit"));
    setWindowTitle(QStringLiteral("OrderEdit"));
    resize(377, 327);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#OrderEdit")));

    title = dialogstyle::makeTitleBar(this, QStringLiteral("修改设备序号与名称"), true);
    title->setGeometry(1, 1, 370, 40);
    label = new QLabel(QStringLiteral("手机序号："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 60, 54, 12);
    lineEdit_order = new QLineEdit(this);
    lineEdit_order->setObjectName(QStringLiteral("lineEdit_order"));
    lineEdit_order->setGeometry(19, 80, 341, 71);
    label_2 = new QLabel(QStringLiteral("设备名称："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(20, 170, 54, 12);
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setGeometry(19, 190, 341, 71);
    // Digits only, and few enough to stay a whole number.
    lineEdit_order->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), lineEdit_order));
    // Return confirms from both fields, but a line edit with a validator emits returnPressed only
    // for acceptable text; the pattern also accepts an empty number. The 47-character limit
    // matters for the name, since typed numbers already stop at nine digits, at most 999999999,
    // which fits a 32-bit int.
    for (QLineEdit* e : {lineEdit_order, lineEdit_name}) {
        e->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        e->setMaxLength(47);
        connect(e, &QLineEdit::returnPressed, this, &OrderEdit::on_btn_ok_clicked);
    }
    btn_cancle = new QPushButton(QStringLiteral("取消"), this);
    btn_cancle->setObjectName(QStringLiteral("btn_cancle"));
    btn_cancle->setGeometry(189, 280, 75, 30);
    btn_ok = new QPushButton(QStringLiteral("确认"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(279, 280, 75, 30);

    // Replaces the size given above: 377 - 2 = 375 wide and 39 high instead of 370 x 40.
    title->resize(width() - 2, 39);
    connect(btn_cancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_ok, &QPushButton::clicked, this, &OrderEdit::on_btn_ok_clicked);
}

// setText() does not consult the validator, so the digits-only rule covers the user's typing and
// not this argument.
void OrderEdit::setOrder(const QString& order)
{
    lineEdit_order->setText(order);
}

void OrderEdit::setName(const QString& name)
{
    lineEdit_name->setText(name);
}

// The copies are taken before accept(), because accept() ends a modal run and emits the signals
// after which a caller reads order() and name(). An empty field is stored as an empty text.
void OrderEdit::on_btn_ok_clicked()
{
    storedOrder = lineEdit_order->text();
    storedName = lineEdit_name->text();
    accept();
}

void OrderEdit::showEvent(QShowEvent* event)
{
    dialogstyle::placeAtCursor(this);
    QDialog::showEvent(event);
}
