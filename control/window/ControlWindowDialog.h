#pragma once
// The window in which the user controls one cloud phone: a phone header, the
// live view, a column of tool buttons, an optional input strip and four side
// panels beside it. The main control window (multi false, one per process,
// child of the main window) shows whichever tile was double-clicked; per-phone
// windows (multi true, no parent) show the one phone their owner gives them.
//
// GUI thread only. Pool jobs (the delayed refresh, the screenshot poll and
// the device operations) hold a QPointer to the window and reach it only
// through queued calls checked on the GUI thread. The window owns its form
// and its side panels.
#include "control/clipboard/PasteOwner.h"

#include <QDialog>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <mutex>

class AppList;
class ControlRender;
class GPSFrom;
class MoreButtons;
class ShortMsg;
class Ui_ControlWindow;

namespace Device {
class DevicePhone;
}

class ControlWindowDialog : public QDialog, public PasteOwner {
    Q_OBJECT

public:
    ControlWindowDialog(QWidget* parent, bool multi);
    ~ControlWindowDialog() override;

    ControlRender* getControlRender();
    QString controlPhoneId();
    void moveToCenter();
    // The paste window stands beside this window.
    QWidget* pasteOwnerWindow() override { return this; }

    // The form and the panels, for the owner and the tests.
    Ui_ControlWindow* form() const { return ui; }
    ShortMsg* shortMsgPanel() const { return shortMsg; }
    AppList* appListPanel() const { return appList; }
    MoreButtons* moreButtonsPanel() const { return moreButtons; }
    GPSFrom* gpsPanel() const { return gpsFrom; }
    bool isHorizontal() const { return horizontal; }
    int currentRotation() const { return rotation; }
    bool isInputVisible() const { return inputVisible; }
    QString headerId() const { return controlId; }

    // Whom a tool action goes to (flag 0 pointer options, 1 key options).
    QList<QSharedPointer<Device::DevicePhone>> targetDevices(int flag);
    // Previous (false) or next (true) usable phone.
    void switchPhone(bool next);
    // The remaining-time text of the header for an expiry in seconds since
    // the epoch, seen at nowMs.
    static QString remainingTimeText(qint64 expireTime, qint64 nowMs);
    // The quality text of the header for an option index; empty outside 0..3.
    static QString qualityText(int index);
    // The screenshot notice is shown once per process.
    static bool screenshotNoticeWasShown();

signals:
    void CheckStateChanged(bool checked);
    void installAPK(QString devid);
    void uploadFile(QString devid, QWidget* parent);
    void adbshell(QString devid);
    void fileManage();
    void resize1Sig();
    void horizonChangedSig(bool horizontal);
    void showMsgReq(QString msg);
    void SizeChanged(QSize size);
    void hasControlPhoneSig(bool has);
    void closeSig(QString id);
    void PasteSig(QString id);
    void newPhoneSig(QString id);
    void PosMove();
    void FocuinSig();
    void ControlIDChanged(QString oldID, QString newID);

public slots:
    void setHorizen(bool h);
    void setHorizenCloud(bool h);
    void paste();
    void paste1(QString text);
    void ShortMsgChanged(QString text);
    void AppOpsSlot(int index, QString pkg);
    void showMsg(QString msg);
    bool hasControlPhone();
    void disableMove(bool disable);
    void trans2Horizon(bool h);
    void setLevel(int level);
    int getOrder();
    void setOrder(int order);
    bool isMulit();
    void initUI();
    void resizeSlot(int value);
    void resize1Slot();
    void updateSizeSlot();
    void initSize();
    void refreshDefaultSize();
    void setInputVisible(bool visible);
    void updateShortMsgPosition();
    void updateShortMsgHeight();
    void startApp(QString actiivity);
    void playInfo(QString info);
    // Places every open side panel beside the window, `opening` too before it
    // is shown: side by side while the screen has room, all on its screen.
    void placeSidePanels(QWidget* opening = nullptr);
    // A window that is not the control window's own (the paste window, the GPS
    // picker) placed with its panels, until another control window takes it.
    void placeGuestPanel(QWidget* panel);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void titleCloseAction();
    void refreshPhoneInfo();
    void showSizeMenu();
    void placeMoreButtons();
    void followStayOnTop(QWidget* panel);
    void toggleInput();
    void toggleAppList();
    void rotate(int step);
    // Tool actions.
    void home();
    void task();
    void back();
    void volume(int keyCode);
    void shake();
    void gps();
    void sendInputText();
    void upload();
    void file();
    void trans();
    void jpg();
    void reboot();
    // A device operation on the controlled phone alone, after its confirmation.
    void deviceOperation(const QString& title, const QString& text,
                         bool (*request)(std::mutex*, const QStringList&, QString&));
    void startDeviceRequest(const QStringList& ids,
                            bool (*request)(std::mutex*, const QStringList&, QString&));
    void showFailure(QString message);
    static void pollScreenshotTask(QPointer<ControlWindowDialog> window, QStringList ids);
    // Builds the shell texts of the power and wake-up keys; nothing sends them.
    QString powerKeyCommand() const;
    QString wakeUpCommand() const;

    Ui_ControlWindow* ui = nullptr;
    int order = 0;
    QSize constructSize;
    QSize swappedSize{0, 0};
    QString controlId;
    int baseLength = 772;
    int border = 2;
    bool horizontal = false;
    int rotation = 0;
    ShortMsg* shortMsg = nullptr;
    bool inputVisible = false;
    GPSFrom* gpsFrom = nullptr;
    AppList* appList = nullptr;
    MoreButtons* moreButtons = nullptr;
    bool multi = false;
    QList<QPointer<QWidget>> guests;
    static constexpr const char* guestOwnerProperty = "sidePanelOwner";
};
