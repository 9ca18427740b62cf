/*
 * Presents the conditions for USB screen casting next to a picture, with a link-styled button for
 * the tutorial. The constructor places everything at fixed positions on the inner frame from
 * addCoverColumn, so the content moves as one block when the cover is resized. The only action is
 * the button's click, which runs startUsbTutorial and shows a message if the program cannot be
 * started.
 */
#include "mainwindow/widgets/CoverWidget.h"

#include "foundation/widgets/MyMessageBox.h"
#include "mainwindow/widgets/CoverColumn.h"
#include "platform/CompanionProgram.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown by a QLabel, which detects the leading html tag and renders rich text. The bytes are
// decoded with fromUtf8, so this literal must stay UTF-8.
const char* const conditionsText =
    "<html><head><style>body{font-family:楷体;font-size:12pt;line-height:1.5;}</style></head><body>"
    "<b>KIV投屏使用条件</b><br/>"
    "1.打开手机开发者模式;<br/>"
    "2.打开USB调试开关;<br/>"
    "3.USB弹窗授权一定要点击【如左下角提示】;<br/>"
    "4.部分手机还需要开启USB点击、USB安全设置;<br/>"
    "5.如果授权弹窗不弹，把USB充电改成传输文件或MIDI模式;<br/>"
    "<br/>"
    "<b>注意事项:</b><br/>"
    "1.部分手机自带的安全键盘需要关闭，避免输入时黑屏;<br/>"
    "2.部分手机开发者模式里面的7天免调试授权需要关闭，避免超过7天掉授权;<br/>"
    "3.USB线需要插电脑后面的USB接口，更稳定;<br/>"
    "</body></html>";

} // namespace

// The frameless flag does not by itself make a window: with a parent the cover is an ordinary
// child widget, and without one it is a borderless top-level window.
CoverWidget::CoverWidget(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CoverWidget"));
    setWindowTitle(QStringLiteral("CoverWidget"));
    resize(1043, 801);
    setStyleSheet(QStringLiteral("QWidget#CoverWidget{\nbackground-color: rgb(246, 250, 255);\n}\n\n"));
    // The style sheet paints the background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    grid->addWidget(frame, 0, 0);
    frame_2 = addCoverColumn(frame);

    label = new QLabel(frame_2);
    label->setObjectName(QStringLiteral("label"));
    // The size must be set before the picture is scaled, because the scaling reads label->size().
    // The label ends at y = 20 + 591 = 611, within the 651 pixels of the inner frame.
    label->setGeometry(70, 20, 277, 591);
    label->setPixmap(QPixmap(QStringLiteral(":/resource/corver.png"))
                         .scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setOffset(5, 5);
    shadow->setBlurRadius(20);
    // The label takes ownership of the effect.
    label->setGraphicsEffect(shadow);

    label_2 = new QLabel(frame_2);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(400, 20, 581, 541);
    label_2->setFont(QFont(QStringLiteral("楷体"), 10));
    label_2->setWordWrap(true);
    label_2->setText(QString::fromUtf8(conditionsText));

    // The button lies over the lower part of the text label, which spans y 20 to 561, while the
    // button spans 460 to 501. Being created after that label, it is stacked above it and receives
    // the clicks; a longer text would run underneath it.
    pushButton = new QPushButton(QStringLiteral("没找到设备？手机连接不上？ 点我查看教程"), frame_2);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(400, 460, 341, 41);
    pushButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none;color:blue;text-decoration:underline;padding:0px;"
                       "background-color:transparent;font:11pt \"KaiTi\";}"
                       "QPushButton:hover{color:#007bff;}"
                       "QPushButton:pressed{color:purple;}"));
    connect(pushButton, &QPushButton::clicked, this, &CoverWidget::startUsbTutorial);
}

void CoverWidget::startUsbTutorial()
{
    qInfo() << "开始更新";
    // A successful start gives no feedback here; only a false result brings up the message.
    if (!platform::startCompanionProgram(QStringLiteral("usb")))
        MyMessageBox::showMessage(this, QStringLiteral("提示"), QStringLiteral("USB教程丢失！"), 0, 0, true,
                                  0);
}
