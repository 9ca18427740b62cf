#pragma once
// The client's main window and the place where the subsystems are put
// together: the constructor builds them in a fixed order and signs the user
// in (or ends the process when the login is rejected); the destructor ends
// the process. GUI thread only.
#include <QMainWindow>

#include <memory>

class HttpServer;
class Clips;
class ControlWindowDialog;
class Login;
class MainWindowForm;
class QThread;
class QUdpSocket;
class QWebEngineView;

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

    // The latest counts from the poll (online, maintenance, expiring) and the registry.
    int onlineCount() const { return cloudOnline; }
    int totalDevices() const { return devTotal; }
    ControlWindowDialog* mainControlWindow() const { return controlDialog; }
    Clips* pasteWindow() const { return clips; }

public slots:
    void readPendingDatagrams();
    void refreshCloudPhoneNum(bool init, int online, int expair, int dateout);
    void updateDevNums(int total, int online, int selected);
    void refreshGroupCounts();

private:
    void initUI();
    // Joins the subsystems: the registry with the form's list and grid, the
    // WebSocket notice listener, the device thread, the poll and the grid's
    // option wiring.
    void initFunctions();

    MainWindowForm* ui = nullptr;
    QUdpSocket* commandSocket = nullptr;
    Login* login = nullptr;
    QWebEngineView* webView = nullptr;
    // A child of the window as well: the pointer is released in the
    // destructor, before the window deletes its remaining children.
    std::shared_ptr<HttpServer> localServer;
    QThread* deviceThread = nullptr;
    // The paste window: a top-level window without parent, hidden until a paste is asked for.
    Clips* clips = nullptr;
    // The main control window: the main render of the tile grid.
    ControlWindowDialog* controlDialog = nullptr;
    int cloudOnline = 0;
    int cloudMaintenance = 0;
    int cloudExpiring = 0;
    int devTotal = 0;
    int devOnline = 0;
    int devSelected = 0;
};
