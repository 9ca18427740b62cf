#pragma once
// The client's main window and the place where the subsystems are put
// together: the constructor builds them in a fixed order and signs the user
// in (or ends the process when the login is rejected); the destructor ends
// the process. GUI thread only. Owns its form block, its dialogs and its
// children; `pageDialog` may be lent to a control window and is held by a
// guarded pointer.
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <memory>

class ControlWindowDialog;
class FixDpi;
class CoverWidget;
class CoverWidget2;
class FloatNumWidget;
class FloatingWindow;
class StatNums;
class FixSn;
class HttpServer;
class Clips;
class ControlWindowDialog;
class Login;
class MainWindowForm;
class OnlinContact;
class PComboBox;
class Phone;
class QPushButton;
class QThread;
class QUdpSocket;

class QWebEngineView;
class UploadDevs;
class Setting;

// The UDP port on the loopback address on which the running client receives
// its command datagrams ("RAISE" from a second start).
inline constexpr quint16 appCommandPort = 23486;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // userInfo's PCCloudName, or the product name before it is known.
    QString windowTitleText() const;

    // The form's group name of a comboBox entry is given by the groups code;
    // this hands out the next group id.
    int nextGroupId();
    // The latest counts from the poll (online, maintenance, expiring) and the registry.
    int onlineCount() const { return cloudOnline; }
    int totalDevices() const { return devTotal; }
    ControlWindowDialog* mainControlWindow() const { return controlDialog; }
    Clips* pasteWindow() const { return clips; }
    // True while a device refresh (or the start's first scan) waits for its scan's finish.
    bool refreshPending() const { return scanPending; }

public slots:
    void readPendingDatagrams();
    void refreshCloudPhoneNum(bool init, int online, int expair, int dateout);
    void updateDevNums(int total, int online, int selected);
    void refreshGroupCounts();

    // Device counts and notices (MainWindow_Counts.cpp).
    void MouseMoveSlot(QPoint p);
    void itemUpdateReq(QString deviceId);
    void refreshDevices();
    void NotSelectAll();
    // Safe from any thread: elsewhere it posts itself to the GUI thread.
    void SHowMassage(QString msg, QString title = QStringLiteral("提示"), int timeout = 3000);
    void notice();

    // The main control window's place and the control windows' buttons (MainWindow_Wiring.cpp).
    void mainFloatChanged(bool floating);
    void ControlWindowDialogSizeChanged(QSize size);
    void ControlWindowDialogHasPhone(bool has);
    void ControlIDChangedSlot(QString oldID, QString newID);
    void PasteSlot(QString id);

    // Form and modes (MainWindow_Modes.cpp).
    void updateLayout();
    void displayCover(bool show);
    void showAllTpyeMenu();
    void search();
    void setScreenRate(int r);
    void screenRateCheck();
    void showAuxMenu();
    void showInputMenu();

    // Service web pages (MainWindow_Pages.cpp).
    void showShop();
    void showRenewal(QString id);
    void showUpgrade(QString id);
    void showHelp();
    void showContact();
    void NewUserGetPhone();
    void code();
    void discount();
    void panSlot();
    void transPhone();
    void NewSpecPhone(QString id);
    void goToUrl(QString url);
    void onUrlChanged(QUrl url);

    // Groups (MainWindow_Groups.cpp): the context menus move and clear the selected phones.
    void moveToGroup(QString groupName);
    void clearGroup();
    // The group name of a group-box entry, without its count; -1 is the current entry.
    QString groupNameAt(int index = -1);

    // Per-phone control windows (MainWindow_PerPhone.cpp).
    void mulitActSlot(QString id, bool msg = true);
    void arrangeWindows(int mode);
    void updateWindowLevels();
    // Stay-on-top of every per-phone window, and of the main control window while it floats.
    void applyControlTop(bool onTop);
    // The per-phone windows by device id, for the owner's menus and the tests.
    QMap<QString, QPointer<ControlWindowDialog>> perPhoneWindows() const { return controlWindows; }
    int perPhoneLevel() const { return windowLevel; }

    // Batch actions (MainWindow_Batch.cpp): file transfer to one phone, "sp" or the selection.
    void uploadFiles(QString id, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initUI();
    // Joins the subsystems: the registry with the form's list and grid, the
    // WebSocket notice listener, the device thread, the poll and the grid's
    // option wiring.
    void initFunctions();
    void toggleLeftPanel();
    void openInPageDialog(const QString& path, const QString& title);
    // Takes pageDialog back from a control window it was lent to.
    // The grid and list check that nothing calls (MainWindow_Test.cpp).
    void runTestRoutine();

    // Top-level (no parent); deleted by the destructor.
    UploadDevs* uploadDialog = nullptr;
    int windowLevel = 0;
    int screenRate = 100;
    int maxGroupId = 0;
    QPushButton* searchButton = nullptr;
    QPushButton* typeMenuButton = nullptr;
    MainWindowForm* ui = nullptr;
    Setting* settingDialog = nullptr;
    // The USB cover and the add-cloud-phone cover over the grid, hidden children.
    CoverWidget* cover = nullptr;
    CoverWidget2* cover2 = nullptr;
    // The tool bar beside the selected tile (a child).
    FloatingWindow* floatingWindow = nullptr;
    // The add-cloud-phone cover is laid over the grid at the first show only.
    bool shownOnce = false;
    Login* login = nullptr;
    FixSn* fixSnDialog = nullptr;
    FixDpi* fixDpiDialog = nullptr;
    OnlinContact* contactDialog = nullptr;
    QPointer<OnlinContact> pageDialog;
    PComboBox* groupSelectBox = nullptr;
    QWebEngineView* webView = nullptr;
    QUdpSocket* commandSocket = nullptr;
    // A child of the window as well: the pointer is released in the
    // destructor, before the window deletes its remaining children.
    std::shared_ptr<HttpServer> localServer;
    // The minimised flag last passed to the tiles; the grid has no field of
    // its own for it yet.
    bool tilesMinimized = false;
    // Used only by runTestRoutine.
    QList<std::shared_ptr<Phone>> testPhones;
    QThread* deviceThread = nullptr;
    // The paste window: a top-level window without parent, hidden until a paste is asked for.
    Clips* clips = nullptr;
    // The main control window: the main render of the tile grid.
    ControlWindowDialog* controlDialog = nullptr;
    // The selected-count badge over the tile grid (a child).
    FloatNumWidget* numBadge = nullptr;
    // Made without parent, then placed on the window's title area.
    StatNums* statNums = nullptr;
    // True from the start, and from a refresh, until the next scan's finish.
    bool scanPending = true;
    // The group index to restore after a refresh's scan; -10 when none.
    int savedGroupIndex = -10;
    // Joins the poll's scan finish, the listeners and the badge (MainWindow_Counts.cpp).
    void connectCounts();
    void onScanFinished();
    // Sync switches, option and the control window's sync box follow each other (MainWindow_Wiring.cpp).
    void connectSync();
    void updateSyncBox();
    void connectGridOptions();
    void connectControlWindow();
    // The tool bar, the cover's click and the frame-rate warning (MainWindow_Wiring.cpp).
    void connectToolBar();
    void placeToolBar(QPoint p);
    // The gift-claim page when the user may claim one, else the purchase page (MainWindow_Pages.cpp).
    void claimOrBuy();
    // Per-phone control windows by device id (MainWindow_PerPhone.cpp): top-level
    // windows without parent, guarded since they close and go on their own.
    QMap<QString, QPointer<ControlWindowDialog>> controlWindows;
    // closeSig of a per-phone window: forgets it and gives its phone back to its tile.
    void perPhoneWindowClosed(QString id);
    // The stay-on-top option's connection (initFunctions).
    void connectPerPhoneWindows();
    // Window flags of a control window, re-flagged in place without counting as a close.
    void reflagControlWindow(ControlWindowDialog* window, bool onTop);
    void closePerPhoneWindows();
    int cloudOnline = 0;
    int cloudMaintenance = 0;
    int cloudExpiring = 0;
    int devTotal = 0;
    int devOnline = 0;
    int devSelected = 0;
};
