// The paste window's targets and its three paste modes (direct, indirect and
// the left-hand list), each with its result rows.
#include "control/clipboard/ClipDevs.h"
#include "control/clipboard/ClipSta.h"
#include "control/clipboard/ClipTargets.h"
#include "control/clipboard/Clips.h"
#include "control/clipboard/CodeEditor.h"
#include "device/DevicePhone.h"
#include "phoneview/tile/Phone.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

// Leaves the rebuild to targetTimer. A hidden window may skip it because the paste slots rebuild
// the list themselves.
void Clips::UpdateSelectPhoneList()
{
    if (isVisible())
        targetTimer.start(100);
}

void Clips::UpdateSelectPhoneListSlot()
{
    targets = clipPasteTargets(controlId);
    pushButton_num->setText(QStringLiteral("设备数量：%1").arg(targets.size()));
    if (clipDevs->isVisible())
        clipDevs->updateList(targets);
}

CliResult Clips::pasteTo(const QSharedPointer<Device::DevicePhone>& device, const QString& text)
{
    CliResult result;
    result.id = device->getId();
    result.name = device->getName();
    const std::shared_ptr<Phone> tile = device->getPhone();
    // A phone without a tile counts as a failure, so it still gets a line in the results.
    result.state = tile && tile->msg_paste(text) ? CliResult::Success : CliResult::Failure;
    return result;
}

void Clips::showResults(const QList<CliResult>& results)
{
    clipSta->show();
    clipSta->raise();
    clipSta->activateWindow();
    clipSta->setFocus();
    // Centres the results over this window: at x 100 with widths 600 and 200 it lands at 100 + 300
    // - 100 = 300.
    clipSta->move(x() + width() / 2 - clipSta->width() / 2, y() + height() / 2 - clipSta->height() / 2);
    clipSta->setResults(results);
}

void Clips::paste_left()
{
    QListWidgetItem* current = listWidget->currentItem();
    if (!current)
        return;
    UpdateSelectPhoneListSlot();
    const QString text = current->data(Qt::UserRole).toString();
    if (text.isEmpty() || targets.isEmpty())
        return;
    QList<CliResult> results;
    for (const QSharedPointer<Device::DevicePhone>& device : qAsConst(targets))
        results.append(pasteTo(device, text));
    showResults(results);
}

void Clips::paste_diretect()
{
    UpdateSelectPhoneListSlot();
    const QString text = plainTextEdit->toPlainText();
    if (text.isEmpty() || targets.isEmpty())
        return;
    QList<CliResult> results;
    for (const QSharedPointer<Device::DevicePhone>& device : qAsConst(targets))
        results.append(pasteTo(device, text));
    showResults(results);
    // Reached only after a paste was tried; the early return above keeps the typed text.
    plainTextEdit->clear();
}

// Pairs line i with target i. With three phones and the lines "a", "" and "b", the first gets "a",
// the second is reported as NoContent and the third gets "b". Surplus lines are not sent.
void Clips::paste_indiretect()
{
    UpdateSelectPhoneListSlot();
    const QString text = plainTextEdit->toPlainText();
    if (text.isEmpty() || targets.isEmpty())
        return;
    // Empty parts must be kept, or later lines would shift to the wrong phone.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<CliResult> results;
    QString firstLine;
    for (int i = 0; i < targets.size(); ++i) {
        const QSharedPointer<Device::DevicePhone>& device = targets.at(i);
        const QString line = i < lines.size() ? lines.at(i) : QString();
        if (line.isEmpty()) {
            results.append(CliResult{device->getId(), device->getName(), CliResult::NoContent});
            continue;
        }
        if (firstLine.isEmpty())
            firstLine = line;
        results.append(pasteTo(device, line));
    }
    // With only blank lines for the targets, the clipboard keeps its content.
    if (!firstLine.isEmpty())
        QGuiApplication::clipboard()->setText(firstLine);
    showResults(results);
    plainTextEdit->clear();
}
