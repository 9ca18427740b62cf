#pragma once
// The client's main window and the place where the subsystems are put
// together: the constructor builds them in a fixed order and signs the user
// in (or ends the process when the login is rejected); the destructor ends
// the process. GUI thread only.
#include <QMainWindow>

#include <memory>

class HttpServer;
class Login;
class MainWindowForm;
class QUdpSocket;
class QWebEngineView;
class UploadDevs;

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

public slots:
    void readPendingDatagrams();

private:
    void initUI();
    // Starts the process-wide objects (the WebSocket notice listener).
    void initFunctions();

    // Top-level (no parent); deleted by the destructor.
    UploadDevs* uploadDialog = nullptr;
    MainWindowForm* ui = nullptr;
    QUdpSocket* commandSocket = nullptr;
    Login* login = nullptr;
    QWebEngineView* webView = nullptr;
    // A child of the window as well: the pointer is released in the
    // destructor, before the window deletes its remaining children.
    std::shared_ptr<HttpServer> localServer;
};
