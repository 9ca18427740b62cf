#include "control/panels/MoreButtons.h"

#include "control/panels/MyButtonHorizon.h"
#include "foundation/widgets/DialogStyleSheet.h"

#include <QFrame>
#include <QGridLayout>

namespace {

MyButtonHorizon* makeButton(QWidget* parent, const char* name, const QString& title, const QString& icon)
{
    auto* button = new MyButtonHorizon(parent);
    button->setObjectName(QLatin1String(name));
    button->setTitle(title);
    // setTitle has already set the same tooltip; a different one would have to be set after it, as
    // here, to last.
    button->setTooltip1(title);
    button->setIcon(QPixmap(icon));
    button->setStyleSheet(QStringLiteral("QWidget {\n    border: 1px solid black;\n}\n"));
    return button;
}

} // namespace

MoreButtons::MoreButtons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MoreButtonsClass"));
    resize(94, 162);
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#MoreButtonsClass")));

    ui.gridLayout = new QGridLayout(this);
    ui.gridLayout->setSpacing(0);
    ui.gridLayout->setContentsMargins(0, 0, 0, 0);
    ui.frame = new QFrame(this);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setStyleSheet(QStringLiteral("QFrame{\nbackground-color:#409EFF;\n}\nQFrame#frame{\nbackground-"
                                           "color:#409EFF;\nborder: 1px solid #808080;\n}"));
    ui.gridLayout->addWidget(ui.frame, 0, 0);
    ui.gridLayout_2 = new QGridLayout(ui.frame);
    ui.gridLayout_2->setSpacing(0);
    ui.gridLayout_2->setContentsMargins(5, 5, 5, 5);

    ui.btn_vol1 = makeButton(ui.frame, "btn_vol1", QStringLiteral("音量加"),
                             QStringLiteral(":/resource/btn/btn_vol1.png"));
    ui.btn_vol2 = makeButton(ui.frame, "btn_vol2", QStringLiteral("音量减"),
                             QStringLiteral(":/resource/btn/btn_vol2.png"));
    ui.btn_last = makeButton(ui.frame, "btn_last", QStringLiteral("上一台"),
                             QStringLiteral(":/resource/btn/btn_last.png"));
    ui.btn_next = makeButton(ui.frame, "btn_next", QStringLiteral("下一台"),
                             QStringLiteral(":/resource/btn/btn_next.png"));
    ui.btn_shake = makeButton(ui.frame, "btn_shake", QStringLiteral("摇一摇"),
                              QStringLiteral(":/resource/btn/btn_shake.png"));
    int row = 0;
    for (MyButtonHorizon* b : {ui.btn_vol1, ui.btn_vol2, ui.btn_last, ui.btn_next}) {
        // The form lets these four take any width; the shake button keeps 72 x 30.
        b->setMinimumSize(0, 30);
        b->setMaximumSize(QWIDGETSIZE_MAX, 30);
        ui.gridLayout_2->addWidget(b, row++, 0);
    }
    ui.gridLayout_2->addWidget(ui.btn_shake, row, 0);

    connect(ui.btn_vol1, &MyButtonHorizon::clicked, this, &MoreButtons::sigVolUp);
    connect(ui.btn_vol2, &MyButtonHorizon::clicked, this, &MoreButtons::sigVolDown);
    connect(ui.btn_last, &MyButtonHorizon::clicked, this, &MoreButtons::sigLast);
    connect(ui.btn_next, &MyButtonHorizon::clicked, this, &MoreButtons::sigNext);
    connect(ui.btn_shake, &MyButtonHorizon::clicked, this, &MoreButtons::sigShake);

    // A tool window of its control window: it rises and hides with it and stays out of the task list.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("更多"));
    resize(82, height());
}
