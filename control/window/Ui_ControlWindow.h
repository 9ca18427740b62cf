#pragma once
// The control window's form, built in code: title bar with the sync box, the
// video view, the tool column and the input strip. setupUi builds it on the
// window; the window owns every widget.
class ControlWindowQOpenGL;
class MyButton;
class MyCheckBox;
class MyTextEdit;
class QDialog;
class QFrame;
class QGridLayout;
class QSpacerItem;
class TitleBar;

class Ui_ControlWindow {
public:
    QGridLayout* gridLayout_3 = nullptr;
    TitleBar* CTitleBar = nullptr;
    MyCheckBox* check_same = nullptr;
    ControlWindowQOpenGL* widget = nullptr;
    QFrame* frame = nullptr;
    QGridLayout* gridLayout = nullptr;
    MyButton* btn_return = nullptr;
    MyButton* btn_jpg = nullptr;
    MyButton* btn_upload = nullptr;
    MyButton* btn_trans = nullptr;
    MyButton* btn_reboot = nullptr;
    MyButton* btn_file = nullptr;
    MyButton* btn_gps = nullptr;
    MyButton* btn_app = nullptr;
    MyButton* btn_clockwise = nullptr;
    MyButton* btn_vol1 = nullptr;
    MyButton* btn_paste = nullptr;
    MyButton* btn_key = nullptr;
    MyButton* btn_task = nullptr;
    MyButton* btn_vol2 = nullptr;
    MyButton* btn_home = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    MyButton* btn_apk = nullptr;
    MyButton* btn_form = nullptr;
    MyButton* btn_wifi = nullptr;
    MyButton* btn_tTop = nullptr;
    QFrame* frame_input = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    MyButton* btn_shortMsg = nullptr;
    MyButton* btn_send = nullptr;
    MyTextEdit* textEdit = nullptr;

    void setupUi(QDialog* ControlWindow);
};
