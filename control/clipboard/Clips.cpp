#include "control/clipboard/Clips.h"

#include "control/clipboard/ClipDevs.h"
#include "control/clipboard/ClipItem.h"
#include "control/clipboard/ClipMonitor.h"
#include "control/clipboard/ClipSta.h"
#include "control/clipboard/CodeEditor.h"
#include "control/clipboard/PanelStyleSheet.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"
#include "foundation/widgets/WindowPlacement.h"

#include <QCursor>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace {

// A relative name, so the file is looked up in the process's working directory.
const QString settingsFile = QStringLiteral("set_cloud.ini");
const QString minWidKey = QStringLiteral("clips/minWid");
const QString closeKey = QStringLiteral("clips/close");

// A key that was never written reads as false, which gives the wide window with the rules panel
// shown.
bool readSetting(const QString& key)
{
    return QSettings(settingsFile, QSettings::IniFormat).value(key, false).toBool();
}

void writeSetting(const QString& key, bool value)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.setValue(key, value);
    // Writes to disk at once, so a later readSetting, which opens the file anew, gets this value.
    settings.sync();
}

QString titleText(int entries)
{
    return QStringLiteral("最近复制/剪切的内容(%1/%2)").arg(entries).arg(ClipMonitor::maxEntries);
}

const QString pasteButtonStyle = QStringLiteral(
    "QPushButton{text-align:left;background-color:#409EFF;font:bold 12px;border-style:outset;color:#FFFFFF;}"
    "QPushButton:hover{background-color:#52B1FF;}"
    "QPushButton:pressed{background-color:#3889DE;}");

QFrame* raisedPanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

} // namespace

// A tool window: out of the task list; the control window it serves becomes its transient parent.
Clips::Clips(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setupForm();

    clipDevs = new ClipDevs(this);
    clipDevs->move(0, 0);
    clipDevs->hide();
    clipSta = new ClipSta(this);
    clipSta->move(0, 0);
    clipSta->hide();

    m_pButton_clear = new QPushButton(this);
    m_pButton_clear->move(315, 10);
    m_pButton_clear->setFixedSize(70, 20);
    m_pButton_clear->setIcon(QIcon(QStringLiteral(":/resource/clips/clear.png")));
    m_pButton_clear->setIconSize(QSize(20, 20));
    m_pButton_clear->setText(QStringLiteral("清空"));
    m_pButton_clear->setStyleSheet(QStringLiteral("background-color:transparent;font: 9pt \"Agency FB\";"));
    m_pButton_clear->setCursor(Qt::PointingHandCursor);

    targetTimer.setSingleShot(true);
    connect(&targetTimer, &QTimer::timeout, this, &Clips::UpdateSelectPhoneListSlot);
    connect(ClipMonitor::instance(), &ClipMonitor::listUpdated, this, &Clips::updateList,
            Qt::QueuedConnection);
    connect(m_pButton_clear, &QPushButton::clicked, this, &Clips::clear);
    connect(pushButton_paste, &QPushButton::clicked, this, &Clips::paste_left);
    connect(pushButton_direct, &QPushButton::clicked, this, &Clips::paste_diretect);
    connect(pushButton_indirect, &QPushButton::clicked, this, &Clips::paste_indiretect);
    connect(pushButton_close, &QPushButton::clicked, this, &Clips::closeFrame);
    connect(btnContract, &QPushButton::clicked, this, &Clips::toggleWidth);
    connect(pushButton_num, &QPushButton::clicked, this, &Clips::openDevs);
    connect(plainTextEdit, &QPlainTextEdit::blockCountChanged, this,
            [this](int count) { label_6->setText(QStringLiteral("当前行数：%1").arg(count)); });
    refreshDisFrame();
}

// Creates the widgets at fixed coordinates; only `frame` follows the window's size. The narrow
// mode relies on this: the editor, rules panel and direct paste buttons start at x = 420 or
// beyond, outside a width of 418, while the fold button ends at 417 and stays reachable.
void Clips::setupForm()
{
    setObjectName(QStringLiteral("ClipsClass"));
    resize(wideWidth, 509);
    setStyleSheet(panelStyleSheet());
    setWindowTitle(QStringLiteral("剪切粘贴窗口"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame = raisedPanel(this, QStringLiteral("frame"));
    layout->addWidget(frame, 0, 0);

    titleM = new TitleBar(frame);
    titleM->setObjectName(QStringLiteral("titleM"));
    titleM->setGeometry(1, 1, 441, 39);
    titleM->setMinimumHeight(39);
    titleM->window = this;
    titleM->closeOnly = true;
    // Until the monitor first reports, nothing is known of the history.
    titleM->title = QStringLiteral("最近复制/剪切的内容(0/0)");
    titleM->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});

    listWidget = new QListWidget(frame);
    listWidget->setGeometry(10, 50, 391, 401);
    pushButton_paste = new QPushButton(QStringLiteral("复制粘贴到云手机中"), frame);
    pushButton_paste->setGeometry(130, 460, 131, 35);

    frame_3 = raisedPanel(frame, QStringLiteral("frame_3"));
    frame_3->setGeometry(400, 220, 17, 281);
    frame_3->setMinimumWidth(17);
    frame_3->setMaximumWidth(30);

    btnContract = new QPushButton(QStringLiteral("<"), frame);
    btnContract->setGeometry(401, 190, 16, 101);
    QFont contractFont(QStringLiteral("微软雅黑"));
    contractFont.setBold(true);
    btnContract->setFont(contractFont);
    btnContract->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#409EFF;font:bold 20px;border-style:outset;color:#FFFFFF;"
        "border-top-right-radius:16px;border-bottom-right-radius:16px;"
        "border-top-left-radius:0px;border-bottom-left-radius:0px;}"
        "QPushButton:hover{background-color:#52B1FF;}"
        "QPushButton:pressed{background-color:#3889DE;}"));

    plainTextEdit = new CodeEditor(frame);
    plainTextEdit->setGeometry(420, 50, 351, 206);

    frame_2 = raisedPanel(frame, QStringLiteral("frame_2"));
    frame_2->setGeometry(420, 265, 345, 151);
    frame_2->setStyleSheet(QString());
    auto* shadow = new QGraphicsDropShadowEffect(frame_2);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 60));
    frame_2->setGraphicsEffect(shadow);
    label_3 = new QLabel(QStringLiteral("粘贴规则 "), frame_2);
    label_3->setGeometry(1, 1, 50, 20);
    label_3->setMaximumSize(50, 24);
    label_7 = new QLabel(QStringLiteral("已换行符作为分割"), frame_2);
    label_7->setGeometry(57, 1, 88, 16);
    label_7->setStyleSheet(QStringLiteral("color: rgb(97, 97, 97);\nfont: 8pt \"Agency FB\";"));
    label = new QLabel(frame_2);
    label->setGeometry(10, 27, 131, 123);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(QStringLiteral(":/resource/clips/direct_paste.png")));
    label_2 = new QLabel(frame_2);
    label_2->setGeometry(204, 27, 131, 123);
    label_2->setScaledContents(true);
    label_2->setPixmap(QPixmap(QStringLiteral(":/resource/clips/indirect_paste.png")));
    pushButton_close = new QPushButton(QStringLiteral("X"), frame_2);
    pushButton_close->setGeometry(324, 1, 20, 20);
    pushButton_close->setStyleSheet(
        QStringLiteral("font: 9pt \"微软雅黑\";\nbackground-color:transparent;\ncolor: rgb(0, 0, 0);"));
    pushButton_close->setCursor(Qt::PointingHandCursor);

    label_6 = new QLabel(QStringLiteral("当前行数：0"), frame);
    label_6->setGeometry(670, 420, 101, 31);
    label_6->setLayoutDirection(Qt::LeftToRight);
    pushButton_num = new QPushButton(QStringLiteral("设备数量：0"), frame);
    pushButton_num->setGeometry(430, 425, 75, 23);
    pushButton_num->setStyleSheet(QStringLiteral("text-decoration: underline;\nfont: 9pt \"微软雅黑\";\n"
                                                 "background-color:transparent;\ncolor: rgb(0, 0, 0);"));
    pushButton_num->setCursor(Qt::PointingHandCursor);

    const QIcon help(QStringLiteral(":/resource/clips/help.png"));
    pushButton_direct = new QPushButton(help, QStringLiteral("直接粘贴"), frame);
    pushButton_direct->setGeometry(470, 460, 81, 35);
    pushButton_direct->setToolTip(QStringLiteral("将输入的内容直接粘贴到所有云手机中"));
    pushButton_direct->setStyleSheet(pasteButtonStyle);
    pushButton_indirect = new QPushButton(help, QStringLiteral("按顺序依次粘贴"), frame);
    pushButton_indirect->setGeometry(580, 460, 131, 35);
    pushButton_indirect->setToolTip(
        QStringLiteral("以换行符为分割，第一行内容粘贴\r\n到第一台云手机，第二行内容粘贴到\r\n"
                       "第二台云手机，以此类推。点击左下\r\n角设备数量可以查看设备顺序"));
    pushButton_indirect->setStyleSheet(pasteButtonStyle);

    // Replaces the starting width of 441 with one that fits the window: 773 - 2 = 771. setWidth
    // repeats this after each resize, since no layout does it.
    titleM->resize(width() - 2, 39);
}

// Appends one row. The data goes in before the ClipItem is made, because its constructor reads
// both roles.
void Clips::insertText(QString text, bool locked)
{
    // Passing the list as parent already adds the item, which setItemWidget below depends on.
    auto* item = new QListWidgetItem(listWidget);
    item->setData(Qt::UserRole, text);
    item->setData(clipLockedRole, locked);
    // The list takes the row height from this hint, not from the widget set on the item.
    item->setSizeHint(QSize(0, 24));
    listWidget->setItemWidget(item, new ClipItem(item, this));
}

// Rebuilds the list instead of comparing it with the old one, so the selection is lost on each
// update. Rows keep the order of `updatedList`, and three entries give the title count (3/16).
void Clips::updateList(QList<ClipData> updatedList)
{
    titleM->title = titleText(updatedList.size());
    // The title is a plain field, so the bar has to be told to repaint.
    titleM->update();
    listWidget->clear();
    for (const ClipData& entry : updatedList)
        insertText(entry.text, entry.locked);
}

void Clips::setCOntrolID(QString id)
{
    // Stores the id only; `targets` is not recomputed here.
    controlId = id;
}

void Clips::closeFrame()
{
    // Saved first, because refreshDisFrame reads the setting back and takes no argument.
    writeSetting(closeKey, true);
    refreshDisFrame();
}

void Clips::setWidth(int newWidth)
{
    resize(newWidth, height());
    titleM->resize(width() - 2, 39);
}

// Decides by the actual width, not the saved flag: 773 folds to 418 and saves true, and the next
// call sees 418 <= 418 and unfolds. The arrow shows which way the next click moves the edge.
void Clips::toggleWidth()
{
    if (width() <= narrowWidth) {
        btnContract->setText(QStringLiteral("<"));
        writeSetting(minWidKey, false);
        setWidth(wideWidth);
    } else {
        btnContract->setText(QStringLiteral(">"));
        writeSetting(minWidKey, true);
        setWidth(narrowWidth);
    }
}

// Applies the saved layout. There is no branch that shows the rules panel, so with the key false
// the panel and editor simply stay as they are.
void Clips::refreshDisFrame()
{
    if (readSetting(closeKey)) {
        frame_2->hide();
        // The editor grows over the space the panel leaves: from y = 50 it now reaches 417, and
        // the panel ended at 265 + 151 = 416.
        plainTextEdit->resize(plainTextEdit->width(), closedEditorHeight);
    }
    const bool narrow = readSetting(minWidKey);
    btnContract->setText(narrow ? QStringLiteral(">") : QStringLiteral("<"));
    setWidth(narrow ? narrowWidth : wideWidth);
}

void Clips::clear()
{
    // The rows are left alone here; they go when the monitor reports its empty list through
    // updateList.
    ClipMonitor::instance()->clear();
}

// Opens the device window at the mouse pointer and fills it at once from the current `targets`.
// The refresh of the targets follows 100 ms later, and only if this window is visible.
void Clips::openDevs()
{
    if (isVisible())
        targetTimer.start(100);
    clipDevs->show();
    clipDevs->raise();
    clipDevs->activateWindow();
    clipDevs->setFocus();
    clipDevs->move(QCursor::pos());
    clipDevs->updateList(targets);
}

void Clips::placeBeside(QWidget* window)
{
    // The control window places it with its own panels, whole on its screen.
    if (QMetaObject::invokeMethod(window, "placeGuestPanel", Q_ARG(QWidget*, this)))
        return;
    const QRect g = WindowPlacement::globalRect(window);
    const QList<QRect> place =
        WindowPlacement::beside(g, {WindowPlacement::Panel{size(), g.top() + g.height() / 2 - height() / 2}},
                                WindowPlacement::screenAreaFor(g));
    move(place.first().topLeft());
}

// Works only as a slot: sender() is null in a direct call, and the method then does nothing.
void Clips::PosMove()
{
    // By class name: the control window's library builds on this one.
    QObject* from = sender();
    if (!from || !from->inherits("ControlWindowDialog"))
        return;
    // The class name check above is what makes this cast valid, as a ControlWindowDialog is a
    // QWidget.
    placeBeside(static_cast<QWidget*>(from));
    raise();
}

void Clips::PosMoveC(PasteOwner* window)
{
    if (window)
        if (QWidget* beside = window->pasteOwnerWindow())
            placeBeside(beside);
}
