/*
 * Builds a dialog style sheet from a frame rule for the caller's selector and a fixed block of
 * rules for the widgets inside.
 */
#include "control/panels/DialogStyleSheet.h"

QString dialogStyleSheetB(const QString& selector)
{
    // For "QWidget#GroupEdit" the text starts with "QWidget#GroupEdit{border:1px solid #808080;}".
    // In the fixed block the general QWidget rule must stay first: type selectors weigh the same,
    // so the later rule wins, and a QWidget rule placed last would paint buttons and menus in the
    // pale background colour.
    return selector + QStringLiteral("{border:1px solid #808080;}\n") + QStringLiteral(R"(QWidget{
font-family:"微软雅黑";
background-color:#F6FAFF;
}
QPushButton{
background-color:#409EFF;
font:bold 12px;
border-style:outset;
color:white;
}
QPushButton:hover{background-color:#52B1FF;}
QPushButton:pressed{background-color:#3889DE;}
QComboBox{
border:1px solid #409EFF;
border-radius:2px;
padding:1px 18px 1px 3px;
min-width:6em;
background:white;
color:black;
}
QComboBox:hover{background:#F0F0F0;}
QComboBox::drop-down{
width:15px;
border-left:1px solid #409EFF;
border-top-right-radius:3px;
border-bottom-right-radius:3px;
}
QComboBox QAbstractItemView{
border:1px solid #409EFF;
border-radius:3px;
background:white;
selection-background-color:#409EFF;
selection-color:white;
}
QMenu{
background-color:#F6FAFF;
border:1px solid #409EFF;
border-radius:4px;
}
QMenu::item{
padding:10px 24px 10px 24px;
background-color:transparent;
color:#409EFF;
height:10px;
}
QMenu::item:hover{background-color:#F6FAFF;}
QMenu::item:selected{background-color:#409EFF;color:#F6FAFF;}
QAction{
padding:4px 16px 4px 16px;
background-color:transparent;
color:#409EFF;
}
QAction:hover{background-color:#F6FAFF;}
QAction:selected{background-color:#409EFF;color:#F6FAFF;}
QCheckBox::indicator:checked{background-color:#409EFF;}
QRadioButton::indicator:checked{background-color:#409EFF;}
)");
}
