#pragma once
// The frameless "全局设置" dialog: every widget edits its option of "set.ini"
// at once (no OK or Cancel; closing only hides it), and it owns the options
// "same_mouse" and "same_key" and the two system-wide hot-keys (sync toggle
// "hotkey", paste "hotkeyPaste"). GUI thread only, hot-key activation
// included. The dialog owns its form object and both shortcuts.
#include "foundation/BoolOption.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QxtGlobalShortcut;
class SettingForm;

class Setting : public QDialog {
    Q_OBJECT
public:
    explicit Setting(QWidget* parent = nullptr);
    ~Setting() override;

    BoolOption same_mouse;
    BoolOption same_key;

    // The form's widgets, for the owner and for tests; owned by the dialog.
    SettingForm* form() const { return ui; }
    QxtGlobalShortcut* syncShortcut() const { return sameShortcut; }
    QxtGlobalShortcut* pasteHotKey() const { return pasteShortcut; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void pasteSig();

public slots:
    void setSame(bool same);
    void setDirectOp(bool directOp);
    void reLoadSetting();
    void cancelHotKey();
    void saveSettings();
    void on_btn_changeMp4_clicked();
    void on_btn_openMp4_clicked();
    void on_btn_changeJpg_clicked();
    void on_btn_openJpg_clicked();
    void on_btn_del_clicked();
    void on_btn_del_2_clicked();
    void setSameSta(int s);
    void setPasteSta(int s);
    void readShortcutSeting();
    void saveShortcutSeting();
    void transSameSlot();

private:
    void loadSettings(bool reload);
    void connectEditors();
    // Replaces the shortcut held in slot with one for sequence, wires it and
    // shows its status.
    void registerHotKey(QxtGlobalShortcut*& slot, const QKeySequence& sequence, bool paste);
    void clearHotKey(bool paste);
    void chooseFolder(QLineEdit* edit);
    void openFolder(const QString& path);

    SettingForm* ui;
    QxtGlobalShortcut* sameShortcut = nullptr;
    QxtGlobalShortcut* pasteShortcut = nullptr;
};
