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
#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include "mainwindow/GroupInfo.h"

#include <memory>
#include <optional>

class ControlWindowDialog;
class FixDpi;
class ContactWX;
class CoverWidget;
class CoverWidget2;
class FloatNumWidget;
class FloatingWindow;
class StatNums;
class FixSn;
class HttpServer;
class Clips;
class Login;
class MainWindowForm;
class OnlinContact;
class PComboBox;
class Phone;
class QLabel;
class QContextMenuEvent;
class QGraphicsItem;
class QMenu;
class QPushButton;
class QThread;
class QUdpSocket;
class QxtGlobalShortcut;
struct HandOverDatagram;

class QWebEngineView;
class UploadDevs;
class Setting;

// The UDP port on the loopback address on which the running client receives
// its command datagrams ("RAISE" from a second start).
inline constexpr quint16 appCommandPort = 23486;
// The port on the loopback address on which the sibling screen-casting
// program receives this client's datagrams.
inline constexpr quint16 oppositeCommandPort = 23485;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // userInfo's PCCloudName, or the product name before it is known.
    QString windowTitleText() const;
    // The status line's rich text for those counts.
    static QString devNumsText(int total, int online, int selected);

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

    // True when a process of this user runs the program file fileName.
    static bool isProcessRunning(const QString& fileName);
    // The number of a version text: "v3.2.28" gives 30228 (MainWindow_Update.cpp).
    static int versionNumber(const QString& versionText);

public slots:
    // The hand-over with the sibling program (MainWindow_Sibling.cpp). Each
    // blocks the GUI thread for its waits, as the sibling expects.
    void readPendingDatagrams();
    void showOther();
    void hideOther();
    void closeOther();
    void startOther();
    // Hands over to the updater when the service has a newer version (MainWindow_Update.cpp).
    void checkUpdate();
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

    // The title bar's headers and the contact strip from the user record (MainWindow_Contact.cpp).
    void refreshContact();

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
    // The group box from and into "set_cloud.ini"; each change goes to the service first.
    void loadGroups();
    void saveGroups();
    void addGroup();
    void modifyGroup();
    void deleteGroup();
    // The views' group filter from the single box, or from the multi-select box.
    void changeGroup(int index);
    void changeGroupSelected();
    void setGroupsSelected(bool onoff);
    // Mirrors the group box's entries (from index 1) into the multi-select box.
    void copyCombox2m();
    // An entry's text "name(count)"; a count of -1 keeps the entry's number.
    void setGroupItemText(int index, QString name, int count = -1);
    void addGroupItem(QString name, int id);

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
    // The rest act on the selected phones (list rows selected and visible).
    void rebootPhone();
    void resetPhone();
    void newPhone();
    // One phone by id, or every selected phone for an empty id.
    void exchangePhone(QString id);
    void fixSn();
    void fixSize();
    void uploadFilesSlot();
    void installAPK(QString id = QString());
    void feilManage();
    void fixP();
    void startScr(bool isStart = true);
    void startScrByName();

    // Context menus of tiles and rows (MainWindow_Menus.cpp).
    void pRightClicked(QGraphicsItem* item, bool table);

public:
    void editOrderAndName(QString id);
    void editDeviceName(QString id);
    // Check-all and its cancel: the rows are read here, on the GUI thread, and
    // a pool task then checks or unchecks them through queued calls.
    void checkVisibleRows();
    void selectVisibleRows();
    void uncheckSelectedRows();
    // event is always null; id is the clicked phone's.
    void showSingleMenu(QContextMenuEvent* event, const QString& id, bool table);
    void showMultiMenu(QContextMenuEvent* event, const QString& id, bool table);
    int currentSortType() const { return sortType; }
    int currentFilterVipType() const { return filterVipType; }

    // Shared by the check-all tasks and the window; a task keeps it alive.
    // batchMutex guards batchGeneration, the number of the newest check-all
    // batch or cancel; a task stops once it differs from its own.
    struct BatchCounter {
        QMutex batchMutex;
        int batchGeneration = 0;
    };

protected:
    // Clicks, hover and the QR pop-up of the contact strip's labels.
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    // Milliseconds since the epoch of this client's last start of the sibling; 0 before.
    qint64 otherStartTime = 0;
    void sendToOther(const QByteArray& datagram);
    // One received command, run after the socket's delivery has returned.
    void handleHandOver(const HandOverDatagram& command);
    // After "SHOW" and the showing "RAISE": hot-keys back, rows laid out, window to the front.
    void finishHandOver();
    // Starts the sibling with the session token as its one argument.
    void startSiblingProgram();
    // Before the login page: a running sibling still holds the old token.
    void endSiblingBeforeLogin();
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
    // The selected-count badge over the tile grid (a child), shown only over
    // a grid that shows tiles (updateBadge).
    FloatNumWidget* numBadge = nullptr;
    bool gridEmpty = true;
    void updateBadge();
    // Made without parent, then placed on the window's title area.
    StatNums* statNums = nullptr;
    // True from the start, and from a refresh, until the next scan's finish.
    bool scanPending = true;
    // The devices of the last answered device list; -1 until the first answer,
    // while no count and no empty-account cover is shown.
    int listedDevices = -1;
    // The group index to restore after a refresh's scan; -10 when none.
    int savedGroupIndex = -10;
    // The group buttons and box (from initUI), and the group box mode with its
    // option and switch (from initFunctions) (MainWindow_Groups.cpp).
    void connectGroupButtons();
    void initGroupMode();
    void showGroupBoxMode(bool multi);
    // A registered hot-key object for a key text, a child of the window; null
    // (and a log line) when the key cannot be had.
    QxtGlobalShortcut* makeGroupKey(const QString& key);
    void bindGroupKey(QxtGlobalShortcut* shortcut, int groupId);
    void bindAllGroupKey(QxtGlobalShortcut* shortcut);
    // Sets a record's key from the dialog: a new object replaces the old only
    // once it is registered; an empty key clears it.
    void changeGroupKey(GroupInfo& record, const QString& key, int groupId);
    int groupIndexById(int id) const;
    // User groups in the order of their entries from index 2 on.
    QList<GroupInfo> groups;
    // The fixed entry "全部": only its key and hot-key are used.
    GroupInfo allGroup;
    // The multi-select text handled last; none at first, so the first call always applies.
    std::optional<QString> handledGroupSelection;
    // The batch buttons, check boxes, right clicks and control-window requests (MainWindow_Batch.cpp).
    void connectBatchForm();
    void connectBatchSignals();
    // Clears the poll's and the registry's isAllStarting flags.
    void selectAllFinish();
    // Stops and starts the cast phones among ids (after 100 ms with pause), checks the others.
    void restartCasting(const QStringList& ids, bool pause);
    // The sub-menus shared by both context menus (MainWindow_Menus.cpp).
    QMenu* addSecondScreenMenu(QMenu* menu);
    void addSortFilterMenu(QMenu* menu);
    QMenu* addMoveGroupMenu(QMenu* menu);
    void setSortType(int type);
    void setFilterVipType(int type);
    // Expiry sort (0 none, 1 ascending, 2 descending) and tier filter (0 all,
    // 1 VIP, 2 GVIP, 3 KVIP); written only by the menus.
    int sortType = 0;
    int filterVipType = 0;
    std::shared_ptr<BatchCounter> batch = std::make_shared<BatchCounter>();
    // The generation of the newest check-all batch: only its 50 s timer clears the flags. GUI thread.
    int newestCheckBatch = 0;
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
    // The contact strip: null until refreshContact makes them; children of the window.
    QLabel* onlineServiceLabel = nullptr;
    QLabel* tutorialLabel = nullptr;
    QLabel* qqGroupLabel = nullptr;
    QLabel* tutorLabel = nullptr;
    ContactWX* contactQr = nullptr;
    // Right to left from the window's right edge (MainWindow_Contact.cpp).
    void placeContactStrip();
    // The status counters' filter on the list and the grid (MainWindow_Views.cpp).
    void filterByStatus(int state);
    // The registry's select-all and hide requests, the orientation button and
    // the control window's and settings' links to the grid (MainWindow_Views.cpp).
    void connectViews();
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
