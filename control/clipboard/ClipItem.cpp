/*
 * Builds one history row from the data stored in its list item and forwards clicks to the
 * clipboard monitor. The text and lock flag are read once, in the constructor, so the item must
 * carry both before the row is made. The row never changes the history itself; the monitor does
 * that and reports the new list.
 */
#include "control/clipboard/ClipItem.h"

#include "control/clipboard/ClipMonitor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRadioButton>

ClipItem::ClipItem(QListWidgetItem* item, QWidget* parent) : QWidget(parent), item(item)
{
    setObjectName(QStringLiteral("ClipItemClass"));
    resize(240, 38);
    const QString text = item->data(Qt::UserRole).toString();
    const bool locked = item->data(clipLockedRole).toBool();

    auto* layout = new QGridLayout(this);
    layout->setSpacing(6);
    layout->setVerticalSpacing(0);
    layout->setContentsMargins(9, 0, 9, 0);

    radioButton = new QRadioButton(this);
    radioButton->setFixedSize(20, 20);
    radioButton->setStyleSheet(QStringLiteral("background-color:transparent;"));
    // The radio button stays hidden and so takes no room in the grid.
    radioButton->hide();

    label = new QLabel(this);
    label->setStyleSheet(QStringLiteral("background-color:transparent;"));
    // A copied text that looks like HTML must show as it is and load nothing.
    label->setTextFormat(Qt::PlainText);
    // Replaces line breaks in a copy, so the row stays on one line while `text` keeps them for the
    // calls below.
    label->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));

    pushButton = new QPushButton(this);
    pushButton->setFixedSize(20, 20);
    pushButton->setIcon(QIcon(QStringLiteral(":/resource/clips/ico_del.png")));
    pushButton->setIconSize(QSize(20, 20));
    pushButton->setStyleSheet(QStringLiteral("background-color:transparent;"));
    pushButton->setToolTip(QStringLiteral("删除"));
    pushButton->setCursor(Qt::PointingHandCursor);

    checkBox_2 = new QCheckBox(this);
    checkBox_2->setFixedSize(20, 20);
    // Set before the connection below, and clicked does not fire for setChecked, so building a row
    // cannot write back to the history.
    checkBox_2->setChecked(locked);
    checkBox_2->setStyleSheet(
        QStringLiteral("QCheckBox{background-color:transparent;}"
                       "QCheckBox::indicator{width:20px;height:20px;}"
                       "QCheckBox::indicator:unchecked{image:url(:/resource/clips/unlock.png);}"
                       "QCheckBox::indicator:checked{image:url(:/resource/clips/lock.png);}"));

    layout->addWidget(radioButton, 0, 0);
    layout->addWidget(label, 0, 1);
    layout->addWidget(pushButton, 0, 2);
    layout->addWidget(checkBox_2, 0, 3);

    // The monitor finds entries by their text, not by row number, so the handlers capture the full
    // text by value. The label's text would not match an entry with line breaks.
    connect(pushButton, &QPushButton::clicked, this, [text] { ClipMonitor::instance()->deleteItem(text); });
    connect(checkBox_2, &QCheckBox::clicked, this,
            [text](bool checked) { ClipMonitor::instance()->setLockState(text, checked); });
}
