/*
 * Builds the transfer dialog's widgets and places them in a grid eight columns wide, the title bar
 * on top and the two buttons in row 8. setupUi styles the dialog, then creates each widget as a
 * child of it and leaves the pointer in a public member for the dialog's own code. It sets no
 * texts and connects no signals, so both are left to the caller.
 */
#include "cloud/transfer/UploadDevsForm.h"

#include "foundation/widgets/MyProcessBar.h"
#include "foundation/widgets/TitleBar.h"

#include <QDialog>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The `*` rule gives child widgets the font and background too; the QPushButton rules are more
// specific and override the background for buttons.
const char* const formStyle =
    "#UploadDevs{border:1px solid #808080;}"
    "*{font-family:\"微软雅黑\";background:#F6FAFF;}"
    "QPushButton{background-color:#409EFF;font:bold 12px;border-style:outset;color:rgba(255,255,255,255);}"
    "QPushButton:hover{background-color:#52B1FF;}"
    "QPushButton:pressed{background-color:#3889DE;}";

} // namespace

void UploadDevsForm::setupUi(QDialog* dialog)
{
    // The style sheet's `#UploadDevs` rule matches this object name; under another name the dialog
    // would lose its border.
    dialog->setObjectName(QStringLiteral("UploadDevs"));
    dialog->resize(760, 490);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The dialog draws its own border from the style sheet.
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setStyleSheet(QString::fromUtf8(formStyle));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(5);
    // The 1-pixel margin keeps the children off the border drawn around the dialog.
    gridLayout->setContentsMargins(1, 1, 1, 10);

    title = new TitleBar(dialog);
    title->setObjectName(QStringLiteral("title"));
    title->setMinimumHeight(40);
    title->setMaximumHeight(40);
    gridLayout->addWidget(title, 0, 0, 1, 8);

    lb_title = new QLabel(dialog);
    lb_title->setObjectName(QStringLiteral("lb_title"));
    lb_title->setMinimumSize(40, 40);
    lb_title->setStyleSheet(QString());
    gridLayout->addWidget(lb_title, 1, 0, 1, 8);

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    // Two empty widgets hold columns 0 and 7 at one pixel, with the graphics view in columns 1 to
    // 6 between them.
    widget->setFixedWidth(1);
    gridLayout->addWidget(widget, 2, 0);

    graphicsView = new QGraphicsView(dialog);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    gridLayout->addWidget(graphicsView, 2, 1, 1, 6);

    widget_2 = new QWidget(dialog);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedWidth(1);
    gridLayout->addWidget(widget_2, 2, 7);

    lb_Info = new QLabel(dialog);
    lb_Info->setObjectName(QStringLiteral("lb_Info"));
    // The note is one long line; it wraps at the dialog's width.
    lb_Info->setWordWrap(true);
    gridLayout->addWidget(lb_Info, 3, 0, 1, 7);

    lb_path = new QLabel(dialog);
    lb_path->setObjectName(QStringLiteral("lb_path"));
    lb_path->setMinimumSize(30, 30);
    lb_path->setMaximumHeight(200);
    gridLayout->addWidget(lb_path, 4, 0, 1, 7);

    progressBar = new MyProcessBar(dialog);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setMaximum(100);
    gridLayout->addWidget(progressBar, 5, 1, 1, 6);

    // Expanding spacers may shrink, so the buttons stay centred: at a width of 760 the margins,
    // side columns, buttons and fixed gap take 2 + 2 + 282 + 40, which leaves about 434 for the
    // two.
    gridLayout->addItem(new QSpacerItem(297, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 8, 1);
    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(141, 41);
    gridLayout->addWidget(pushButton, 8, 2);
    gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 8, 3);
    btn_continue = new QPushButton(dialog);
    btn_continue->setObjectName(QStringLiteral("btn_continue"));
    btn_continue->setFixedSize(141, 41);
    gridLayout->addWidget(btn_continue, 8, 5);
    gridLayout->addItem(new QSpacerItem(296, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 8, 6);
}
