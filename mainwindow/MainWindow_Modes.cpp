// The main window's form and its modes: the form's completion, the left
// panel, the layout on resize, the cover, the search, the type menu and the
// scaling warning.
#include "mainwindow/MainWindow.h"

#include "foundation/Options.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/PComboBox.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/widgets/CoverWidget2.h"
#include "mainwindow/widgets/StatNums.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextCodec>
#include <QWebEngineView>

namespace {

// Builds the main window's form and keeps the parts that change with its mode in step. initUI sets
// up the form, places the fixed-position widgets and connects the buttons; from then on the user's
// clicks drive the other methods. Panel toggles and size changes meet in updateLayout, which fits
// the embedded page and the device list to the current geometry. The type menu writes its choice
// to an option, while the search hands its text straight to both device views.
const char* const smallButtonStyle = "QPushButton{background:transparent;border:none;}"
                                     "QPushButton:hover{background-color:#52B1FF;}"
                                     "QPushButton:pressed{background-color:#50A5E5;}";

// The path goes through fromLatin1, so it must stay plain Latin-1, as the resource paths here are.
void setIcon(QPushButton* button, const char* path)
{
    button->setIcon(QIcon(QString::fromLatin1(path)));
    button->setIconSize(QSize(25, 25));
}

// Clearing the text leaves an icon-only button, so the tooltip is the one place where the user can
// read what it does.
void setGroupButton(QPushButton* button, const QString& tip, const char* icon)
{
    button->setText(QString());
    button->setToolTip(tip);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
}

} // namespace

// Meant to run once: a second call would build another form and double the connections to members
// that outlive it, such as statNums. groupSelectBox and statNums are used here without being
// created, so both must exist before the call.
void MainWindow::initUI()
{
    ui = new MainWindowForm;
    ui->setupUi(this);

    ui->CTitleBar->window = this;
    ui->CTitleBar->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});

    groupSelectBox->addItems({QStringLiteral("设备列表"), QStringLiteral("云端设备"),
                              QStringLiteral("本地设备"), QStringLiteral("设备管理"),
                              QStringLiteral("设备控制"), QStringLiteral("设备监控"),
                              QStringLiteral("设备日志"), QStringLiteral("设备设置"),
                              QStringLiteral("设备升级"), QStringLiteral("设备维护")});
    // Index 0 puts the box first in the row, in place of the form's own comboBox, which is hidden
    // but stays alive for the code that still refers to it.
    ui->horizontalLayout_3->insertWidget(0, groupSelectBox);
    ui->comboBox->hide();

    // Frameless drops the system title bar, so CTitleBar supplies the window buttons. Changing
    // flags hides a window that is already visible, hence this belongs before the first show.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    // Without an opposite program the local and cloud buttons are not needed and the list moves up
    // by their 22 pixels. Both cases end at the same bottom edge: 110 + 560 and 132 + 538 are each
    // 670. The header stays 2 above the list's top and the cover label 40 below it, so these
    // numbers must change together.
    if (oppositeExeName.get().isEmpty()) {
        ui->graphicsView_list->move(0, 110);
        ui->graphicsView_list->resize(281, 560);
        ui->headWidget->move(0, 108);
        ui->label_cover->move(10, 150);
        ui->pushButton_local->hide();
        ui->pushButton_cloud->hide();
    } else {
        ui->graphicsView_list->move(0, 132);
        ui->graphicsView_list->resize(281, 538);
        ui->headWidget->move(0, 130);
        ui->label_cover->move(10, 172);
        ui->pushButton_local->show();
        ui->pushButton_cloud->show();
    }

    setIcon(ui->pushButton_upload, ":/resource/main/upload.png");
    setIcon(ui->pushButton_pan, ":/resource/main/pan.png");
    setIcon(ui->pushButton_shop, ":/resource/main/APP.png");
    setIcon(ui->pushButton_code, ":/resource/main/input.png");
    setIcon(ui->pushButton_transPhone, ":/resource/main/devDetect.png");
    setIcon(ui->pushButton_discount, ":/resource/main/adb.png");
    setIcon(ui->pushButton_help, ":/resource/main/aux_.png");
    setIcon(ui->pushButton_globalSet, ":/resource/main/globalSet.png");
    setIcon(ui->pushButton_trans, ":/resource/btn/btn_trans_toh.png");
    setIcon(ui->pushButton_size, ":/resource/btn/btn_fix.png");

    ui->graphicsView_list->setWidth(281);
    ui->graphicsView_list->setHeight(590);
    ui->graphicsView_list->setDragMode(QGraphicsView::RubberBandDrag);
    ui->graphicsView_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->headWidget->resize(ui->graphicsView_list->getWidth(), 30);
    ui->headWidget->setStyleSheet(
        QStringLiteral("background-image: url(%1)").arg(QStringLiteral(":/resource/head.png")));

    connect(ui->btnContract, &QPushButton::clicked, this, &MainWindow::toggleLeftPanel);

    setGroupButton(ui->btn_Fixed, QStringLiteral("修改当前分组"), ":/resource/main/group/fix.png");
    setGroupButton(ui->btn_add, QStringLiteral("添加一个新的分组"), ":/resource/main/group/add.png");
    setGroupButton(ui->btn_del, QStringLiteral("删除当前分组"), ":/resource/main/group/del.png");
    setGroupButton(ui->btn_wifi, QStringLiteral("刷新设备信息"), ":/resource/main/group/scan.png");
    connectGroupButtons();

    connect(ui->pushButton_pan, &QPushButton::clicked, this, &MainWindow::panSlot);
    connect(ui->pushButton_help, &QPushButton::clicked, this, &MainWindow::showHelp);
    connect(ui->pushButton_shop, &QPushButton::clicked, this, &MainWindow::showShop);
    connect(ui->pushButton_code, &QPushButton::clicked, this, &MainWindow::code);
    connect(ui->pushButton_transPhone, &QPushButton::clicked, this, &MainWindow::transPhone);
    connect(ui->pushButton_discount, &QPushButton::clicked, this, &MainWindow::discount);

    ui->comboBox->setMaxVisibleItems(20);

    // Both small buttons are children of ui->frame: their positions count from its corner, and the
    // frame deletes them.
    searchButton = new QPushButton(ui->frame);
    searchButton->setGeometry(150, 11, 22, 22);
    searchButton->setIcon(QIcon(QStringLiteral(":/resource/btn/btn_search.png")));
    searchButton->setStyleSheet(QString::fromLatin1(smallButtonStyle));
    typeMenuButton = new QPushButton(ui->frame);
    typeMenuButton->setGeometry(53, 11, 22, 22);
    typeMenuButton->setIcon(QIcon(QStringLiteral(":/resource/main/down.png")));
    typeMenuButton->setStyleSheet(QString::fromLatin1(smallButtonStyle));
    connect(searchButton, &QPushButton::clicked, this, &MainWindow::search);
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, &MainWindow::search);
    connect(typeMenuButton, &QPushButton::clicked, this, &MainWindow::showAllTpyeMenu);
    connect(statNums, &StatNums::changeStatus, this, &MainWindow::filterByStatus);
    connectBatchForm();
}

// The label copies the panel's visibility after the change, so the two can't drift apart.
// isVisible also depends on the parents, so the toggle works as expected only while the main
// window is shown.
void MainWindow::toggleLeftPanel()
{
    ui->frame_left->setVisible(!ui->frame_left->isVisible());
    ui->label_sta->setVisible(ui->frame_left->isVisible());
    updateLayout();
}

void MainWindow::updateLayout()
{
    // Guards against a layout request that arrives before initUI has created the form.
    if (!ui)
        return;
    // A hidden page is left alone, since goToUrl fits it to the grid when opening it.
    if (webView && webView->isVisible()) {
        webView->move(ui->graphicsView_table->pos());
        webView->resize(ui->graphicsView_table->size());
        webView->show();
    }
    // Above 600 the list follows the panel less 118 pixels, so a panel of 720 gives 602. At 600 or
    // below the list keeps the height it last had.
    if (ui->frame_left->height() > 600)
        ui->graphicsView_list->setHeight(ui->frame_left->height() - 118);
    placeContactStrip();
}

void MainWindow::displayCover(bool show)
{
    if (webView && webView->isVisible()) {
        webView->move(ui->graphicsView_table->pos());
        webView->resize(ui->graphicsView_table->size());
        webView->show();
    }
    if (!cover2)
        return;
    // The cover offers a free phone to an account without phones: not before
    // the device list has said so.
    if (show && listedDevices == 0) {
        cover2->move(ui->graphicsView_table->pos());
        cover2->resize(ui->graphicsView_table->size());
        cover2->show();
    } else {
        cover2->hide();
    }
}

void MainWindow::showAllTpyeMenu()
{
    // Lives on the stack and owns the group and both actions, so the pointers compared below are
    // valid only until this function returns.
    QMenu menu(this);
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    QAction* all = menu.addAction(QStringLiteral("所有设备"));
    QAction* cast = menu.addAction(QStringLiteral("已投屏设备"));
    for (QAction* a : {all, cast}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    (cBox_AllType.get() != 0 ? cast : all)->setChecked(true);
    // Five pixels under the button, in the frame's coordinates: with the geometry from initUI, x
    // is 53 and y is 11 + 22 + 5 = 38. mapToGlobal then turns this into the screen position that
    // exec expects.
    const QPoint below(typeMenuButton->x(), typeMenuButton->y() + typeMenuButton->height() + 5);
    // Blocks until the menu closes. Dismissing it returns null, which matches neither action and
    // leaves the option unchanged.
    QAction* chosen = menu.exec(ui->frame->mapToGlobal(below));
    if (chosen == all)
        cBox_AllType.set(0);
    else if (chosen == cast)
        cBox_AllType.set(1);
}

// Runs on the button or Enter, not on each keystroke. An empty box is passed on as an empty text
// like any other.
void MainWindow::search()
{
    const QString text = ui->lineEdit->text();
    ui->graphicsView_table->setSearchText(text);
    ui->graphicsView_list->setSearchText(text);
}

// Only stores the rate; screenRateCheck reads it later, so this has to be called first for the
// warning to reflect the real scaling.
void MainWindow::setScreenRate(int r)
{
    screenRate = r;
}

void MainWindow::screenRateCheck()
{
    // Only exactly 100 passes; 125, or a smaller value, brings up the warning.
    if (screenRate == 100)
        return;
    // Not modal: it closes itself after a minute.
    MyMessageBox::showMessage(
        this, QStringLiteral("提示"),
        QStringLiteral("\r\n当前电脑缩放比例设置不正确，会出现画面显示\r\n不全，点击不准等问题！"
                       "！！\r\n\r\n请在电脑显示设置里面，把【缩放与布局】\r\n设置成100%即可解决。\r\n"),
        0, 0, false, 60000);
}

void MainWindow::showAuxMenu() {}

void MainWindow::showInputMenu() {}

// Increments before returning: with maxGroupId at 7 the caller gets 8 and the next caller 9.
// maxGroupId must therefore already hold the highest id in use, and an id once handed out is not
// taken back if the caller drops it.
int MainWindow::nextGroupId()
{
    return ++maxGroupId;
}
