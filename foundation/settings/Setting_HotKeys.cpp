// The settings dialog's two system-wide hot-keys (sync toggle and paste):
// recording, saving, registering and clearing them.
#include "foundation/settings/Setting.h"

#include "foundation/OptionsFile.h"
#include "foundation/settings/SettingForm.h"
#include "foundation/widgets/TypedHotKey.h"
#include "platform/QxtGlobalShortcut.h"

#include <QDebug>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

const QString syncKey = QStringLiteral("hotkey");
const QString pasteKey = QStringLiteral("hotkeyPaste");

// State 0 hides both buttons, 1 marks a registered chord and 2 a failed one; any other value
// leaves the buttons as they are.
void showStatus(QPushButton* del, QPushButton* status, int s)
{
    switch (s) {
    case 0:
        del->hide();
        status->hide();
        break;
    case 1:
    case 2:
        del->setIcon(QIcon(QStringLiteral(":/resource/same/error.png")));
        status->setIcon(QIcon(s == 1 ? QStringLiteral(":/resource/same/ok.png")
                                     : QStringLiteral(":/resource/same/del.png")));
        del->show();
        status->show();
        break;
    default:
        break;
    }
}

QKeySequence storedSequence(const QString& key, const QString& fallback)
{
    QSettings file(OptionsFile::fileName, QSettings::IniFormat);
    return QKeySequence(file.value(key, fallback).toString(), QKeySequence::NativeText);
}

} // namespace

void Setting::setSameSta(int s)
{
    showStatus(ui->btn_del, ui->btn_ok, s);
}

void Setting::setPasteSta(int s)
{
    showStatus(ui->btn_del_2, ui->btn_ok_2, s);
}

// The slot is a reference to the member pointer, so the member itself receives the new object. The
// old shortcut is deleted first, which releases its chord in case the same one is registered
// again. After a failure the disabled object stays in the slot until the next delete.
void Setting::registerHotKey(QxtGlobalShortcut*& slot, const QKeySequence& sequence, bool paste)
{
    delete slot;
    slot = new QxtGlobalShortcut(sequence, this);
    if (slot->isEnabled()) {
        if (paste)
            connect(slot, &QxtGlobalShortcut::activated, this, &Setting::pasteSig);
        else
            connect(slot, &QxtGlobalShortcut::activated, this, &Setting::transSameSlot);
        paste ? setPasteSta(1) : setSameSta(1);
    } else {
        paste ? setPasteSta(2) : setSameSta(2);
        if (paste)
            qDebug().noquote().nospace() << "注册粘贴热键失败！" << '\n';
        else
            qDebug().noquote().nospace() << "注册同步开关切换热键失败！" << '\n';
    }
}

void Setting::readShortcutSeting()
{
    const QKeySequence same = storedSequence(syncKey, QString());
    if (!same.isEmpty()) {
        ui->ed_same->setText(same.toString(QKeySequence::PortableText));
        registerHotKey(sameShortcut, same, false);
    }
    // With nothing stored, sync gets no hot key, while paste starts with Ctrl+D.
    const QKeySequence paste = storedSequence(pasteKey, QStringLiteral("Ctrl+D"));
    if (!paste.isEmpty()) {
        ui->ed_paste->setText(paste.toString(QKeySequence::PortableText));
        registerHotKey(pasteShortcut, paste, true);
    }
}

void Setting::saveShortcutSeting()
{
    QSettings file(OptionsFile::fileName, QSettings::IniFormat);
    for (const auto& [edit, key] : {std::pair{ui->ed_same, syncKey}, std::pair{ui->ed_paste, pasteKey}}) {
        // Both fields are written whichever one changed; an empty one removes its key instead of
        // storing an empty string.
        if (edit->text().isEmpty())
            file.remove(key);
        else
            file.setValue(
                key,
                QKeySequence(edit->text(), QKeySequence::NativeText).toString(QKeySequence::PortableText));
    }
}

void Setting::cancelHotKey()
{
    // The null pointers let registerHotKey or clearHotKey delete the slots again without harm.
    // Fields and stored chords are kept.
    delete sameShortcut;
    sameShortcut = nullptr;
    delete pasteShortcut;
    pasteShortcut = nullptr;
}

void Setting::clearHotKey(bool paste)
{
    QxtGlobalShortcut*& slot = paste ? pasteShortcut : sameShortcut;
    delete slot;
    slot = nullptr;
    (paste ? ui->ed_paste : ui->ed_same)->clear();
    // The field is already empty here, which is what makes the save below drop its key.
    paste ? setPasteSta(0) : setSameSta(0);
    saveShortcutSeting();
}

void Setting::on_btn_del_clicked()
{
    clearHotKey(false);
}

void Setting::on_btn_del_2_clicked()
{
    clearHotKey(true);
}

bool Setting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != ui->ed_same && watched != ui->ed_paste))
        return QDialog::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    if (!edit->hasFocus())
        return QDialog::eventFilter(watched, event);
    const bool paste = edit == ui->ed_paste;
    const QKeySequence sequence = typedHotKey(*static_cast<QKeyEvent*>(event));
    if (sequence.isEmpty()) {
        // A lone modifier clears the field before the chord that follows it.
        clearHotKey(paste);
        // Returning true keeps the key press from the line edit, which would otherwise act on it
        // as ordinary input.
        return true;
    }
    edit->setText(sequence.toString(QKeySequence::PortableText));
    // Saved before registering, so a chord that cannot be registered now is still stored and tried
    // again by readShortcutSeting.
    saveShortcutSeting();
    registerHotKey(paste ? pasteShortcut : sameShortcut, sequence, paste);
    return true;
}
