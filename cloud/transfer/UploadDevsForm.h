#pragma once
// The transfer dialog's form: one pointer per widget, set up the way a
// designer form is, in a grid layout on the dialog. GUI thread; the dialog
// owns the form object, the widgets belong to the dialog.
class MyProcessBar;
class QDialog;
class QGraphicsView;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class TitleBar;

class UploadDevsForm {
public:
    void setupUi(QDialog* dialog);

    QGridLayout* gridLayout = nullptr;
    TitleBar* title = nullptr;
    QLabel* lb_title = nullptr;
    QWidget* widget = nullptr;
    QGraphicsView* graphicsView = nullptr;
    QWidget* widget_2 = nullptr;
    QLabel* lb_Info = nullptr;
    QLabel* lb_path = nullptr;
    MyProcessBar* progressBar = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* btn_continue = nullptr;
};
