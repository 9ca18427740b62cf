#include "foundation/widgets/PComboBox.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// Serves as row 0's label, as the shown text and as the key form alike, so changing it also
// changes what selectionChange carries and what setSelectedText accepts.
const QString allGroups = QStringLiteral("全部分组");
const QString ungrouped = QStringLiteral("未分组");
const QString ungroupedKey = QStringLiteral("noGroup");
const QString boxStyle = QStringLiteral("QCheckBox { padding-left: 5px; }");

const char comboStyle[] = "QComboBox {\n"
                          "    border: 1px solid #409EFF;\n"
                          "    border-radius: 2px;\n"
                          "    padding: 1px 1px 1px 3px;\n"
                          "    background: #FFFFFF;\n"
                          "    color: #000000;\n"
                          "}\n"
                          "QComboBox:hover {\n"
                          "    border-color: #409EFF;\n"
                          "    background: #F0F0F0;\n"
                          "}\n"
                          "QComboBox::drop-down {\n"
                          "    subcontrol-origin: padding;\n"
                          "    subcontrol-position: top right;\n"
                          "    width: 15px;\n"
                          "    border-left: 1px solid #409EFF;\n"
                          "    border-top-right-radius: 3px;\n"
                          "    border-bottom-right-radius: 3px;\n"
                          "    image: url(:/resource/arrow-image.png);\n"
                          "}\n"
                          "QComboBox::down-arrow {\n"
                          "    image: url(:/resource/arrow-image.png);\n"
                          "    width: 15px;\n"
                          "    height: 15px;\n"
                          "    border-radius: 5px;\n"
                          "}\n"
                          "QComboBox::down-arrow:on {\n"
                          "    top: 1px;\n"
                          "    left: 1px;\n"
                          "}\n"
                          "QComboBox QAbstractItemView {\n"
                          "    border: 1px solid #409EFF;\n"
                          "    border-radius: 3px;\n"
                          "    background: #FFFFFF;\n"
                          "    selection-background-color: #409EFF;\n"
                          "    selection-color: #FFFFFF;\n"
                          "}\n";

// A row's name: its text cut before the last "(" (the count).
QString nameOf(const QString& text)
{
    // The last bracket counts, so brackets inside a name survive: "Work(old)(12)" gives
    // "Work(old)". A text without "(" is taken whole.
    const int open = text.lastIndexOf(QLatin1Char('('));
    return open < 0 ? text : text.left(open);
}

QString keyOf(const QString& name)
{
    return name == ungrouped ? ungroupedKey : name;
}

} // namespace

PComboBox::PComboBox(QWidget* parent)
    : QComboBox(parent), list(new QListWidget(this)), edit(new QLineEdit(this))
{
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    edit->setStyleSheet(QStringLiteral("QLineEdit:disabled{background:rgb(233, 233, 233);}"));

    // The list is itself a QFrame and still a direct child at this point; setView below moves it
    // into the popup's container, out of reach of a direct-children search.
    filteredView = findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    if (filteredView)
        filteredView->installEventFilter(this);

    // QComboBox hands its current model to the view it is given, so it must already hold the
    // list's own model when setView runs.
    setModel(list->model());
    setView(list);
    setLineEdit(edit);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &PComboBox::itemClicked);

    setStyleSheet(QString::fromUtf8(comboStyle));
    edit->setPlaceholderText(QStringLiteral("请选中要显示的分组"));
}

void PComboBox::addRow(QCheckBox* box)
{
    box->setStyleSheet(boxStyle);
    box->ensurePolished();
    // The row is as high as its check box, whose face (a CJK fallback) may
    // be taller than the list's own text line; else the box is cut. Set
    // before the row joins the model: a change of the current row's data
    // would reset the edit line.
    auto* item = new QListWidgetItem;
    item->setSizeHint(box->sizeHint());
    list->addItem(item);
    list->setItemWidget(item, box);
    boxes.push_back(box);
}

void PComboBox::addItem(const QString& text, const QVariant&)
{
    // Row 0 must be the "全部分组" box before any group is appended, since the loops over groups start
    // at 1.
    if (list->count() == 0)
        clearItems();
    auto* box = new QCheckBox(text, this);
    addRow(box);
    // Slots run in connection order: the new selection is announced first, and row 0 follows
    // afterwards.
    connect(box, &QCheckBox::stateChanged, this, &PComboBox::stateChange);
    connect(box, &QCheckBox::stateChanged, this, &PComboBox::checkAllState);
}

void PComboBox::addItems(const QStringList& texts)
{
    for (const QString& text : texts)
        addItem(text);
}

void PComboBox::clearItems()
{
    list->clear();
    // Deferred deletion lets a box whose signal led here finish delivering it.
    for (QCheckBox* box : boxes)
        box->deleteLater();
    boxes.clear();
    edit->clear();
    // selectedNames and selectedNamesText are left alone: setSelectedText needs them after a
    // refill to recognise the text announced before it. Nothing is emitted here.
    selection.clear();
    currentRow = 0;
    scrollPos = 0;
    allBox = new QCheckBox(allGroups, this);
    addRow(allBox);
    // setChecked does not emit released, so checkAllState can move this box without starting
    // toggleAll.
    connect(allBox, &QCheckBox::released, this, &PComboBox::toggleAll);
}

void PComboBox::toggleAll()
{
    // Read once: each row's change runs checkAllState, which moves allBox.
    const bool on = allBox->isChecked();
    // Signals stay on, so each row that changes announces itself: switching on A, B and C from
    // nothing emits "A", "A;B" and then "全部分组".
    for (std::size_t i = 1; i < boxes.size(); ++i)
        boxes[i]->setChecked(on);
    currentRow = 0;
}

void PComboBox::rebuildSelection()
{
    QStringList names;
    QStringList keys;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        if (!boxes[i]->isChecked())
            continue;
        // With "A(3)" and "未分组(2)" checked and "B(1)" not, the edit line shows "A;未分组" while
        // selection becomes "A;noGroup".
        const QString name = nameOf(boxes[i]->text());
        names << name;
        keys << keyOf(name);
    }
    // Row 0 is not a group, hence the 1. With no group rows at all, 0 equals 0 and the result is
    // "全部分组".
    const bool all = names.size() == int(boxes.size()) - 1;
    const QString display = all ? allGroups : names.join(QLatin1Char(';'));
    if (display.isEmpty())
        edit->clear();
    else
        edit->setText(display);
    edit->setToolTip(display);
    selection = all ? allGroups : keys.join(QLatin1Char(';'));
    selectedNames = names;
    selectedNamesText = selection;
}

void PComboBox::stateChange(int)
{
    // The row is found through sender(), so a direct call, which has no sender among the boxes,
    // gives -1: no current row at the next popup.
    const auto it = std::find(boxes.begin(), boxes.end(), sender());
    currentRow = it == boxes.end() ? -1 : int(it - boxes.begin());
    rebuildSelection();
    emit selectionChange(selection);
}

void PComboBox::checkAllState(int state)
{
    if (!allBox)
        return;
    if (state == Qt::Unchecked) {
        allBox->setChecked(false);
    } else if (state == Qt::Checked) {
        // Skipping the first element needs a non-empty vector; a non-null allBox ensures that,
        // because clearItems puts it there.
        const bool every =
            std::all_of(boxes.begin() + 1, boxes.end(), [](QCheckBox* b) { return b->isChecked(); });
        allBox->setChecked(every);
    }
}

// Handles activation of the list row itself, as opposed to a click that the check box takes.
void PComboBox::itemClicked(int index)
{
    if (index < 0 || index >= int(boxes.size()))
        return;
    if (index == 0) {
        // Row 0 is not set here: it follows through checkAllState as the group rows change, which
        // is why its state is read once beforehand.
        const bool on = !allBox->isChecked();
        for (std::size_t i = 1; i < boxes.size(); ++i)
            boxes[i]->setChecked(on);
        currentRow = 0;
    } else {
        boxes[std::size_t(index)]->toggle();
    }
}

void PComboBox::setSelectAll()
{
    if (boxes.empty())
        clearItems();
    allBox->setChecked(true);
    for (std::size_t i = 1; i < boxes.size(); ++i)
        boxes[i]->setChecked(true);
    // Set after the loop, because stateChange stores the index of each row it hears from.
    currentRow = -1;
    rebuildSelection();
    emit selectionChange(selection);
}

void PComboBox::setSelectedText(const QString& text)
{
    if (boxes.empty())
        clearItems();
    // With signals blocked, neither stateChange nor checkAllState runs per row, so there is one
    // announcement at the end and row 0 has to be set by hand.
    for (QCheckBox* box : boxes)
        box->blockSignals(true);
    if (text == allGroups) {
        for (QCheckBox* box : boxes)
            box->setChecked(true);
    } else {
        allBox->setChecked(false);
        // Suppose a group is called "x;y" and was announced as "x;y". Splitting would look for "x"
        // and "y" and miss it; the stored names still hold "x;y".
        const bool ownSelection = !text.isEmpty() && text == selectedNamesText;
        // An empty text splits into one empty entry, which unchecks every row except one whose
        // name is blank.
        QStringList entries = text.split(QLatin1Char(';'));
        for (QString& entry : entries) {
            // Only a whole entry is the ungrouped key; a name merely holding it stays.
            entry = entry == ungroupedKey ? ungrouped : entry.trimmed();
        }
        for (std::size_t i = 1; i < boxes.size(); ++i) {
            const QString name = nameOf(boxes[i]->text());
            // The text we announced ourselves is matched on the exact names
            // behind it, so no name is lost or gained through the key form.
            const bool on = ownSelection ? selectedNames.contains(name) : entries.contains(name.trimmed());
            boxes[i]->setChecked(on);
        }
    }
    for (QCheckBox* box : boxes)
        box->blockSignals(false);
    rebuildSelection();
    emit selectionChange(selection);
}

QStringList PComboBox::selectedList() const
{
    // Splitting an empty string would give a list with one empty entry. The result is in shown
    // form: "未分组" rather than "noGroup", and just "全部分组" when every group is checked.
    if (edit->text().isEmpty())
        return {};
    return edit->text().split(QLatin1Char(';'));
}

void PComboBox::clearGroupRows()
{
    for (std::size_t i = 1; i < boxes.size(); ++i)
        boxes[i]->setChecked(false);
}

void PComboBox::checkRowsWithText(const QString& text)
{
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        // Compares the full row text, count included: "A(3)" matches, "A" does not. Rows are only
        // ever switched on here, so earlier checks remain.
        if (text == allGroups || boxes[i]->text() == text)
            boxes[i]->setChecked(true);
    }
    currentRow = 0;
}

void PComboBox::checkRowsWithTexts(const QStringList& texts)
{
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        // Full row texts again, but "全部分组" has no special meaning in this list.
        if (texts.contains(boxes[i]->text()))
            boxes[i]->setChecked(true);
    }
    currentRow = 0;
}

void PComboBox::setPlaceholder(const QString& text)
{
    edit->setPlaceholderText(text);
}

int PComboBox::rowCount() const
{
    return list->count();
}

bool PComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                showPopup();
                return true;
            }
            return false;
        case QEvent::MouseButtonDblClick:
        // Swallowed so that the edit line neither selects text by mouse nor opens its context
        // menu.
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
    if (watched == filteredView && event->type() == QEvent::Leave)
        return true;
    return QComboBox::eventFilter(watched, event);
}

void PComboBox::showPopup()
{
    QComboBox::showPopup();
    const int n = list->count();
    // Every row and the list's own frame, so that the last row is whole and
    // a list longer than the cap scrolls to its end.
    int rowsHeight = list->spacing() * (n - 1);
    for (int i = 0; i < n; ++i)
        rowsHeight += list->sizeHintForRow(i);
    list->setFixedHeight(std::min(rowsHeight + 2 * list->frameWidth(), 342));
    list->setCurrentRow(currentRow);
    list->verticalScrollBar()->setValue(scrollPos);
}

void PComboBox::hidePopup()
{
    // Clicks inside the list toggle rows; only a click elsewhere closes it.
    if (view()->rect().contains(view()->mapFromGlobal(QCursor::pos())))
        return;
    // Read while the list is still shown, for the next showPopup to restore.
    scrollPos = list->verticalScrollBar()->value();
    QComboBox::hidePopup();
}
