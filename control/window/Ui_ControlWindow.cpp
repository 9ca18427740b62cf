#include "control/window/Ui_ControlWindow.h"

#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/MyButton.h"
#include "control/window/MyCheckBox.h"
#include "control/window/MyTextEdit.h"
#include "foundation/widgets/TitleBar.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

namespace {
const char buttonStyle[] = "QWidget {\n    border: 1px solid black;\n}\n";

const char windowStyle[] =
    "QWidget#ControlWindow{border:1px solid #808080;}\n"
    "QWidget{font-family:\"微软雅黑\";background:#F6FAFF;}\n"
    "QPushButton{background-color:#409EFF;font:bold 12px;border-style:outset;color:white;}\n"
    "QPushButton:hover{background-color:#52B1FF;}\n"
    "QPushButton:pressed{background-color:#3889DE;}\n"
    "QComboBox{border:1px solid #409EFF;border-radius:2px;padding:1px 18px 1px 3px;min-width:6em;"
    "background:white;color:black;}\n"
    "QComboBox:hover{background:#F0F0F0;}\n"
    "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:15px;"
    "border-left:1px solid #409EFF;border-top-right-radius:3px;border-bottom-right-radius:3px;}\n"
    "QComboBox QAbstractItemView{border:1px solid #409EFF;border-radius:3px;background:white;"
    "selection-background-color:#409EFF;selection-color:white;}\n"
    "QMenu{background:#F6FAFF;border:1px solid #409EFF;border-radius:4px;}\n"
    "QMenu::item{padding:10px 24px;height:10px;background:transparent;color:#409EFF;}\n"
    "QMenu::item:hover{background:#F6FAFF;}\n"
    "QMenu::item:selected{background:#409EFF;color:#F6FAFF;}\n"
    "QAction{padding:4px 16px;background:transparent;color:#409EFF;border:none;}\n"
    "QAction:hover{background:#F6FAFF;}\n"
    "QAction:selected{background:#409EFF;color:#F6FAFF;}\n"
    "QCheckBox:checked,QRadioButton:checked{color:#409EFF;}\n";

MyButton* toolButton(QFrame* frame, const char* name)
{
    auto* button = new MyButton(frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(30, 40);
    button->setMaximumSize(30, 40);
    button->setStyleSheet(QString::fromLatin1(buttonStyle));
    return button;
}
} // namespace

void Ui_ControlWindow::setupUi(QDialog* ControlWindow)
{
    ControlWindow->setObjectName(QStringLiteral("ControlWindow"));
    ControlWindow->setEnabled(true);
    ControlWindow->resize(390, 941);
    ControlWindow->setStyleSheet(QString::fromUtf8(windowStyle));

    gridLayout_3 = new QGridLayout(ControlWindow);
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(1, 1, 1, 1);

    CTitleBar = new TitleBar(ControlWindow);
    CTitleBar->setObjectName(QStringLiteral("CTitleBar"));
    CTitleBar->setMinimumSize(0, 40);
    CTitleBar->setMaximumSize(16777215, 40);
    CTitleBar->setStyleSheet(QString());
    CTitleBar->titleFont.setWeight(75);
    CTitleBar->titleFont.setPixelSize(20);
    CTitleBar->setMouseTracking(true);
    check_same = new MyCheckBox(CTitleBar);
    check_same->setObjectName(QStringLiteral("check_same"));
    check_same->setGeometry(296, 4, 60, 30);
    gridLayout_3->addWidget(CTitleBar, 0, 0, 1, 2);

    widget = new ControlWindowQOpenGL(ControlWindow);
    widget->setObjectName(QStringLiteral("widget"));
    gridLayout_3->addWidget(widget, 1, 0);

    frame = new QFrame(ControlWindow);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumSize(31, 0);
    frame->setMaximumSize(31, 16777215);
    frame->setStyleSheet(QStringLiteral("QFrame{\nbackground-color:#409EFF;\n}"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    gridLayout = new QGridLayout(frame);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    btn_return = toolButton(frame, "btn_return");
    gridLayout->addWidget(btn_return, 19, 0);
    btn_jpg = toolButton(frame, "btn_jpg");
    gridLayout->addWidget(btn_jpg, 8, 0);
    btn_upload = toolButton(frame, "btn_upload");
    gridLayout->addWidget(btn_upload, 4, 0);
    btn_trans = toolButton(frame, "btn_trans");
    gridLayout->addWidget(btn_trans, 7, 0);
    btn_reboot = toolButton(frame, "btn_reboot");
    gridLayout->addWidget(btn_reboot, 9, 0);
    btn_file = toolButton(frame, "btn_file");
    gridLayout->addWidget(btn_file, 11, 0);
    btn_gps = toolButton(frame, "btn_gps");
    gridLayout->addWidget(btn_gps, 10, 0);
    btn_app = toolButton(frame, "btn_app");
    gridLayout->addWidget(btn_app, 12, 0);
    btn_clockwise = toolButton(frame, "btn_clockwise");
    gridLayout->addWidget(btn_clockwise, 5, 0);
    btn_vol1 = toolButton(frame, "btn_vol1");
    gridLayout->addWidget(btn_vol1, 1, 0);
    btn_paste = toolButton(frame, "btn_paste");
    gridLayout->addWidget(btn_paste, 15, 0);
    btn_key = toolButton(frame, "btn_key");
    gridLayout->addWidget(btn_key, 16, 0);
    btn_task = toolButton(frame, "btn_task");
    gridLayout->addWidget(btn_task, 17, 0);
    btn_vol2 = toolButton(frame, "btn_vol2");
    gridLayout->addWidget(btn_vol2, 2, 0);
    btn_home = toolButton(frame, "btn_home");
    gridLayout->addWidget(btn_home, 18, 0);
    verticalSpacer = new QSpacerItem(20, 120, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 14, 0);

    btn_apk = toolButton(frame, "btn_apk");
    btn_apk->setMinimumSize(30, 43);
    btn_apk->setMaximumSize(30, 43);
    gridLayout->addWidget(btn_apk, 3, 0);
    // Lies on top of btn_apk: a click there opens the size menu.
    btn_form = new MyButton(btn_apk);
    btn_form->setObjectName(QStringLiteral("btn_form"));
    btn_form->setGeometry(0, 0, 30, 40);
    btn_form->setMinimumSize(30, 40);
    btn_form->setMaximumSize(30, 40);
    btn_form->setStyleSheet(QString::fromLatin1(buttonStyle));
    btn_wifi = toolButton(frame, "btn_wifi");
    gridLayout->addWidget(btn_wifi, 0, 0);
    btn_tTop = toolButton(frame, "btn_tTop");
    gridLayout->addWidget(btn_tTop, 13, 0);
    gridLayout_3->addWidget(frame, 1, 1);

    frame_input = new QFrame(ControlWindow);
    frame_input->setObjectName(QStringLiteral("frame_input"));
    frame_input->setMinimumSize(0, 73);
    frame_input->setMaximumSize(16777215, 73);
    frame_input->setFrameShape(QFrame::StyledPanel);
    frame_input->setFrameShadow(QFrame::Raised);
    gridLayout_2 = new QGridLayout(frame_input);
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    btn_shortMsg = new MyButton(frame_input);
    btn_shortMsg->setObjectName(QStringLiteral("btn_shortMsg"));
    btn_shortMsg->setMinimumSize(30, 20);
    btn_shortMsg->setMaximumSize(30, 20);
    btn_shortMsg->setStyleSheet(QString::fromLatin1(buttonStyle));
    gridLayout_2->addWidget(btn_shortMsg, 0, 1);
    btn_send = new MyButton(frame_input);
    btn_send->setObjectName(QStringLiteral("btn_send"));
    btn_send->setMinimumSize(30, 36);
    btn_send->setMaximumSize(30, 36);
    btn_send->setStyleSheet(QString::fromLatin1(buttonStyle));
    gridLayout_2->addWidget(btn_send, 1, 1);
    textEdit = new MyTextEdit(frame_input);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    gridLayout_2->addWidget(textEdit, 0, 0, 2, 1);
    gridLayout_3->addWidget(frame_input, 2, 0, 1, 2);

    ControlWindow->setWindowTitle(QStringLiteral("Dialog"));
}
