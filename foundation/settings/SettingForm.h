#pragma once
// The settings dialog's form: one pointer per widget, built the way a
// designer form is set up, every widget a child of the dialog at a fixed
// place. GUI thread; the dialog owns the form object, the widgets belong to
// the dialog.
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TitleBar;

class SettingForm {
public:
    void setupUi(QDialog* dialog);

    TitleBar* title = nullptr;
    QLabel* label = nullptr;
    QFrame* line = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* cBox_main_p = nullptr;
    QLabel* label_4 = nullptr;
    QComboBox* cBox_main_f = nullptr;
    QLabel* label_5 = nullptr;
    QSlider* hs_main = nullptr;
    QLabel* label_6 = nullptr;
    QFrame* line_2 = nullptr;
    QLabel* label_11 = nullptr;
    QSlider* hs_min = nullptr;
    QLabel* label_12 = nullptr;
    QFrame* line_3 = nullptr;
    QRadioButton* rb_main_float = nullptr;
    QRadioButton* rb_main_fixed = nullptr;
    QCheckBox* cb_main_selected = nullptr;
    QCheckBox* cb_trans = nullptr;
    QCheckBox* cb_ControlTop = nullptr;
    QCheckBox* cb_directOp = nullptr;
    QCheckBox* cb_trans2 = nullptr;
    QCheckBox* cb_displayInput = nullptr;
    QLabel* label_17 = nullptr;
    QLineEdit* ed_paste = nullptr;
    QPushButton* btn_del_2 = nullptr;
    QPushButton* btn_ok_2 = nullptr;
    QLabel* label_16 = nullptr;
    QLineEdit* ed_same = nullptr;
    QPushButton* btn_del = nullptr;
    QPushButton* btn_ok = nullptr;
    QLabel* label_13 = nullptr;
    QFrame* line_4 = nullptr;
    QLabel* label_15 = nullptr;
    QLineEdit* ed_jpg = nullptr;
    QPushButton* btn_changeJpg = nullptr;
    QPushButton* btn_openJpg = nullptr;
    QLabel* label_19 = nullptr;

    // Outside the dialog's area: loaded and saved, never seen.
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_10 = nullptr;
    QComboBox* cBox_min_p = nullptr;
    QLabel* label_9 = nullptr;
    QComboBox* cBox_min_f = nullptr;
    QLabel* label_14 = nullptr;
    QLineEdit* ed_mp4 = nullptr;
    QPushButton* btn_changeMp4 = nullptr;
    QPushButton* btn_openMp4 = nullptr;
    QLabel* label_18 = nullptr;
    QCheckBox* cb_always = nullptr;
    QCheckBox* cb_wifi = nullptr;
    QCheckBox* cb_install = nullptr;
    QCheckBox* cb_black = nullptr;
    QCheckBox* cb_KIVinput = nullptr;
};
