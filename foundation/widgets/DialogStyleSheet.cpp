/*
 * Builds style sheet text for dialogs by joining fixed rule blocks with a few inserted values.
 * Both variants share the button and combo box rules from the helpers and differ in the blocks
 * around them. Placeholders are filled in each block before the blocks are joined, so inserted
 * text cannot disturb another block.
 */
#include "foundation/widgets/DialogStyleSheet.h"

namespace dialogstyle {

namespace {

QString comboRules()
{
    return QStringLiteral(
        "QComboBox{border:1px solid #409EFF;border-radius:2px;padding:1px 18px 1px 3px;min-width:6em;"
        "background:#FFFFFF;color:#000000;}\n"
        "QComboBox:hover{background:#F0F0F0;}\n"
        "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:15px;"
        "border-left:1px solid #409EFF;border-top-right-radius:3px;border-bottom-right-radius:3px;}\n"
        "QComboBox QAbstractItemView{border:1px solid #409EFF;border-radius:3px;background:#FFFFFF;"
        "selection-background-color:#409EFF;selection-color:#FFFFFF;}\n");
}

QString buttonRules(const QString& font, bool rounded)
{
    // Both values go in through one arg call, so a placeholder inside the font text is not
    // replaced again. With "bold 12px" and rounded set, the first rule holds "font:bold 12px;" and
    // ends in "border-radius:5px;}"; without rounded, the second placeholder simply vanishes.
    return QStringLiteral("QPushButton{background-color:#409EFF;font:%1;border-style:outset;color:white;%2}\n"
                          "QPushButton:hover{background-color:#52B1FF;}\n"
                          "QPushButton:pressed{background-color:#3889DE;}\n")
        .arg(font, rounded ? QStringLiteral("border-radius:5px;") : QString());
}

} // namespace

QString variantA(const QString& objectName)
{
    // The name "Login" gives "QWidget#Login{border:...}", so the border stays off the child
    // widgets. The "*" rule reaches them all, but the type rules for buttons and combo boxes are
    // more specific and win over its background.
    return QStringLiteral("QWidget#%1{border:1px solid #808080;}\n").arg(objectName) +
           QStringLiteral("*{font-family:\"微软雅黑\";background:#F6FAFF;}\n"
                          "QMainWindow{background:#FFFFFF;}\n") +
           buttonRules(QStringLiteral("bold 12px"), true) + comboRules();
}

QString variantB(const QString& selector, const QString& buttonFont)
{
    // The selector is inserted unchanged, so the caller supplies any type name and "#" itself.
    return QStringLiteral("%1{border:1px solid #808080;}\n").arg(selector) +
           QStringLiteral("*{font-family:\"微软雅黑\";background:#F6FAFF;}\n") +
           buttonRules(buttonFont, false) + comboRules() +
           QStringLiteral(
               "QMenu{background-color:#F6FAFF;border:1px solid #409EFF;border-radius:4px;}\n"
               "QMenu::item{padding:10px 24px 10px 24px;background-color:transparent;color:#409EFF;"
               "height:10px;}\n"
               "QMenu::item:hover{background-color:#F6FAFF;}\n"
               "QMenu::item:selected{background-color:#409EFF;color:#F6FAFF;}\n"
               "QAction{padding:4px 16px 4px 16px;}\n"
               "QCheckBox::indicator:checked,QRadioButton::indicator:checked{background-color:#409EFF;}\n");
}

} // namespace dialogstyle
