#include "control/panels/ShortMsg.h"

#include "foundation/SettingsFileNames.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/DialogStyleSheet.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/TitleBar.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTextEdit>

namespace {

const QString group = QStringLiteral("ShortMsg");
// The panel's own spelling of the file, with the working folder in front.
const QString cloudSettingsFile = QStringLiteral("./") + QLatin1String(cloudSettingsFileName);

// present is false when the file holds no phrase list at all.
QStringList readPhrases(bool* present = nullptr)
{
    QSettings ini(cloudSettingsFile, QSettings::IniFormat);
    ini.beginGroup(group);
    if (present)
        *present = ini.contains(QStringLiteral("count"));
    // A missing or unreadable count gives 0, and a negative one also yields an empty list.
    const int count = ini.value(QStringLiteral("count"), 0).toInt();
    QStringList phrases;
    // Only keys below count are read, so entries left over from a longer list are ignored; a
    // missing key gives an empty phrase.
    for (int i = 0; i < count; ++i)
        phrases << ini.value(QString::number(i)).toString();
    return phrases;
}

// Own rows, less what another panel deleted (and this one kept unchanged),
// plus what another panel added, at the end.
QStringList merged(const QStringList& own, const QStringList& known, const QStringList& disk)
{
    // The lists are compared as multisets, because removeOne takes out one copy at a time and
    // duplicates count separately. With known A B C, own A B D and disk A C E, E was added
    // elsewhere and B deleted elsewhere, so the result is A D E.
    QStringList addedElsewhere = disk;
    QStringList deletedElsewhere = known;
    for (const QString& p : known)
        addedElsewhere.removeOne(p);
    for (const QString& p : disk)
        deletedElsewhere.removeOne(p);
    QStringList result = own;
    // A phrase that was edited here no longer equals its old text, so the deletion elsewhere finds
    // nothing and the edited row stays.
    for (const QString& p : deletedElsewhere)
        result.removeOne(p);
    result << addedElsewhere;
    return result;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int w, int h)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(w, h);
    return b;
}

} // namespace

ShortMsg::ShortMsg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShortMsg"));
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#ShortMsg")));
    ui.gridLayout_3 = new QGridLayout(this);
    ui.gridLayout_3->setSpacing(0);
    ui.gridLayout_3->setContentsMargins(0, 0, 0, 0);
    ui.frame8 = new QFrame(this);
    ui.frame8->setObjectName(QStringLiteral("frame8"));
    ui.gridLayout_3->addWidget(ui.frame8, 0, 0);
    ui.gridLayout_2 = new QGridLayout(ui.frame8);
    ui.gridLayout_2->setSpacing(3);
    ui.gridLayout_2->setContentsMargins(0, 0, 0, 3);

    ui.titleM = new TitleBar(ui.frame8);
    ui.titleM->setObjectName(QStringLiteral("titleM"));
    ui.titleM->setMinimumHeight(39);
    QFont titleFont = ui.titleM->titleFont;
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    ui.titleM->titleFont = titleFont;
    ui.titleM->title = QStringLiteral("快捷话术");
    ui.titleM->closeOnly = true;
    ui.titleM->window = this;
    ui.titleM->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, nullptr);
    ui.gridLayout_2->addWidget(ui.titleM, 0, 0, 1, 5);

    ui.label = new QLabel(QStringLiteral("全部话术(0)"), ui.frame8);
    ui.label->setObjectName(QStringLiteral("label"));
    ui.gridLayout_2->addWidget(ui.label, 1, 0);
    ui.btn_add = makeButton(ui.frame8, "btn_add", QString(), 20, 20);
    ui.btn_add->setIcon(QIcon(QStringLiteral(":/resource/btn/btn_add.png")));
    ui.gridLayout_2->addWidget(ui.btn_add, 1, 1);
    ui.gridLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    ui.btn_clear = makeButton(ui.frame8, "btn_clear", QStringLiteral("全部清空"), 70, 23);
    ui.gridLayout_2->addWidget(ui.btn_clear, 1, 3);

    ui.frame_2 = new QFrame(ui.frame8);
    ui.frame_2->setObjectName(QStringLiteral("frame_2"));
    ui.gridLayout = new QGridLayout(ui.frame_2);
    ui.gridLayout->setContentsMargins(5, 0, 0, 0);
    ui.label_2 = new QLabel(QStringLiteral("创建话术"), ui.frame_2);
    ui.label_2->setObjectName(QStringLiteral("label_2"));
    ui.gridLayout->addWidget(ui.label_2, 0, 0);
    ui.gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 3);
    ui.textEdit = new QTextEdit(ui.frame_2);
    ui.textEdit->setObjectName(QStringLiteral("textEdit"));
    ui.gridLayout->addWidget(ui.textEdit, 1, 0, 1, 4);
    ui.gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0, 1, 2);
    ui.btn_cancle = makeButton(ui.frame_2, "btn_cancle", QStringLiteral("取消"), 70, 23);
    ui.gridLayout->addWidget(ui.btn_cancle, 2, 2);
    ui.btn_create = makeButton(ui.frame_2, "btn_create", QStringLiteral("创建话术"), 70, 23);
    ui.gridLayout->addWidget(ui.btn_create, 2, 3);
    ui.gridLayout_2->addWidget(ui.frame_2, 1, 4, 3, 1);

    ui.tableWidget = new QTableWidget(0, 2, ui.frame8);
    ui.tableWidget->setObjectName(QStringLiteral("tableWidget"));
    ui.tableWidget->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("话术")});
    ui.tableWidget->setColumnWidth(0, 40);
    ui.tableWidget->horizontalHeader()->setStretchLastSection(true);
    ui.tableWidget->verticalHeader()->setVisible(false);
    ui.tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.gridLayout_2->addWidget(ui.tableWidget, 2, 0, 1, 4);
    ui.label_3 = new QLabel(QStringLiteral("单击复制，双击修改，右键删除"), ui.frame8);
    ui.label_3->setObjectName(QStringLiteral("label_3"));
    ui.label_3->setMinimumHeight(23);
    ui.gridLayout_2->addWidget(ui.label_3, 3, 0, 1, 4);

    // A tool window of its control window: it rises and hides with it and stays out of the task list.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("快捷话术"));
    ui.frame_2->hide();
    setFixedWidth(220);
    ui.titleM->resize(width() - 2, 39);

    connect(ui.btn_add, &QPushButton::clicked, this, &ShortMsg::on_btn_add_clicked);
    connect(ui.btn_cancle, &QPushButton::clicked, this, &ShortMsg::on_btn_cancle_clicked);
    connect(ui.btn_create, &QPushButton::clicked, this, &ShortMsg::on_btn_create_clicked);
    connect(ui.btn_clear, &QPushButton::clicked, this, &ShortMsg::on_btn_clear_clicked);
    connect(ui.tableWidget, &QTableWidget::itemDoubleClicked, this, &ShortMsg::handleTableWidgetDoubleClick);
    connect(ui.tableWidget, &QTableWidget::customContextMenuRequested, this,
            &ShortMsg::handleTableWidgetContextMenu);
    connect(ui.tableWidget, &QTableWidget::itemClicked, this, &ShortMsg::itemClickedSlot);
    load();
}

void ShortMsg::setH(int h)
{
    setFixedHeight(h);
}

// The width is fixed in both states and must change with the editor's visibility: 220 for the list
// alone, 445 with the editor.
void ShortMsg::setCreatVisible(bool visible)
{
    ui.frame_2->setVisible(visible);
    setFixedWidth(visible ? 445 : 220);
}

void ShortMsg::on_btn_add_clicked()
{
    // A double click may have left an edit row behind; without this the new text would overwrite
    // that row.
    toCreateMode();
    setCreatVisible(true);
}

void ShortMsg::on_btn_cancle_clicked()
{
    // The edit row is left alone here, since btn_add and a double click, which open the editor
    // again, each set it afresh.
    setCreatVisible(false);
}

void ShortMsg::on_btn_create_clicked()
{
    const QString text = ui.textEdit->toPlainText();
    if (text.isEmpty())
        return;
    // In edit mode a row that no longer exists gives a null item, and the table stays as it is.
    if (editRow_ == -1)
        appendRow(text);
    else if (QTableWidgetItem* item = ui.tableWidget->item(editRow_, 1))
        item->setText(text);
    // Must follow the table change, because save() takes the list from the table. It may also
    // rebuild the rows, so no item pointer from before may be used after it.
    save();
    ui.textEdit->clear();
    ui.textEdit->setFocus();
}

void ShortMsg::on_btn_clear_clicked()
{
    // Only the result 0 counts as consent; any other answer leaves table and file unchanged.
    if (MyMessageBox::showMessage(this, QStringLiteral("清空"), QStringLiteral("是否要清空全部话术？"), 2, 1,
                                  true, -1) != 0)
        return;
    ui.tableWidget->setRowCount(0);
    // The edited row is gone; a later confirmation must create, not edit.
    toCreateMode();
    // The merge in save() keeps phrases that another panel added since the last read, so the table
    // may hold rows again after clearing.
    save();
}

void ShortMsg::handleTableWidgetDoubleClick(QTableWidgetItem* item)
{
    if (!item)
        return;
    editRow_ = item->row();
    // Either column can be double-clicked, so the phrase is taken from column 1 of the row and not
    // from the clicked item.
    const QTableWidgetItem* phrase = ui.tableWidget->item(editRow_, 1);
    ui.textEdit->setPlainText(phrase ? phrase->text() : QString());
    setCreatVisible(true);
    ui.btn_create->setText(QStringLiteral("确定修改"));
}

void ShortMsg::handleTableWidgetContextMenu(QPoint)
{
    // The selection decides which row goes, not the position of the click. With nothing selected
    // no question is asked, but the save below still runs and brings in changes from other panels.
    const QList<QTableWidgetItem*> selected = ui.tableWidget->selectedItems();
    if (!selected.isEmpty()) {
        if (MyMessageBox::showMessage(this, QStringLiteral("删除"), QStringLiteral("是否要删除话术？"), 2, 1,
                                      true, -1) != 0)
            return;
        const int row = selected.first()->row();
        ui.tableWidget->removeRow(row);
        // Rows below the removed one moved up, so their numbers are written again: after removing
        // row 1 of four, rows 1 and 2 show 2 and 3. Column 0 must hold an item in every row, as
        // appendRow provides.
        for (int i = row; i < ui.tableWidget->rowCount(); ++i)
            ui.tableWidget->item(i, 0)->setText(QString::number(i + 1));
    }
    // Removing a row shifts the indexes, so a remembered edit row could now point at another
    // phrase.
    toCreateMode();
    save();
}

void ShortMsg::itemClickedSlot(QTableWidgetItem* item)
{
    if (!item)
        return;
    // A click on the number column also picks the phrase of that row.
    const QTableWidgetItem* phrase = ui.tableWidget->item(item->row(), 1);
    const QString text = phrase ? phrase->text() : QString();
    emit ShortMsgChanged(text);
    QApplication::clipboard()->setText(text);
}

// Merges three lists: own is the table, known is the state this panel last read or wrote, and disk
// is the file now. When disk equals known nobody else wrote, and own is stored as it is.
void ShortMsg::save()
{
    const QStringList own = rows();
    bool present = false;
    const QStringList disk = readPhrases(&present);
    QStringList result = own;
    // Without a list in the file nobody else saved one: nothing to merge.
    if (present && disk != known) {
        result = merged(own, known, disk);
        // After the loop, kept holds the own phrases that the merge dropped. Additions alone go to
        // the end and leave the row indexes valid, so an edit in progress survives them; any drop
        // or shift ends it.
        QStringList kept = own;
        for (const QString& p : result)
            kept.removeOne(p);
        // A row removed elsewhere may be the edited one or above it.
        if (!kept.isEmpty() || result.mid(0, own.size()) != own)
            toCreateMode();
        setRows(result);
    }
    QSettings ini(cloudSettingsFile, QSettings::IniFormat);
    ini.beginGroup(group);
    // The count is what shortens the list: higher numbered keys of a longer list stay in the file,
    // but readPhrases stops before them.
    ini.setValue(QStringLiteral("count"), result.size());
    for (int i = 0; i < result.size(); ++i)
        ini.setValue(QString::number(i), result.at(i));
    ini.endGroup();
    ini.sync();
    // Becomes the base for the next merge, so it must equal what was written, including phrases
    // taken over from other panels.
    known = result;
}

void ShortMsg::load()
{
    // Appends without emptying the table first, so it expects an empty one, as in the constructor;
    // a second call would double the rows.
    known = readPhrases();
    for (const QString& p : known)
        appendRow(p);
}

QStringList ShortMsg::rows() const
{
    QStringList phrases;
    for (int i = 0; i < ui.tableWidget->rowCount(); ++i) {
        const QTableWidgetItem* item = ui.tableWidget->item(i, 1);
        // A missing item still adds an empty phrase, so that list positions keep matching table
        // rows.
        phrases << (item ? item->text() : QString());
    }
    return phrases;
}

void ShortMsg::setRows(const QStringList& phrases)
{
    // Deletes all items, so pointers to them are invalid from here on.
    ui.tableWidget->setRowCount(0);
    for (const QString& p : phrases)
        appendRow(p);
}

void ShortMsg::appendRow(const QString& phrase)
{
    const int row = ui.tableWidget->rowCount();
    ui.tableWidget->insertRow(row);
    // Shown numbers start at 1 while row indexes start at 0. The table takes ownership of both
    // items.
    ui.tableWidget->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    auto* item = new QTableWidgetItem(phrase);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    ui.tableWidget->setItem(row, 1, item);
}

void ShortMsg::toCreateMode()
{
    // Row and button caption change together, so the caption tells which action a confirmation
    // will take.
    editRow_ = -1;
    ui.btn_create->setText(QStringLiteral("创建话术"));
}
