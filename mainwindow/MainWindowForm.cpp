#include "mainwindow/MainWindowForm.h"

#include "foundation/widgets/SwitchButton.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/widgets/ClickableFrame.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

namespace {

const char* const windowStyle =
    "QWidget#widget{border:1px solid black;}\n"
    "*{font-family:\"微软雅黑\";background:#F6FAFF;}\n"
    "QPushButton{background-color:#409EFF;font:bold 12px;border-style:outset;border-radius:2px;"
    "color:rgba(255,255,255,255);}\n"
    "QPushButton:hover{background-color:#52B1FF;}\n"
    "QPushButton:pressed{background-color:#3889DE;}\n"
    "QPushButton#btnContract{background-color:#409EFF;font:bold 20px;border-style:outset;color:white;"
    "border-top-right-radius:16px;border-bottom-right-radius:16px;border-top-left-radius:0px;"
    "border-bottom-left-radius:0px;font-family:\"微软雅黑\";}\n"
    "QPushButton#btnContract:hover{background-color:#52B1FF;}\n"
    "QPushButton#btnContract:pressed{background-color:#3889DE;}\n"
    "QComboBox{border:1px solid #409EFF;border-radius:2px;padding:1px 18px 1px 3px;min-width:6em;"
    "background:#FFFFFF;color:#000000;}\n"
    "QComboBox:hover{border:1px solid #409EFF;background:#F0F0F0;}\n"
    "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:15px;"
    "border-left:1px solid #409EFF;border-top-right-radius:3px;border-bottom-right-radius:3px;"
    "image:url(:/resource/arrow-image.png);}\n"
    "QComboBox::down-arrow{image:url(:/resource/arrow-image.png);width:15px;height:15px;border-radius:5px;}\n"
    "QComboBox::down-arrow:on{top:1px;left:1px;}\n"
    "QComboBox QAbstractItemView{border:1px solid #409EFF;border-radius:3px;background:#FFFFFF;"
    "selection-background-color:#409EFF;selection-color:#FFFFFF;}\n"
    "QMenu{background-color:#F6FAFF;border:1px solid #409EFF;border-radius:4px;}\n"
    "QMenu::item{padding:10px 24px 10px 24px;background-color:transparent;color:#409EFF;height:10px;}\n"
    "QMenu::item:hover{background-color:#E6F3F6;}\n"
    "QMenu::item:selected{background-color:#D8EDF0;}\n"
    "QMenu::indicator{width:13px;height:13px;margin-left:15px;margin-right:-5px;}\n"
    "QMenu::indicator:checked{image:url(:/resource/checked_icon.png);}\n"
    "QMenu::indicator:unchecked{image:none;}\n";

const char* const sideButtonStyle =
    "QPushButton{background-color:white;color:black;border:1px solid gray;font:9pt \"Agency FB\";%1}\n"
    "QPushButton:hover{background-color:#767DFF;color:white;border:none;}\n"
    "QPushButton:pressed{background-color:#767DFF;color:white;border:none;}\n";

QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

void styledPanel(QFrame* frame)
{
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

void MainWindowForm::setupUi(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->setEnabled(true);
    window->resize(1274, 800);
    window->setMinimumSize(1200, 800);
    window->setMouseTracking(true);
    window->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    window->setAnimated(true);
    window->setDocumentMode(false);
    window->setTabShape(QTabWidget::Rounded);
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    window->setStyleSheet(QString::fromUtf8(windowStyle));

    widget = new QWidget(window);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMouseTracking(true);
    widget->setStyleSheet(QString());
    gridLayout_3 = new QGridLayout(widget);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(1, 1, 1, 1);

    // Widgets are made in the stacking order of the finished form (bottom
    // first), since siblings stack in creation order.
    frame = new QFrame(widget);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumHeight(25);
    frame->setMaximumHeight(40);
    styledPanel(frame);
    gridLayout_2 = new QGridLayout(frame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    checkBox_all = new QCheckBox(frame);
    checkBox_all->setObjectName(QStringLiteral("checkBox_all"));
    checkBox_all->setMinimumSize(65, 25);
    checkBox_all->setMaximumHeight(25);
    gridLayout_2->addWidget(checkBox_all, 0, 0);
    lineEdit = new QLineEdit(frame);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumSize(89, 24);
    lineEdit->setStyleSheet(QStringLiteral("border:1px solid #409EFF;border-radius:2px;padding-right:22px;"));
    gridLayout_2->addWidget(lineEdit, 0, 1);
    pushButton_upload = makeButton(frame, "pushButton_upload");
    pushButton_upload->setMouseTracking(true);
    pushButton_upload->setFocusPolicy(Qt::NoFocus);
    pushButton_pan = makeButton(frame, "pushButton_pan");
    pushButton_shop = makeButton(frame, "pushButton_shop");
    pushButton_code = makeButton(frame, "pushButton_code");
    pushButton_transPhone = makeButton(frame, "pushButton_transPhone");
    pushButton_discount = makeButton(frame, "pushButton_discount");
    pushButton_help = makeButton(frame, "pushButton_help");
    pushButton_globalSet = makeButton(frame, "pushButton_globalSet");
    int column = 2;
    for (QPushButton* b :
         {pushButton_upload, pushButton_pan, pushButton_shop, pushButton_code, pushButton_transPhone,
          pushButton_discount, pushButton_help, pushButton_globalSet}) {
        b->setMinimumHeight(25);
        gridLayout_2->addWidget(b, 0, column++);
    }
    pushButton_help->setMaximumHeight(25);
    gridLayout_2->addItem(new QSpacerItem(10000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 11);
    pushButton_size = makeButton(frame, "pushButton_size");
    pushButton_size->setMinimumSize(25, 25);
    gridLayout_2->addWidget(pushButton_size, 0, 12);
    pushButton_trans = makeButton(frame, "pushButton_trans");
    pushButton_trans->setMinimumSize(25, 25);
    gridLayout_2->addWidget(pushButton_trans, 0, 13);
    for (QPushButton* b : {pushButton_globalSet, pushButton_discount, pushButton_trans})
        b->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    for (QPushButton* b : {pushButton_code, pushButton_upload, pushButton_shop})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    gridLayout_3->addWidget(frame, 1, 2, 1, 2);

    CTitleBar = new TitleBar(widget);
    CTitleBar->setObjectName(QStringLiteral("CTitleBar"));
    CTitleBar->setFixedHeight(60);
    gridLayout_3->addWidget(CTitleBar, 0, 0, 1, 5);

    graphicsView_table = new PhonePanel(widget);
    graphicsView_table->setObjectName(QStringLiteral("graphicsView_table"));
    graphicsView_table->setMouseTracking(true);
    graphicsView_table->setStyleSheet(QStringLiteral("background-color: #F6FAFF;"));
    graphicsView_table->setFrameShape(QFrame::NoFrame);
    graphicsView_table->setLineWidth(0);
    graphicsView_table->setBackgroundBrush(Qt::NoBrush);
    graphicsView_table->setInteractive(true);
    gridLayout_3->addWidget(graphicsView_table, 2, 3, 2, 1);

    frame_left = new QFrame(widget);
    frame_left->setObjectName(QStringLiteral("frame_left"));
    frame_left->setFixedWidth(281);
    styledPanel(frame_left);
    layoutWidget = new QWidget(frame_left);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(10, 68, 271, 32);
    horizontalLayout_3 = new QHBoxLayout(layoutWidget);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    comboBox = new QComboBox(layoutWidget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    horizontalLayout_3->addWidget(comboBox);
    QFont groupFont;
    groupFont.setFamily(QStringLiteral("微软雅黑"));
    groupFont.setBold(true);
    btn_Fixed = makeButton(layoutWidget, "btn_Fixed");
    btn_add = makeButton(layoutWidget, "btn_add");
    btn_del = makeButton(layoutWidget, "btn_del");
    btn_wifi = makeButton(layoutWidget, "btn_wifi");
    for (QPushButton* b : {btn_Fixed, btn_add, btn_del, btn_wifi}) {
        b->setFixedSize(25, 25);
        b->setFont(groupFont);
        b->setStyleSheet(QString());
        horizontalLayout_3->addWidget(b);
    }
    layoutWidget_2 = new QWidget(frame_left);
    layoutWidget_2->setObjectName(QStringLiteral("layoutWidget_2"));
    layoutWidget_2->setGeometry(2, 0, 281, 61);
    gridLayout = new QGridLayout(layoutWidget_2);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    const QString labelStyle = QStringLiteral("QLabel{font:bold 14px;font-family:\"微软雅黑\";}");
    label_2 = new QLabel(layoutWidget_2);
    label_2->setObjectName(QStringLiteral("label_2"));
    label = new QLabel(layoutWidget_2);
    label->setObjectName(QStringLiteral("label"));
    label_3 = new QLabel(layoutWidget_2);
    label_3->setObjectName(QStringLiteral("label_3"));
    column = 0;
    for (QLabel* l : {label_2, label, label_3}) {
        l->setStyleSheet(labelStyle);
        gridLayout->addWidget(l, 0, column++);
    }
    SB_OnlySelected = new SwitchButton(layoutWidget_2);
    SB_OnlySelected->setObjectName(QStringLiteral("SB_OnlySelected"));
    SB_OnlySelected->setFixedWidth(50);
    SB_OnlySelected->setMaximumHeight(30);
    gridLayout->addWidget(SB_OnlySelected, 1, 0);
    SB_SameMouse = new SwitchButton(layoutWidget_2);
    SB_SameMouse->setObjectName(QStringLiteral("SB_SameMouse"));
    SB_SameMouse->setMaximumSize(50, 30);
    gridLayout->addWidget(SB_SameMouse, 1, 1);
    SB_SameKeyboard = new SwitchButton(layoutWidget_2);
    SB_SameKeyboard->setObjectName(QStringLiteral("SB_SameKeyboard"));
    SB_SameKeyboard->setMaximumSize(50, 30);
    gridLayout->addWidget(SB_SameKeyboard, 1, 2);
    graphicsView_list = new PListView(frame_left);
    graphicsView_list->setObjectName(QStringLiteral("graphicsView_list"));
    graphicsView_list->setGeometry(0, 132, 281, 539);
    graphicsView_list->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    graphicsView_list->setFrameShape(QFrame::NoFrame);
    graphicsView_list->setLineWidth(0);
    headWidget = new QWidget(frame_left);
    headWidget->setObjectName(QStringLiteral("headWidget"));
    headWidget->setGeometry(0, 130, 281, 30);
    headWidget->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0);"));
    checkBox = new QCheckBox(headWidget);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setGeometry(10, 10, 16, 16);
    label_cover = new QLabel(frame_left);
    label_cover->setObjectName(QStringLiteral("label_cover"));
    label_cover->setGeometry(10, 172, 211, 51);
    label_cover->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    pushButton_local = makeButton(frame_left, "pushButton_local");
    pushButton_local->setGeometry(10, 101, 135, 23);
    pushButton_local->setStyleSheet(
        QString::fromUtf8(sideButtonStyle)
            .arg(QStringLiteral("border-top-right-radius:0px;border-bottom-right-radius:0px;")));
    pushButton_cloud = makeButton(frame_left, "pushButton_cloud");
    pushButton_cloud->setGeometry(145, 101, 136, 23);
    pushButton_cloud->setStyleSheet(
        QString::fromUtf8(sideButtonStyle)
            .arg(QStringLiteral("border-top-left-radius:0px;border-bottom-left-radius:0px;")));
    gridLayout_3->addWidget(frame_left, 1, 0, 2, 1);

    frame_3 = new QFrame(widget);
    frame_3->setObjectName(QStringLiteral("frame_3"));
    frame_3->setMinimumWidth(17);
    frame_3->setMaximumWidth(30);
    styledPanel(frame_3);
    btnContract = makeButton(frame_3, "btnContract");
    btnContract->setGeometry(0, 330, 16, 101);
    btnContract->setFont(groupFont);
    btnContract->setStyleSheet(QString());
    gridLayout_3->addWidget(frame_3, 1, 1, 3, 1);

    widget_2 = new QWidget(widget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedWidth(3);
    gridLayout_3->addWidget(widget_2, 2, 4, 1, 1);

    label_sta = new QLabel(widget);
    label_sta->setObjectName(QStringLiteral("label_sta"));
    label_sta->setFixedHeight(40);
    gridLayout_3->addWidget(label_sta, 3, 0, 1, 1);

    frame_Control = new ClickableFrame(widget);
    frame_Control->setObjectName(QStringLiteral("frame_Control"));
    frame_Control->setMinimumWidth(350);
    frame_Control->setStyleSheet(QString());
    styledPanel(frame_Control);
    gridLayout_3->addWidget(frame_Control, 2, 2, 2, 1);

    window->setCentralWidget(widget);
    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(0, 0, 1274, 23);
    window->setMenuBar(menubar);

    retranslateUi(window);
}

void MainWindowForm::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr("MainWindow"));
    btn_Fixed->setText(tr("修改"));
    btn_add->setText(tr("添加"));
    btn_del->setText(tr("删除"));
    btn_wifi->setText(tr("扫描"));
    label_2->setText(tr("多选分组"));
    label->setText(tr("鼠标同步"));
    label_3->setText(tr("键盘同步"));
    checkBox->setText(QString());
    label_cover->setText(
        tr("<html><head/><body><p style=\"line-height:50%\"><span style=\"font-size:10pt;\">"
           "设备扫描中...</span></p><p style=\"line-height:50%\"><span style=\"font-size:10pt;\">"
           "如长时间无设备查看右侧连接方法</span></p></body></html>"));
    pushButton_local->setText(tr("普通手机"));
    pushButton_cloud->setText(tr("rir"));
    btnContract->setText(tr("<"));
    checkBox_all->setText(tr("全选    "));
    lineEdit->setText(QString());
    pushButton_upload->setText(tr("文件上传"));
    pushButton_pan->setText(tr("个人云盘"));
    pushButton_shop->setText(tr("购买与续费"));
    pushButton_code->setText(tr("激活码"));
    pushButton_transPhone->setText(tr("转移云手机"));
    pushButton_discount->setText(tr("邀请返利"));
    pushButton_help->setText(tr("常见问题"));
    pushButton_globalSet->setText(tr("全局设置"));
    pushButton_size->setText(QString());
    pushButton_trans->setText(QString());
    label_sta->setText(tr("TextLabel"));
}
