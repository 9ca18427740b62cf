#pragma once
// The main window's form block: one pointer per widget of the form, built the
// way a designer form is set up (setupUi, then retranslateUi for the texts).
// GUI thread; owned by the main window, which deletes it once; the widgets
// themselves belong to the window's widget tree.
class ClickableFrame;
class PhonePanel;
class PListView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QWidget;
class TitleBar;

class MainWindowForm {
public:
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);

    QWidget* widget = nullptr; // the central widget
    QGridLayout* gridLayout_3 = nullptr;
    TitleBar* CTitleBar = nullptr;
    QFrame* frame_left = nullptr;
    QWidget* layoutWidget = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QComboBox* comboBox = nullptr;
    QPushButton* btn_Fixed = nullptr;
    QPushButton* btn_add = nullptr;
    QPushButton* btn_del = nullptr;
    QPushButton* btn_wifi = nullptr;
    QWidget* layoutWidget_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_3 = nullptr;
    class SwitchButton* SB_OnlySelected = nullptr;
    class SwitchButton* SB_SameMouse = nullptr;
    class SwitchButton* SB_SameKeyboard = nullptr;
    PListView* graphicsView_list = nullptr;
    QWidget* headWidget = nullptr;
    QCheckBox* checkBox = nullptr;
    QLabel* label_cover = nullptr;
    QPushButton* pushButton_local = nullptr;
    QPushButton* pushButton_cloud = nullptr;
    QFrame* frame_3 = nullptr;
    QPushButton* btnContract = nullptr;
    QFrame* frame = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QCheckBox* checkBox_all = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButton_upload = nullptr;
    QPushButton* pushButton_pan = nullptr;
    QPushButton* pushButton_shop = nullptr;
    QPushButton* pushButton_code = nullptr;
    QPushButton* pushButton_transPhone = nullptr;
    QPushButton* pushButton_discount = nullptr;
    QPushButton* pushButton_help = nullptr;
    QPushButton* pushButton_globalSet = nullptr;
    QPushButton* pushButton_size = nullptr;
    QPushButton* pushButton_trans = nullptr;
    PhonePanel* graphicsView_table = nullptr;
    ClickableFrame* frame_Control = nullptr;
    QWidget* widget_2 = nullptr;
    QLabel* label_sta = nullptr;
    QMenuBar* menubar = nullptr;
};
