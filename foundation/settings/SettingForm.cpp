/*
 * Creates the settings dialog's widgets at absolute coordinates, without layouts. setupUi first
 * gives the dialog its name, size and style sheet, then makes the widgets from top to bottom
 * through small helpers that all end in place(). Creation order matters, because a later sibling
 * is stacked above an earlier one and several rectangles overlap. No signals are connected and no
 * stored values are read here; Setting does both afterwards, and also adjusts some texts and
 * ranges.
 */
#include "foundation/settings/SettingForm.h"

#include "foundation/widgets/TitleBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// "#Setting" matches the object name given in setupUi, so renaming the dialog would lose the
// border. The "*" rule reaches every child and gives it an opaque background, which is why
// headings and small buttons carry styles of their own. The font name is not ASCII, so the text
// has to be read with fromUtf8.
const char dialogStyle[] = "#Setting {\n"
                           "    border: 1px solid #808080;\n"
                           "}\n"
                           "* {\n"
                           "    font-family: \"微软雅黑\";\n"
                           "    background-color: #F6FAFF;\n"
                           "}\n"
                           "QPushButton {\n"
                           "    background-color: #409EFF;\n"
                           "    color: white;\n"
                           "    font: bold 12px;\n"
                           "    border-style: outset;\n"
                           "}\n"
                           "QPushButton:hover {\n"
                           "    background-color: #52B1FF;\n"
                           "}\n"
                           "QPushButton:pressed {\n"
                           "    background-color: #3889DE;\n"
                           "}\n"
                           "QComboBox {\n"
                           "    border: 1px solid #409EFF;\n"
                           "    border-radius: 2px;\n"
                           "    padding: 1px 18px 1px 3px;\n"
                           "    min-width: 6em;\n"
                           "    background: white;\n"
                           "    color: black;\n"
                           "}\n"
                           "QComboBox:hover {\n"
                           "    background: #F0F0F0;\n"
                           "}\n"
                           "QComboBox::drop-down {\n"
                           "    width: 15px;\n"
                           "    border-left: 1px solid #409EFF;\n"
                           "}\n"
                           "QComboBox QAbstractItemView {\n"
                           "    border: 1px solid #409EFF;\n"
                           "    background: white;\n"
                           "    selection-background-color: #409EFF;\n"
                           "    selection-color: white;\n"
                           "}\n"
                           "QMenu, QMenu::item {\n"
                           "    color: #409EFF;\n"
                           "    background-color: #F6FAFF;\n"
                           "}\n"
                           "QCheckBox:checked, QRadioButton:checked {\n"
                           "    color: #409EFF;\n"
                           "}\n";

// The transparent background matters because headings are 41 high and reach into their neighbours.
// label_6 starts at y 180 while hs_main ends at 185; with the inherited fill the heading would
// paint over the slider's lower edge.
const char headingStyle[] =
    "QLabel {\n    background-color: rgba(0, 0, 0, 0);\n    font: bold 18px;\n    color: "
    "#409EFF;\n}\n";
// A widget's own style sheet takes precedence over its parent's, so this removes the blue fill
// that dialogStyle gives to push buttons.
const char smallButtonStyle[] = "QPushButton { background-color: transparent; border: none; }";

// W needs a constructor that takes its parent widget. The dialog owns the result, so callers keep
// the pointer but must not delete it. Children made before the dialog is first shown appear with
// it; made later, they would need their own show().
template <typename W> W* place(QDialog* dialog, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(dialog);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The size does not follow the text, so a longer text is cut off unless w is raised too.
QLabel* makeLabel(QDialog* d, const char* name, int x, int y, int w, int h, const QString& text)
{
    auto* l = place<QLabel>(d, name, x, y, w, h);
    l->setText(text);
    return l;
}

QLabel* heading(QDialog* d, const char* name, int x, int y, int w, int h, const QString& text)
{
    auto* l = makeLabel(d, name, x, y, w, h, text);
    l->setStyleSheet(QString::fromUtf8(headingStyle));
    return l;
}

// h is the height of the frame's box, not the thickness of the line, which is drawn across its
// middle: a box at y 70 with height 16 puts it near y 78.
QFrame* hline(QDialog* d, const char* name, int x, int y, int w, int h)
{
    auto* f = place<QFrame>(d, name, x, y, w, h);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The position of an item is what Setting stores, so the order of items is part of the saved data.
// Inserting one in front would shift every saved choice; a new one belongs at the end. The first
// item added becomes current, so a fresh box has index 0.
QComboBox* combo(QDialog* d, const char* name, int x, int y, int w, int h, const QStringList& items)
{
    auto* c = place<QComboBox>(d, name, x, y, w, h);
    c->addItems(items);
    return c;
}

QSlider* slider(QDialog* d, const char* name, int x, int y, int w, int h, int maximum)
{
    auto* s = place<QSlider>(d, name, x, y, w, h);
    // A QSlider made with only a parent is vertical, so the direction has to be set.
    s->setOrientation(Qt::Horizontal);
    s->setRange(0, maximum);
    return s;
}

// B can be any button class with a parent constructor, which lets push buttons, radio buttons and
// check boxes share this helper.
template <typename B> B* button(QDialog* d, const char* name, int x, int y, int w, int h, const QString& text)
{
    auto* b = place<B>(d, name, x, y, w, h);
    b->setText(text);
    return b;
}

// Always 20 by 20, and without text: what it shows must be set by whoever uses it.
QPushButton* smallButton(QDialog* d, const char* name, int x, int y)
{
    auto* b = place<QPushButton>(d, name, x, y, 20, 20);
    b->setFixedSize(20, 20);
    b->setStyleSheet(QString::fromLatin1(smallButtonStyle));
    return b;
}

} // namespace

// Meant to run once for a dialog. A second run would create a second set of children and redirect
// the pointers, while the first set stayed in the dialog.
void SettingForm::setupUi(QDialog* d)
{
    d->setObjectName(QStringLiteral("Setting"));
    // This size decides what can be seen: a widget starting at x 454 or beyond, or at y 595 or
    // beyond, is clipped away entirely.
    d->resize(454, 595);
    d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    d->setStyleSheet(QString::fromUtf8(dialogStyle));

    // Starts at 1, 1 so that the one-pixel border of the dialog stays uncovered.
    title = place<TitleBar>(d, "title", 1, 1, 451, 40);
    title->setFixedHeight(40);
    label = heading(d, "label", 15, 40, 91, 41, QStringLiteral("主控屏设置"));
    line = hline(d, "line", 15, 70, 421, 16);
    label_2 =
        makeLabel(d, "label_2", 30, 90, 231, 16, QStringLiteral("分辨率(分辨率越高，对网络带宽要求越高)"));
    label_3 = makeLabel(d, "label_3", 30, 115, 54, 12, QStringLiteral("清晰度："));
    // Stored as 0, 1 or 2 in this order.
    cBox_main_p = combo(d, "cBox_main_p", 80, 111, 125, 22,
                        {QStringLiteral("低"), QStringLiteral("中"), QStringLiteral("高(推荐)")});
    label_4 = makeLabel(d, "label_4", 210, 115, 54, 12, QStringLiteral("FPS："));
    // Created after label_4, whose box runs from x 210 to 264 and so overlaps this one from 240.
    // Made the other way round, the label's opaque background would cover the left part of the
    // box.
    cBox_main_f = combo(d, "cBox_main_f", 240, 111, 143, 23,
                        {QStringLiteral("15(低)"), QStringLiteral("35(中)(推荐)"), QStringLiteral("不限")});
    label_5 = makeLabel(d, "label_5", 30, 139, 151, 16, QStringLiteral("尺寸"));
    hs_main = slider(d, "hs_main", 30, 163, 401, 22, 100);
    label_6 = heading(d, "label_6", 15, 180, 91, 41, QStringLiteral("小画面设置"));
    line_2 = hline(d, "line_2", 15, 214, 421, 16);
    label_11 = makeLabel(d, "label_11", 30, 233, 31, 16, QStringLiteral("尺寸"));
    // The maximum here is provisional, as Setting lowers it to 349 before it loads the value.
    hs_min = slider(d, "hs_min", 30, 257, 401, 22, 699);
    label_12 = heading(d, "label_12", 15, 275, 191, 41, QStringLiteral("习惯设置(重启后生效)"));
    line_3 = hline(d, "line_3", 15, 307, 421, 16);
    // Radio buttons with the same parent exclude each other by default, so these two need no
    // group. A further radio button placed directly in the dialog would join them.
    rb_main_float =
        button<QRadioButton>(d, "rb_main_float", 31, 324, 111, 16, QStringLiteral("主控屏浮动移动"));
    // Gives the pair a definite state until loadSettings applies the stored one.
    rb_main_float->setChecked(true);
    rb_main_fixed = button<QRadioButton>(d, "rb_main_fixed", 234, 327, 180, 16,
                                         QStringLiteral("主控屏固定在左侧不可移动"));
    cb_main_selected = button<QCheckBox>(d, "cb_main_selected", 30, 350, 211, 16,
                                         QStringLiteral("主控屏切换手机保持选中状态"));
    cb_trans = button<QCheckBox>(d, "cb_trans", 234, 350, 150, 16, QStringLiteral("小屏幕跟随大屏幕翻转"));
    cb_ControlTop = button<QCheckBox>(d, "cb_ControlTop", 30, 375, 131, 16, QStringLiteral("主控窗口置顶"));
    cb_directOp = button<QCheckBox>(d, "cb_directOp", 234, 375, 131, 16, QStringLiteral("直接操作小屏"));
    cb_trans2 = button<QCheckBox>(d, "cb_trans2", 30, 400, 131, 16, QStringLiteral("横竖屏切换样式二"));
    cb_displayInput =
        button<QCheckBox>(d, "cb_displayInput", 234, 400, 131, 16, QStringLiteral("显示云机输入法"));
    label_17 = makeLabel(d, "label_17", 52, 425, 71, 16, QStringLiteral("粘贴快捷键："));
    ed_paste = place<QLineEdit>(d, "ed_paste", 123, 423, 231, 22);
    // Lies on top of the field: ed_paste covers x 123 to 354 and this button 330 to 350. It has to
    // be created after the field to be visible and clickable, and long text can run beneath it.
    btn_del_2 = smallButton(d, "btn_del_2", 330, 424);
    btn_ok_2 = smallButton(d, "btn_ok_2", 360, 424);
    label_16 = makeLabel(d, "label_16", 30, 453, 91, 16, QStringLiteral("切换同步快捷键："));
    ed_same = place<QLineEdit>(d, "ed_same", 123, 451, 231, 22);
    // Placed over the right end of ed_same in the same way, so it too must come after its field.
    btn_del = smallButton(d, "btn_del", 330, 452);
    btn_ok = smallButton(d, "btn_ok", 360, 452);
    label_13 = heading(d, "label_13", 15, 468, 91, 41, QStringLiteral("保存设置"));
    line_4 = hline(d, "line_4", 15, 504, 421, 16);
    label_15 = makeLabel(d, "label_15", 31, 522, 54, 12, QStringLiteral("截图保存"));
    // Ends at x 292, leaving 8 pixels before the button at 300.
    ed_jpg = place<QLineEdit>(d, "ed_jpg", 31, 542, 261, 20);
    btn_changeJpg = button<QPushButton>(d, "btn_changeJpg", 300, 540, 60, 23, QStringLiteral("变更"));
    btn_openJpg = button<QPushButton>(d, "btn_openJpg", 370, 540, 60, 23, QStringLiteral("打开"));
    label_19 =
        makeLabel(d, "label_19", 22, 570, 411, 16,
                  QStringLiteral("云手机投屏越多对电脑性能和宽带要求越高，100台以上建议分组后分批操作。"));

    // From here on the widgets lie outside the 454 by 595 area, such as cBox_min_p at x 710 and
    // ed_mp4 at y 667. They still have to be created, because Setting loads, saves and connects
    // the editors among them without checking for null. Enlarging the dialog would bring them into
    // view.
    label_7 = makeLabel(d, "label_7", 664, 231, 54, 16, QStringLiteral("分辨率"));
    label_8 = makeLabel(d, "label_8", 704, 231, 221, 16, QStringLiteral("(分辨率越高，对网络带宽要求越高)"));
    label_10 = makeLabel(d, "label_10", 664, 261, 54, 12, QStringLiteral("清晰度："));
    // Four choices here against three in cBox_main_p, so the same index does not mean the same
    // level in both: index 2 is the recommended one there, index 0 here.
    cBox_min_p = combo(
        d, "cBox_min_p", 710, 257, 125, 22,
        {QStringLiteral("低(推荐)"), QStringLiteral("中"), QStringLiteral("高"), QStringLiteral("超高")});
    label_9 = makeLabel(d, "label_9", 854, 261, 54, 12, QStringLiteral("FPS："));
    cBox_min_f = combo(d, "cBox_min_f", 884, 257, 141, 22,
                       {QStringLiteral("4(低)(推荐)"), QStringLiteral("6(中)"), QStringLiteral("10(高)"),
                        QStringLiteral("20(超高)")});
    label_14 = makeLabel(d, "label_14", 30, 647, 54, 12, QStringLiteral("录屏保存"));
    ed_mp4 = place<QLineEdit>(d, "ed_mp4", 30, 667, 261, 20);
    btn_changeMp4 = button<QPushButton>(d, "btn_changeMp4", 299, 665, 60, 23, QStringLiteral("变更"));
    btn_openMp4 = button<QPushButton>(d, "btn_openMp4", 369, 665, 60, 23, QStringLiteral("打开"));
    label_18 = makeLabel(d, "label_18", 25, 699, 321, 16,
                         QStringLiteral("分组和设备信息保存在软件根目录data.db 和 set.ini 文件"));
    // Being out of sight, this box and those below it keep the state loadSettings gives them, and
    // each save passes that state back to the options.
    cb_always = button<QCheckBox>(d, "cb_always", 20, 730, 131, 16, QStringLiteral("保持屏幕设备常亮"));
    cb_wifi = button<QCheckBox>(d, "cb_wifi", 19, 755, 271, 16,
                                QStringLiteral("自动将USB连接设备转化为WIFI Adb调试模式"));
    cb_install = button<QCheckBox>(d, "cb_install", 19, 779, 351, 16,
                                   QStringLiteral("自动安装手机端APP(用于文字输入，数字壁纸，消息通知)"));
    cb_black = button<QCheckBox>(d, "cb_black", 19, 803, 351, 16,
                                 QStringLiteral("自动将新连接设备息屏(自动将新连接设备黑屏)"));
    cb_KIVinput =
        button<QCheckBox>(d, "cb_KIVinput", 19, 825, 161, 20, QStringLiteral("默认使用Kiv中文输入法"));
}
