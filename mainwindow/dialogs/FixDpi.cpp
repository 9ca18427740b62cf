/*
 * Builds the editor for resolution and DPI and turns a button press into flags and numbers for the
 * caller. Both buttons close with accept, so the flags, not the dialog's result, tell a reset from
 * an edit. Fields and flags outlive a close; clear empties them for the next use.
 */
#include "mainwindow/dialogs/FixDpi.h"

#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/DialogStyle.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FixDpi::FixDpi(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FixDpi"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(333, 272);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(dialogstyle::variantA(objectName()));

    title = dialogstyle::makeTitleBar(this, QStringLiteral("修改分辨率和DPI"), true);
    title->move(1, 1);
    auto makeLabel = [this](const char* name, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 21);
        return l;
    };
    auto makeEdit = [this](const char* name, const QString& placeholder, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 31);
        e->setPlaceholderText(placeholder);
        // Limits what can be typed; an empty field can still be confirmed and reads as 0.
        e->setValidator(new QIntValidator(1, 99999, e));
        return e;
    };
    label = makeLabel("label", QStringLiteral("分辨率："), 20, 70, 61);
    lineEdit_px1 = makeEdit("lineEdit_px1", QStringLiteral("如果为空则不修改"), 80, 65, 100);
    label_3 = makeLabel("label_3", QStringLiteral("x"), 186, 70, 16);
    lineEdit_px2 = makeEdit("lineEdit_px2", QStringLiteral("如果为空则不修改"), 200, 65, 100);
    label_2 = makeLabel("label_2", QStringLiteral("   DPI："), 20, 120, 61);
    lineEdit_dpi = makeEdit("lineEdit_dpi", QStringLiteral("请输入DPI，如果为空则不修改"), 80, 115, 220);
    label_4 = makeLabel("label_4", QStringLiteral("例如，分辨率：720x1280；DPI：320"), 20, 165, 291);
    btn_reset = new QPushButton(QStringLiteral("重置分辨率"), this);
    btn_reset->setObjectName(QStringLiteral("btn_reset"));
    btn_reset->setGeometry(40, 210, 111, 41);
    btn_ok = new QPushButton(QStringLiteral("确定修改"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setGeometry(180, 210, 111, 41);

    // Two less than the dialog's width, as the bar starts at 1: 331 of 333.
    title->resize(width() - 2, 40);
    connect(btn_reset, &QPushButton::clicked, this, &FixDpi::onReset);
    connect(btn_ok, &QPushButton::clicked, this, &FixDpi::onOk);
}

void FixDpi::clear()
{
    lineEdit_px1->clear();
    lineEdit_px2->clear();
    lineEdit_dpi->clear();
    // The numbers keep their last values, so they count only while their flag is set.
    reset = setDpi = setPx = false;
}

void FixDpi::onReset()
{
    reset = true;
    setDpi = setPx = false;
    accept();
}

void FixDpi::onOk()
{
    reset = false;
    // toInt gives 0 for empty text, which leaves setDpi false.
    dpi = lineEdit_dpi->text().toInt();
    setDpi = dpi > 0;
    px1 = lineEdit_px1->text().toInt();
    px2 = lineEdit_px2->text().toInt();
    // One size is enough: 720 with an empty second field sets the flag with px2 at 0, so a reader
    // has to check each size.
    setPx = px1 > 0 || px2 > 0;
    accept();
}
