/*
 * Asks for the first serial number of a run and shows the last one. The caller passes the start
 * and the number of devices to setSn before showing the dialog; followStart then keeps the end in
 * step while the user types, and getSn gives the start after an accept.
 */
#include "mainwindow/dialogs/FixSn.h"

#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/DialogStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

FixSn::FixSn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FixSn"));
    setWindowTitle(QStringLiteral("FixSn"));
    resize(426, 217);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(dialogstyle::variantA(objectName()));

    title = dialogstyle::makeTitleBar(this, QStringLiteral("批量修改序号"), true);
    title->setGeometry(1, 1, 291, 40);
    label = new QLabel(QStringLiteral("请输入起始编号数字："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 60, 161, 21);
    const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    lineEdit_start = new QLineEdit(this);
    lineEdit_start->setObjectName(QStringLiteral("lineEdit_start"));
    lineEdit_start->setGeometry(100, 100, 101, 31);
    lineEdit_start->setValidator(new QRegularExpressionValidator(digits, lineEdit_start));
    label_2 = new QLabel(QStringLiteral("到"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(210, 110, 21, 16);
    lineEdit_end = new QLineEdit(this);
    lineEdit_end->setObjectName(QStringLiteral("lineEdit_end"));
    lineEdit_end->setGeometry(230, 100, 101, 31);
    // The end is always worked out from the start and the count, so it cannot be typed.
    lineEdit_end->setReadOnly(true);
    lineEdit_end->setValidator(new QRegularExpressionValidator(digits, lineEdit_end));
    pushButton = new QPushButton(QStringLiteral("确定修改"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(150, 152, 131, 41);

    title->resize(width(), 40);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::accept);
    // textEdited fires for typing only, not for setText, so setSn fills in the end itself.
    connect(lineEdit_start, &QLineEdit::textEdited, this, &FixSn::followStart);
}

// The start counts as the first device: 5 with 3 devices ends at 7. The count is kept for
// followStart.
void FixSn::setSn(int start, int num)
{
    count = num;
    lineEdit_start->setText(QString::number(start));
    lineEdit_end->setText(QString::number(start + num - 1));
    title->title = QStringLiteral("批量修改序号-当前选中设备数量%1").arg(num);
    title->update();
}

int FixSn::getSn() const
{
    // Empty text, or a number too large for an int, gives 0.
    return lineEdit_start->text().toInt();
}

void FixSn::followStart(const QString& text)
{
    // An emptied start counts as 0, so with 3 devices the end shows 2.
    lineEdit_end->setText(QString::number(text.toInt() + count - 1));
}
