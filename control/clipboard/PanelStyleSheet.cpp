/*
 * Builds one constant Qt style sheet for a light panel with blue accents. The universal rule at
 * the top sets font and background, and the more specific rules below override it for buttons,
 * combo boxes, menus and text fields.
 */
#include "control/clipboard/PanelStyleSheet.h"

QString panelStyleSheet()
{
    // The adjacent literals join into one string, so each piece must leave the braces and
    // semicolons complete across the seams. Order matters where selectors weigh the same: a menu
    // item both hovered and selected turns blue because the selected rule comes after the hover
    // rule. The last rule draws a border only around a widget whose object name is "frame".
    return QStringLiteral(
        "*{font-family:\"微软雅黑\";background-color:#F6FAFF;}"
        "QPushButton{background-color:#409EFF;font:bold "
        "12px;border-style:outset;color:rgba(255,255,255,255);}"
        "QPushButton:hover{background-color:#52B1FF;}"
        "QPushButton:pressed{background-color:#3889DE;}"
        "QComboBox{border:1px solid #409EFF;border-radius:2px;padding:1px 18px 1px 3px;min-width:6em;"
        "background-color:#FFFFFF;color:#000000;}"
        "QComboBox:hover{border-color:#409EFF;background-color:#F0F0F0;}"
        "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:15px;"
        "border-left:1px solid #409EFF;border-top-right-radius:3px;border-bottom-right-radius:3px;}"
        "QComboBox::down-arrow:on{top:1px;left:1px;}"
        "QComboBox QAbstractItemView{border:1px solid #409EFF;border-radius:3px;background-color:#FFFFFF;"
        "selection-background-color:#409EFF;selection-color:#FFFFFF;}"
        "QMenu{background-color:#F6FAFF;border:1px solid #409EFF;border-radius:4px;}"
        "QMenu::item{padding:10px 24px 10px 24px;background-color:transparent;color:#409EFF;height:10px;}"
        "QMenu::item:hover{background-color:#F6FAFF;}"
        "QMenu::item:selected{background-color:#409EFF;color:#F6FAFF;}"
        "QAction{padding:4px 16px 4px 16px;background-color:transparent;color:#409EFF;border:none;}"
        "QAction:hover{background-color:#F6FAFF;}"
        "QAction:selected{background-color:#409EFF;color:#F6FAFF;}"
        "QLineEdit,QTextEdit{border:1px solid #707070;border-radius:5px;padding:5px;color:#303030;}"
        "QLineEdit:focus,QTextEdit:focus{border:1px solid #409EFF;}"
        "QWidget#frame{border:1px solid #808080;}");
}
