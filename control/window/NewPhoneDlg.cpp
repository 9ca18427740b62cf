#include "control/window/NewPhoneDlg.h"

#include "foundation/widgets/WindowPlacement.h"

#include "foundation/SharedConstants.h"
#include "foundation/widgets/DialogStyleSheet.h"
#include "foundation/widgets/TitleBar.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextDocument>

NewPhoneDlg::NewPhoneDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(456, 210);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QDialog#Dialog"), QStringLiteral("bold 14px")));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 20);
    title = new TitleBar(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(39);
    title->window = this;
    title->closeOnly = true;
    title->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    title->title = QStringLiteral("一键新机");
    title->resize(width() - 2, 39);
    grid->addWidget(title, 0, 0);

    label_content = new QLabel(this);
    label_content->setObjectName(QStringLiteral("label_content"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(11);
    label_content->setFont(font);
    label_content->setContentsMargins(9, 0, 9, 0);
    label_content->setWordWrap(true);
    grid->addWidget(label_content, 1, 0);
    grid->setRowStretch(1, 1);

    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btn_rand = new QPushButton(QStringLiteral("随机修改机型"), this);
    btn_rand->setObjectName(QStringLiteral("btn_rand"));
    btn_rand->setMinimumSize(100, 32);
    row->addWidget(btn_rand);
    row->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btn_spec = new QPushButton(QStringLiteral("指定修改机型"), this);
    btn_spec->setObjectName(QStringLiteral("btn_spec"));
    btn_spec->setMinimumSize(100, 32);
    row->addWidget(btn_spec);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->setStretch(0, 10);
    row->setStretch(2, 5);
    row->setStretch(4, 10);
    grid->addLayout(row, 2, 0);

    connect(btn_rand, &QPushButton::clicked, this, &NewPhoneDlg::onRandClicked);
    connect(btn_spec, &QPushButton::clicked, this, &NewPhoneDlg::onSpecClicked);
}

int NewPhoneDlg::ask(QWidget* parent, QString windowTitle, QString content)
{
    NewPhoneDlg dialog(parent);
    dialog.setWindowTitle(windowTitle);
    dialog.setContentText(content);
    return dialog.exec();
}

int NewPhoneDlg::exec()
{
    result = 1;
    setWindowModality(Qt::WindowModal);
    WindowPlacement::standAbove(this, parentWidget());
    show();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    return result;
}

void NewPhoneDlg::setContentText(QString text)
{
    label_content->setTextFormat(Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText);
    label_content->setText(text);
}

void NewPhoneDlg::onRandClicked()
{
    result = 2;
    close();
}

void NewPhoneDlg::onSpecClicked()
{
    result = 3;
    close();
}
