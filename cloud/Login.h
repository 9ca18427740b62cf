#pragma once
// The client's session with the cloud-phone service: the sign-in dialog with
// the token service's login page, the token refresh every minute, the user
// and software records and the group synchronisation. One object, a child of
// the main window, lives hidden for the life of the process once signed in.
// GUI thread only, but for fetchGroupReplies (any thread).
#include "cloud/SoftwareInfo.h"
#include "foundation/SessionGlobals.h"

#include <QDialog>
#include <QList>
#include <QNetworkCookie>
#include <QStringList>
#include <QUrl>

class QFrame;
class TitleBar;
class QWebEngineView;

class Login : public QDialog {
    Q_OBJECT
public:
    explicit Login(QWidget* parent);

    // The service's answers to the two group requests of refreshGroupList
    // and DownloadGroupKey, fetched on any thread (fetchGroupReplies) and
    // written into "set_cloud.ini" on the GUI thread (applyGroupReplies), in
    // that order, as the two calls do.
    struct GroupReplies {
        bool listOk = false;
        QStringList ids;
        QStringList names;
        bool keysOk = false;
        QString keys;
        QString keysMessage;
    };
    static GroupReplies fetchGroupReplies();
    void applyGroupReplies(const GroupReplies& replies);

    // Length of the refresh tick; 60000 ms unless changed before sign-in.
    void setRefreshInterval(int ms) { refreshIntervalMs = ms; }
    int failedRefreshTicks() const { return refreshFailCount; }
    QWebEngineView* view() const { return loginView; }

    // The address of the login page, and whether an address belongs to the
    // token service (same scheme, host and port), whose "?token=" alone signs
    // a user in.
    static QUrl loginPageUrl();
    static bool isTokenServiceAddress(const QUrl& url);

public slots:
    void LoginFromToken();
    bool isTokenValid();
    void onPageLoadFinished(bool success);
    void onUrlChanged(QUrl newUrl);
    void onCookieAdded(QNetworkCookie cookie);
    void onCookieRemoved(QNetworkCookie cookie);
    void refreshGroupList();
    void uploadGroupKey();
    void DownloadGroupKey();
    void refreshUserInfo();
    void refreshSoftwareInfo();
    SoftwareInfo getSoftwareInfo();
    UserInfo getUserInfo();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void applyGroupList(const GroupReplies& replies);
    void applyGroupKeys(const GroupReplies& replies);
    // One request of the token service; true when it gave a new token.
    bool refreshToken();
    void setToken(const QString& token);
    void startRefreshTimer();
    void centreOnScreen();
    void focusFirstField();

    QFrame* frame = nullptr;
    TitleBar* title = nullptr;
    QWebEngineView* loginView = nullptr;
    int refreshFailCount = 0;
    // A refresh lets the GUI thread's events run; a tick meanwhile is skipped.
    bool refreshing = false;
    int refreshIntervalMs = 60000;
    QList<int> refreshTimers;
    UserInfo userRecord;
    SoftwareInfo softwareRecord;
};
