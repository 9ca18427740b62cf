/*
 * Shows three counters as checkable buttons, one of them checked at a time, and turns clicks into
 * a filter signal. The constructor creates the exclusive group before the buttons, because
 * makeButton adds each button to it. setNums rewrites the labels and leaves the checked state
 * alone.
 */
#include "mainwindow/widgets/StatNums.h"

#include <QButtonGroup>
#include <QPushButton>

StatNums::StatNums(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("StatNumsClass"));
    setWindowTitle(QStringLiteral("StatNums"));
    resize(428, 37);
    group = new QButtonGroup(this);
    group->setExclusive(true);
    btn_online = makeButton(QStringLiteral("btn_online"), QRect(20, 10, 120, 20),
                            QStringLiteral("在线状态：%1台"), {"#5acd5b", "#54c150", "#4ab550", "#3da843"});
    btn_fix = makeButton(QStringLiteral("btn_fix"), QRect(160, 10, 120, 20), QStringLiteral("维护状态: %2台"),
                         {"#f3c15c", "#e0af4a", "#c2953c", "#b68a34"});
    btn_outdate = makeButton(QStringLiteral("btn_outdate"), QRect(300, 10, 120, 20),
                             QStringLiteral("即将到期: %3台"), {"#ee7876", "#d16868", "#b55a5a", "#a04f50"});
    // setChecked emits toggled but not clicked, so the initial choice sends no changeStatus. A
    // click on the button already checked does send it again.
    btn_online->setChecked(true);
    connect(btn_online, &QPushButton::clicked, this, [this] { emit changeStatus(DeviceOnline); });
    connect(btn_fix, &QPushButton::clicked, this, [this] { emit changeStatus(DeviceMaintenance); });
    connect(btn_outdate, &QPushButton::clicked, this, [this] { emit changeStatus(DeviceExpiring); });
}

QPushButton* StatNums::makeButton(const QString& name, const QRect& geometry, const QString& text,
                                  const QStringList& colours)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // The state rules weigh the same, so the later one wins: a checked button keeps the fourth
    // colour even while hovered or pressed. value() yields an empty string for a missing colour
    // instead of asserting.
    button->setStyleSheet(QStringLiteral("QPushButton{background-color:%1;color:white;border:none;"
                                         "border-radius:0px;padding:1px;font:9pt \"新宋体\";}"
                                         "QPushButton:hover{background-color:%2;}"
                                         "QPushButton:pressed{background-color:%3;}"
                                         "QPushButton:checked{background-color:%4;}")
                              .arg(colours.value(0), colours.value(1), colours.value(2), colours.value(3)));
    group->addButton(button);
    return button;
}

void StatNums::setNums(int online, int maintenance, int expiring)
{
    // arg() fills the lowest-numbered marker, so a lone %2 takes the first argument: 7 gives
    // "在线状态: 7台".
    btn_online->setText(QStringLiteral("在线状态: %2台").arg(online));
    btn_fix->setText(QStringLiteral("维护状态: %2台").arg(maintenance));
    btn_outdate->setText(QStringLiteral("即将到期: %2台").arg(expiring));
}
