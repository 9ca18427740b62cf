// Device groups in the main window: the group box and its entries, the file
// "set_cloud.ini", the edits that go to the service first, the two group
// filters and the hot-keys that select a group from anywhere on the desktop.
#include "mainwindow/MainWindow.h"

#include "cloud/GroupSync.h"
#include "cloud/Login.h"
#include "device/DevicePhone.h"
#include "device/registry/DeviceManager.h"
#include "foundation/BoolOption.h"
#include "foundation/Options.h"
#include "foundation/SettingsFileNames.h"
#include "foundation/widgets/PComboBox.h"
#include "foundation/widgets/SwitchButton.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/dialogs/GroupEdit.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListView.h"
#include "platform/QxtGlobalShortcut.h"

#include <QComboBox>
#include <QDebug>
#include <QIcon>
#include <QKeySequence>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const QString allEntry = QStringLiteral("全部");
const QString unknownCount(QChar(0x2026));
const QString ungroupedEntry = QStringLiteral("未分组");
const QString ungroupedKey = QStringLiteral("noGroup");
const QString messageTitle = QStringLiteral("提示");
constexpr int messageTimeoutMs = 3000;

// Keeps a hot-key object from being made for an empty text or one that parses to no sequence.
bool givesSequence(const QString& key)
{
    return !key.isEmpty() && !QKeySequence(key, QKeySequence::PortableText).isEmpty();
}

// Loading and saving both take the path from here, so they meet in the same file.
QString settingsPath()
{
    return QString::fromLatin1(cloudSettingsFileName);
}

} // namespace

void MainWindow::connectGroupButtons()
{
    connect(ui->btn_add, &QPushButton::clicked, this, &MainWindow::addGroup);
    connect(ui->btn_Fixed, &QPushButton::clicked, this, &MainWindow::modifyGroup);
    connect(ui->btn_del, &QPushButton::clicked, this, &MainWindow::deleteGroup);
    // The signal also fires when code moves the index, which is how the hot-keys, a deletion and
    // the restore after a refresh reach the filters. Clearing the box reports -1, which
    // changeGroup treats like "全部".
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::changeGroup);
}

// Shows one of the two group boxes and at once applies the filter of the one shown, so the views
// never keep the hidden box's filter merely because the mode changed.
void MainWindow::showGroupBoxMode(bool multi)
{
    ui->SB_OnlySelected->setValue(multi);
    ui->comboBox->setVisible(!multi);
    groupSelectBox->setVisible(multi);
    if (multi)
        changeGroupSelected();
    else
        changeGroup(ui->comboBox->currentIndex());
}

void MainWindow::initGroupMode()
{
    const bool multi = groupsSelect.get();
    // Runs before the connections below, so putting the switch in its first position does not
    // write the option back.
    showGroupBoxMode(multi);
    ui->graphicsView_table->setOnlySelected(false);
    // By the time this fires the selectionChange connection below exists, so selecting everything
    // also reaches the filters.
    if (multi)
        QTimer::singleShot(1000, this, [this] { groupSelectBox->setSelectAll(); });
    connect(&groupsSelect, &BoolOption::valueChanged, this, &MainWindow::showGroupBoxMode);
    // The switch just writes the option; it is the option's change signal that swaps the boxes. A
    // change of the option from elsewhere therefore has the same effect.
    connect(ui->SB_OnlySelected, &SwitchButton::statusChanged, this, [](bool on) { groupsSelect.set(on); });
    connect(groupSelectBox, &PComboBox::selectionChange, this, [this](QString) {
        // copyCombox2m refills this box in both modes. Without the test, such a refill could
        // overwrite the single group's filter.
        if (ui->SB_OnlySelected->isChecked())
            changeGroupSelected();
    });
}

// Registers a desktop-wide key and returns null if that is refused. The window is the parent, but
// callers delete the object earlier to give the key back, since it is held as long as the object
// lives.
QxtGlobalShortcut* MainWindow::makeGroupKey(const QString& key)
{
    auto* shortcut = new QxtGlobalShortcut(this);
    if (shortcut->setShortcut(QKeySequence(key, QKeySequence::PortableText)))
        return shortcut;
    qDebug().noquote().nospace() << QStringLiteral("注册分组切换热键(%1)失败！").arg(key) << '\n';
    // An object that holds no key would only keep a dead reference.
    delete shortcut;
    return nullptr;
}

// Pressing the key only moves the combo box; its index signal then sets the filters through
// changeGroup. If the group no longer exists, the lookup gives -1 and nothing happens.
void MainWindow::bindGroupKey(QxtGlobalShortcut* shortcut, int groupId)
{
    // By id, not by entry index: the index moves when an earlier group is deleted.
    connect(shortcut, &QxtGlobalShortcut::activated, this, [this, groupId] {
        const int index = groupIndexById(groupId);
        if (index >= 0)
            ui->comboBox->setCurrentIndex(index);
    });
}

// The index can be fixed here, because "全部" stays at 0 whatever happens to the groups behind it.
void MainWindow::bindAllGroupKey(QxtGlobalShortcut* shortcut)
{
    connect(shortcut, &QxtGlobalShortcut::activated, this, [this] { ui->comboBox->setCurrentIndex(0); });
}

// Turns a group id into its entry index, or -1. With entry data 0, 1, 7 and 9, id 9 gives 3, which
// belongs to groups[1]: the entry index is the list index plus 2.
int MainWindow::groupIndexById(int id) const
{
    // From index 2 on: the data 0 and 1 of the fixed entries are no group ids.
    for (int i = 2; i < ui->comboBox->count(); ++i)
        if (ui->comboBox->itemData(i).toInt() == id)
            return i;
    return -1;
}

// Rebuilds the list, the combo box and the hot-keys from the file. Entries start with a count of 0
// until refreshGroupCounts fills in the numbers, and the choice in the box is lost, so a caller
// that needs it must save it first.
void MainWindow::loadGroups()
{
    // Every object of an earlier load gives its key back at once, so an old
    // key selects nothing and the same key can be registered again.
    delete allGroup.hotKey.data();
    for (const GroupInfo& record : qAsConst(groups))
        delete record.hotKey.data();
    // Emptied before the fixed entries go in, because groupIndexById and the index arithmetic in
    // modifyGroup and deleteGroup rely on these two coming first.
    ui->comboBox->clear();
    addGroupItem(allEntry, 0);
    addGroupItem(ungroupedEntry, 1);
    groups.clear();

    QSettings settings(settingsPath(), QSettings::IniFormat);
    maxGroupId = settings.value(QStringLiteral("maxGroupId"), 2).toInt();
    allGroup = GroupInfo();
    // The text is kept even if the registration below fails, so the next saveGroups writes it back
    // and a later load can try again.
    allGroup.key = settings.value(QStringLiteral("groupAllKey")).toString();
    if (givesSequence(allGroup.key)) {
        allGroup.hotKey = makeGroupKey(allGroup.key);
        if (allGroup.hotKey)
            bindAllGroupKey(allGroup.hotKey);
    }
    const int count = settings.beginReadArray(QStringLiteral("groups"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        GroupInfo record;
        record.id = settings.value(QStringLiteral("id")).toInt();
        record.name = settings.value(QStringLiteral("name")).toString();
        record.key = settings.value(QStringLiteral("key")).toString();
        // A record without a name is dropped before a hot-key is made for it, so no key is held
        // for a group that nobody can see.
        if (record.name.isEmpty())
            continue;
        if (givesSequence(record.key)) {
            record.hotKey = makeGroupKey(record.key);
            if (record.hotKey)
                bindGroupKey(record.hotKey, record.id);
        }
        // List and box grow together, one entry per record. Adding to just one of them would shift
        // the pairing of groups[i] with entry i + 2.
        groups.append(record);
        addGroupItem(record.name, record.id);
    }
    settings.endArray();
    // The multi-choice box is a copy of this one and has to follow each rebuild.
    copyCombox2m();
}

void MainWindow::saveGroups()
{
    {
        // The inner block ends the life of the settings object before the upload starts, so the
        // file has been written and let go by then.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("maxGroupId"), maxGroupId);
        settings.setValue(QStringLiteral("groupAllKey"), allGroup.key);
        // Dropped first, so that no element of a longer earlier array stays behind.
        settings.remove(QStringLiteral("groups"));
        settings.beginWriteArray(QStringLiteral("groups"), groups.size());
        for (int i = 0; i < groups.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("id"), groups[i].id);
            settings.setValue(QStringLiteral("name"), groups[i].name);
            settings.setValue(QStringLiteral("key"), groups[i].key);
        }
        settings.endArray();
        // Writes the file now; without it, status() could not yet tell about a failed write.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            qWarning().noquote().nospace()
                << "saveGroups: " << settingsPath() << " could not be written" << '\n';
    }
    // The upload is tried even after a failed write, which is just logged.
    if (login)
        login->uploadGroupKey();
}

// Adds a group in an order that can be undone: the key is registered first, then the service is
// asked, and only after its consent do the list, the box and the file change. A refusal at that
// point leaves nothing behind but the message.
void MainWindow::addGroup()
{
    GroupEdit dialog(this);
    dialog.setName(QString());
    dialog.setKey(QString());
    dialog.setAddTitle();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    const QString key = dialog.key();
    // Names must be unique because devices and filters refer to a group by name. The comparison is
    // exact, so upper and lower case differ.
    const bool taken =
        name == ungroupedEntry ||
        std::any_of(groups.cbegin(), groups.cend(), [&name](const GroupInfo& g) { return g.name == name; });
    if (taken) {
        SHowMassage(QStringLiteral("%1已经存在！").arg(name), messageTitle, messageTimeoutMs);
        return;
    }
    GroupInfo record;
    if (givesSequence(key)) {
        record.hotKey = makeGroupKey(key);
        // The text is stored only with a working registration. A key that is already in use
        // elsewhere gives a group without a hot-key, not a failed add.
        if (record.hotKey)
            record.key = key;
    }
    int id = 0;
    QString message;
    // Fills in the id on success and the message on failure. That is why the hot-key is bound
    // after this call: the binding needs the id.
    if (!cloudAddGroup(name, id, message)) {
        // A refused group keeps no key.
        delete record.hotKey.data();
        SHowMassage(message, messageTitle, messageTimeoutMs);
        return;
    }
    record.id = id;
    record.name = name;
    if (record.hotKey)
        bindGroupKey(record.hotKey, id);
    groups.append(record);
    addGroupItem(name, id);
    saveGroups();
}

// Gives a record a new key, or none. The new key is registered before the old one is deleted, so a
// refusal leaves the record unchanged. A negative groupId stands for "全部".
void MainWindow::changeGroupKey(GroupInfo& record, const QString& key, int groupId)
{
    if (key.isEmpty()) {
        // Also without an object (its registration had failed): the clear is kept.
        delete record.hotKey.data();
        record.key.clear();
        return;
    }
    if (!givesSequence(key))
        return;
    QxtGlobalShortcut* shortcut = makeGroupKey(key);
    // A key that cannot be had leaves the old one working, as the file keeps it.
    if (!shortcut)
        return;
    // Deleting the old object returns its key and ends its connection, so the old combination
    // stops selecting this group.
    delete record.hotKey.data();
    record.hotKey = shortcut;
    record.key = key;
    if (groupId < 0)
        bindAllGroupKey(shortcut);
    else
        bindGroupKey(shortcut, groupId);
}

// For "全部" just the key can be changed; "未分组" and an empty choice do nothing. For a real group the
// name goes first and the key after it, each with its own save. A name that is taken or refused by
// the service ends the method, so a new key entered with it is not applied.
void MainWindow::modifyGroup()
{
    const int index = ui->comboBox->currentIndex();
    if (index == 0) {
        GroupEdit dialog(this);
        dialog.setName(groupNameAt(-1));
        dialog.disableName(true);
        dialog.setKey(allGroup.key);
        if (dialog.exec() != QDialog::Accepted || dialog.key() == allGroup.key)
            return;
        changeGroupKey(allGroup, dialog.key(), -1);
        saveGroups();
        return;
    }
    if (index < 2 || index - 2 >= groups.size())
        return;
    // A copy, not a reference: the dialog and the request run event loops in which loadGroups may
    // replace the list. It also keeps the old name for the comparison and for the registry.
    const GroupInfo record = groups[index - 2];
    GroupEdit dialog(this);
    // -1 asks for the current entry's name without its count, so "办公(3)" is offered as "办公".
    dialog.setName(groupNameAt(-1));
    dialog.disableName(false);
    dialog.setKey(record.key);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString newName = dialog.name();
    const QString newKey = dialog.key();
    if (newName != record.name) {
        const bool taken = newName == ungroupedEntry ||
                           std::any_of(groups.cbegin(), groups.cend(),
                                       [&newName](const GroupInfo& g) { return g.name == newName; });
        if (taken) {
            SHowMassage(QStringLiteral("修改失败，此名称已经存在"), messageTitle, messageTimeoutMs);
            return;
        }
        QString message;
        if (!cloudUpdateGroup(QString::number(record.id), newName, message)) {
            SHowMassage(message, messageTitle, messageTimeoutMs);
            return;
        }
        // Done after the service has agreed. The registry finds the group by its old name, which
        // the copy still holds.
        if (Device::DeviceManager* registry = Device::DeviceManager::instance())
            registry->updateGroup(record.name, newName);
        // Found again by id: the request ran an event loop, in which the groups may have been reloaded.
        for (GroupInfo& g : groups)
            if (g.id == record.id)
                g.name = newName;
        const int entry = groupIndexById(record.id);
        // The count -1 keeps the number already shown, as a rename moves no device.
        if (entry >= 2)
            setGroupItemText(entry, newName, -1);
        saveGroups();
    }
    if (newKey != record.key) {
        // Looks the record up again for the same reason as above; if the group has gone in the
        // meantime, no key is registered for it.
        for (GroupInfo& g : groups) {
            if (g.id == record.id) {
                changeGroupKey(g, newKey, g.id);
                break;
            }
        }
        saveGroups();
    }
}

// The two fixed entries are refused with a message. For a real group the service is asked first,
// and a refusal leaves registry, list, box and file as they were.
void MainWindow::deleteGroup()
{
    const int index = ui->comboBox->currentIndex();
    if (index == 0) {
        SHowMassage(QStringLiteral("全部 为默认，无法删除!"), messageTitle, messageTimeoutMs);
        return;
    }
    if (index == 1) {
        SHowMassage(QStringLiteral("未分组 为默认，无法删除!"), messageTitle, messageTimeoutMs);
        return;
    }
    // Covers an empty box and an entry without a record. With three groups the last valid index is
    // 4, since 4 - 2 = 2.
    if (index < 0 || index - 2 >= groups.size())
        return;
    const GroupInfo record = groups[index - 2];
    QString message;
    if (!cloudDeleteGroup(QString::number(record.id), message)) {
        SHowMassage(message, messageTitle, messageTimeoutMs);
        return;
    }
    if (Device::DeviceManager* registry = Device::DeviceManager::instance())
        registry->updateGroup(record.name, QString());
    // Found by id, as the list may have changed during the request. The hot-key object is deleted
    // before the record goes, because it belongs to the window and would otherwise go on holding
    // its key.
    for (int i = 0; i < groups.size(); ++i) {
        if (groups[i].id == record.id) {
            delete groups[i].hotKey.data();
            groups.removeAt(i);
            break;
        }
    }
    const int entry = groupIndexById(record.id);
    if (entry >= 2)
        ui->comboBox->removeItem(entry);
    // Removing the entry may leave a neighbouring group chosen. Going to 0 brings both views back
    // to all phones.
    ui->comboBox->setCurrentIndex(0);
    saveGroups();
}

// An empty name means no filter, for "全部" as well as for -1 from an empty box. Index 1 gives
// "noGroup", and any later one the group's bare name without its count.
void MainWindow::changeGroup(int index)
{
    const QString name = index <= 0 ? QString() : groupNameAt(index);
    qDebug().noquote().nospace() << QStringLiteral("切换分组：") << name << '\n';
    ui->graphicsView_list->setGroupFilter(name);
    ui->graphicsView_table->setGroupFilter(name);
}

void MainWindow::changeGroupSelected()
{
    QString text = groupSelectBox->selectedText();
    // Stops repeated work when the box reports the same choice again. The first call passes, since
    // nothing has been handled yet, and that holds for an empty choice too.
    if (handledGroupSelection && *handledGroupSelection == text)
        return;
    handledGroupSelection = text;
    // An empty filter would show all phones, so no choice at all needs a text of its own, while
    // the box's text for all groups is turned into the empty filter.
    if (text.isEmpty())
        text = QStringLiteral("...未选中任何分组...");
    else if (text == QStringLiteral("全部分组"))
        text.clear();
    qDebug().noquote().nospace() << QStringLiteral("切换多选分组：") << text << '\n';
    ui->graphicsView_list->setGroupFilter(text);
    ui->graphicsView_table->setGroupFilter(text);
}

// Swaps the boxes and filters like showGroupBoxMode, but leaves the switch as it is.
void MainWindow::setGroupsSelected(bool onoff)
{
    ui->comboBox->setVisible(!onoff);
    groupSelectBox->setVisible(onoff);
    if (onoff)
        changeGroupSelected();
    else
        changeGroup(ui->comboBox->currentIndex());
}

// Refills the multi-choice box from the combo box. It starts at 1, because "全部" is no group to
// tick. The texts are copied with their counts, so this must run again after the counts change.
void MainWindow::copyCombox2m()
{
    const QString remembered = groupSelectBox->selectedText();
    groupSelectBox->clearItems();
    for (int i = 1; i < ui->comboBox->count(); ++i)
        groupSelectBox->addItem(ui->comboBox->itemText(i));
    // Clearing drops the ticks, so the earlier choice is put back by its text.
    if (!remembered.isEmpty())
        groupSelectBox->setSelectedText(remembered);
}

void MainWindow::refreshGroupCounts()
{
    // The refresh's end reloads the groups and counts them then; before the
    // first device list there is nothing to count.
    if (scanPending || listedDevices < 0)
        return;
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    for (int i = 1; i < ui->comboBox->count(); ++i) {
        const QString name = groupNameAt(i);
        setGroupItemText(i, name, registry->getDeviceList(FilterGroup, name).size());
    }
    setGroupItemText(0, groupNameAt(0), registry->getDeviceList(FilterAll).size());
    copyCombox2m();
}

void MainWindow::moveToGroup(QString groupName)
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    int id = 0;
    for (const GroupInfo& record : qAsConst(groups)) {
        if (record.name == groupName) {
            id = record.id;
            break;
        }
    }
    QStringList ids;
    for (const QSharedPointer<Device::DevicePhone>& device : registry->getDeviceList(FilterSelectedVisible))
        ids << device->getId();
    QString message;
    if (cloudChangeDevicesGroup(QString::number(id), ids, message))
        registry->moveGroup(groupName, id);
    else
        SHowMassage(message, messageTitle, messageTimeoutMs);
}

void MainWindow::clearGroup()
{
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    QStringList ids;
    for (const QSharedPointer<Device::DevicePhone>& device : registry->getDeviceList(FilterSelectedVisible))
        ids << device->getId();
    QString message;
    if (cloudChangeDevicesGroup(QStringLiteral("0"), ids, message))
        registry->clearGroup();
    else
        SHowMassage(message, messageTitle, messageTimeoutMs);
}

// Gives the name of an entry without its count; -1 means the current entry. The cut is made at the
// last bracket, so a name with brackets of its own survives: "测试(A)(5)" gives "测试(A)".
QString MainWindow::groupNameAt(int index)
{
    const QString text = ui->comboBox->itemText(index == -1 ? ui->comboBox->currentIndex() : index);
    const int open = text.lastIndexOf(QLatin1Char('('));
    const QString name = open < 0 ? text : text.left(open);
    return name == ungroupedEntry ? ungroupedKey : name;
}

// Writes name and count into an entry; the index stays the same, so no filter changes. A count of
// -1 keeps the old number: in "办公(12)" the bracket is at 2 and the size is 6, so two characters
// from position 3 are taken, "12".
void MainWindow::setGroupItemText(int index, QString name, int count)
{
    const QString shown = name == ungroupedKey ? ungroupedEntry : name;
    QString number = QString::number(count);
    if (count == -1) {
        const QString text = ui->comboBox->itemText(index);
        const int open = text.lastIndexOf(QLatin1Char('('));
        number = open < 0 ? QString() : text.mid(open + 1, text.size() - open - 2);
    }
    // Both values are filled in by one arg() call, so a name that itself contains "%2" is not
    // replaced a second time.
    ui->comboBox->setItemText(index, QStringLiteral("%1(%2)").arg(shown, number));
}

void MainWindow::addGroupItem(QString name, int id)
{
    // Before the first device list the count is not known, and not shown as 0.
    ui->comboBox->addItem(
        QIcon(), QStringLiteral("%1(%2)").arg(name, listedDevices < 0 ? unknownCount : QStringLiteral("0")),
        id);
}
