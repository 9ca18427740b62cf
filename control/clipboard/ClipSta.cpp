/*
 * Shows how a paste went: a row for each target, totals below, and a timer that closes the window.
 * The constructor lays out the form with zero totals, and setResults rebuilds rows and totals from
 * scratch, so results of an earlier paste do not add up. Showing the window is left to the caller.
 */
#include "control/clipboard/ClipSta.h"

#include "control/clipboard/ClipPanelParts.h"
#include "control/clipboard/PanelStyleSheet.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

ClipSta::ClipSta(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ClipStaClass"));
    resize(327, 480);
    setStyleSheet(panelStyleSheet());
    frame = ClipPanelParts::makeFrame(this);
    titleM = ClipPanelParts::makeTitle(this, frame, QStringLiteral("复制状态"));
    tableWidget =
        ClipPanelParts::makeTable(frame, {QStringLiteral("云手机名称"), QStringLiteral("状态")}, {200, 90});
    tableWidget->setGeometry(10, 50, 311, 338);
    label = new QLabel(QStringLiteral("复制结果   成功：0台   失败：0台   无内容：0台"), frame);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(20, 397, 301, 21);
    line = new QFrame(frame);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(10, 420, 311, 16);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    pushButton = new QPushButton(QStringLiteral("确定"), frame);
    pushButton->setGeometry(120, 440, 101, 31);
    connect(pushButton, &QPushButton::clicked, this, &QWidget::close);
}

void ClipSta::setResults(QList<CliResult> results)
{
    // The position in this array is the state number, and counts and the three label arguments
    // follow the same order. A new state has to be added to all of them and to the bound below.
    static const QString stateTexts[] = {QStringLiteral("成功"), QStringLiteral("失败"),
                                         QStringLiteral("无内容")};
    int counts[3] = {0, 0, 0};
    tableWidget->setRowCount(0);
    for (const CliResult& result : results) {
        // Clamped because it indexes two arrays of three: 5 becomes 2 and -1 becomes 0, so an
        // unexpected state still gets a row and is counted.
        const int state = qBound(0, result.state, 2);
        ++counts[state];
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        tableWidget->setItem(row, 0, new QTableWidgetItem(result.name));
        auto* stateItem = new QTableWidgetItem(stateTexts[state]);
        stateItem->setTextAlignment(Qt::AlignCenter);
        tableWidget->setItem(row, 1, stateItem);
    }
    label->setText(QStringLiteral("复制结果   成功：%1台   失败：%2台   无内容：%3台")
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2]));
    // The timer is tied to this object, so the call is dropped if the window is destroyed first.
    // If the user has already closed the window, closing again changes nothing.
    QTimer::singleShot(closeAfterMs, this, &QWidget::close);
}
