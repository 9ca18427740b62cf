/*
 * Builds the frame, title bar and table that the clipboard popups have in common. A window calls
 * makeFrame first, since the other two need the frame as parent, and parentage then takes care of
 * deletion. Only the frame sits in a layout; what goes inside it is placed by fixed coordinates.
 */
#include "control/clipboard/ClipPanelParts.h"

#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>

namespace ClipPanelParts {

QFrame* makeFrame(QWidget* window)
{
    auto* layout = new QGridLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    layout->addWidget(frame, 0, 0);
    return frame;
}

TitleBar* makeTitle(QWidget* window, QFrame* frame, const QString& text)
{
    auto* bar = new TitleBar(frame);
    bar->setObjectName(QStringLiteral("titleM"));
    bar->setMinimumHeight(39);
    bar->window = window;
    bar->title = text;
    bar->closeOnly = true;
    bar->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    // The width is read once, so the window must have its final size before this call: a window
    // 327 wide gets a bar of 325.
    bar->setGeometry(1, 1, window->width() - 2, 39);
    return bar;
}

QTableWidget* makeTable(QFrame* frame, const QStringList& headers, const QList<int>& widths)
{
    auto* table = new QTableWidget(frame);
    table->setObjectName(QStringLiteral("tableWidget"));
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    // Columns beyond the end of `widths` keep the default width.
    for (int i = 0; i < widths.size(); ++i)
        table->setColumnWidth(i, widths.at(i));
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

} // namespace ClipPanelParts
