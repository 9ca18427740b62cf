#include "cloud/Login.h"

#include "cloud/AccountInfo.h"
#include "cloud/GroupSync.h"
#include "cloud/WebViewSetup.h"
#include "foundation/CloudApi.h"
#include "foundation/HttpTransport.h"
#include "foundation/ProcessEnd.h"
#include "foundation/SessionToken.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"
#include "foundation/widgets/WindowPlacement.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The limit of one attempt. A tick makes up to four, so it can last about 40 seconds when the
// service doesn't answer.
const int refreshTimeoutMs = 10000;
const int attemptsPerTick = 4;
// Counted in ticks, not attempts: with one timer at 60000 ms, about 13 minutes without a new
// token.
const int failedTicksBeforeExit = 13;

// Where the suffix is ".exe", "Client.exe" becomes "Client"; on a platform without a suffix the
// name stays whole.
QString titleText()
{
    QString name = ownExeName.get();
    const QString suffix = platform::executableSuffix();
    if (!suffix.isEmpty() && name.endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

} // namespace

Login::Login(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Login"));
    resize(379, 394);
    setStyleSheet(QStringLiteral("*{font-family:\"微软雅黑\";background-color:#F6FAFF;}"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    grid->addWidget(frame, 0, 0);
    // The window title is what the bar shows, so the task list names the page too.
    setWindowTitle(titleText());
    title = new TitleBar(frame);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(1, 1, 371, 40);
    title->setMaximumHeight(40);
    title->window = this;
    title->closeOnly = true;
    // No close action of its own: the close button closes the dialog, which rejects it.
    title->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    title->title = titleText();
    title->resize(width() - 2, 39);
    hide();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    centreOnScreen();

    loginView = new QWebEngineView(this);
    setUpWebView(loginView);
    loginView->load(loginPageUrl());

    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(0, 40, 0, 0);
    box->addWidget(loginView);

    connect(loginView, &QWebEngineView::urlChanged, this, &Login::onUrlChanged);
    connect(loginView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            focusFirstField();
    });
    QWebEngineCookieStore* cookies = loginView->page()->profile()->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this, &Login::onCookieAdded);
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this, &Login::onCookieRemoved);
}

QUrl Login::loginPageUrl()
{
    return QUrl(tokenServiceBaseUrl() + QStringLiteral("/static/#/Login"));
}

bool Login::isTokenServiceAddress(const QUrl& url)
{
    const QUrl service(tokenServiceBaseUrl());
    // Filling in the scheme's default port makes an address with ":443" equal to one without it
    // under https. The test for an empty host keeps an unset service address from matching
    // host-less addresses.
    const int defaultPort = service.scheme() == QLatin1String("https") ? 443 : 80;
    return url.isValid() && !service.host().isEmpty() && url.scheme() == service.scheme() &&
           url.host() == service.host() && url.port(defaultPort) == service.port(defaultPort);
}

void Login::centreOnScreen()
{
    // Placed before it is shown, so the dialog does not centre itself over
    // the main window, which is still hidden at its first place.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    WindowPlacement::centreOver(this, screen->availableGeometry());
}

void Login::focusFirstField()
{
    // The first field of the page's form takes the typing, as on a desktop
    // sign-in: the view holds the keyboard focus, the field the page's.
    loginView->setFocus(Qt::OtherFocusReason);
    loginView->page()->runJavaScript(QStringLiteral(
        "(function(){var f=document.querySelector('form input:not([type=hidden])');if(f)f.focus();})();"));
}

void Login::setToken(const QString& token)
{
    setSessionToken(token);
}

void Login::startRefreshTimer()
{
    // The interval is read here, so a later setRefreshInterval doesn't change a running timer. The
    // id is kept for timerEvent to recognise its own ticks.
    refreshTimers << startTimer(refreshIntervalMs, Qt::CoarseTimer);
}

void Login::LoginFromToken()
{
    // The group list comes first, because DownloadGroupKey stores keys only for groups already in
    // the file.
    refreshGroupList();
    DownloadGroupKey();
    refreshUserInfo();
    startRefreshTimer();
    isTokenValid();
}

bool Login::refreshToken()
{
    // Resets the flag on each of the returns below. On failure the old token stays in use.
    const QScopedValueRollback<bool> busy(refreshing, true);
    const QString token = sessionToken.get();
    const QString reply = httpGetCurl(tokenServiceBaseUrl() + QStringLiteral("/api/refreshToken?token=") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(token)),
                                      refreshTimeoutMs);
    if (reply.isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    if (!document.isObject())
        return false;
    // A reply whose token is empty or no text brings no new token.
    const QString fresh = document.object().value(QLatin1String("token")).toString();
    if (fresh.isEmpty())
        return false;
    setToken(fresh);
    return true;
}

// The check is itself a refresh: true means the service has replaced the token, not merely
// accepted it. Without a token no request is sent.
bool Login::isTokenValid()
{
    if (sessionToken.get().isEmpty())
        return false;
    return refreshToken();
}

void Login::onPageLoadFinished(bool)
{
    // Shown after a failed load as well, as the flag is ignored.
    show();
}

void Login::onUrlChanged(QUrl newUrl)
{
    const QString text = newUrl.toString();
    const int marker = text.indexOf(QLatin1String("?token="));
    // Only the token service's own page may sign a user in, and only with a token.
    const bool signedIn = marker >= 0 && isTokenServiceAddress(newUrl) &&
                          text.size() > text.indexOf(QLatin1String("token=")) + 6;
    if (!signedIn) {
        const int h = text == loginPageUrl().toString() ? 338 : 420;
        if (h != height()) {
            setFixedHeight(h);
            centreOnScreen();
        }
        return;
    }
    setToken(text.mid(text.indexOf(QLatin1String("token=")) + 6));
    refreshGroupList();
    DownloadGroupKey();
    refreshUserInfo();
    startRefreshTimer();
    isTokenValid();
    accept();
}

void Login::onCookieAdded(QNetworkCookie) {}

void Login::onCookieRemoved(QNetworkCookie) {}

void Login::refreshGroupList()
{
    GroupReplies replies;
    replies.listOk = fetchGroupList(replies.ids, replies.names);
    applyGroupList(replies);
}

Login::GroupReplies Login::fetchGroupReplies()
{
    GroupReplies replies;
    replies.listOk = fetchGroupList(replies.ids, replies.names);
    replies.keysOk = fetchUserConfig(QStringLiteral("groupKey"), replies.keys, replies.keysMessage);
    return replies;
}

void Login::applyGroupReplies(const GroupReplies& replies)
{
    applyGroupList(replies);
    applyGroupKeys(replies);
}

void Login::applyGroupList(const GroupReplies& replies)
{
    if (!replies.listOk)
        return;
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    mergeGroupList(settings, replies.ids, replies.names);
}

void Login::applyGroupKeys(const GroupReplies& replies)
{
    if (!replies.keysOk) {
        qDebug().noquote().nospace() << "DownloadGroupKey Error: " << replies.keysMessage << '\n';
        return;
    }
    QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
    mergeGroupKeys(settings, replies.keys);
}

void Login::uploadGroupKey()
{
    // The inner block closes the settings before the request, whose event loop may run other slots
    // that open the same file.
    QString value;
    {
        QSettings settings(cloudSettingsFileName, QSettings::IniFormat);
        value = groupKeysValue(settings);
    }
    QString message;
    if (!updateUserConfig(QStringLiteral("groupKey"), value, message))
        qDebug().noquote().nospace() << "Upload Group Key Error: " << message << '\n';
}

void Login::DownloadGroupKey()
{
    GroupReplies replies;
    replies.keysOk = fetchUserConfig(QStringLiteral("groupKey"), replies.keys, replies.keysMessage);
    applyGroupKeys(replies);
}

void Login::refreshUserInfo()
{
    QString message;
    // A success of the web API ("成功" in its message) counts as one here too.
    if (fetchUserInfo(cloudApiMutex(), userRecord, message)) {
        // The shared copy is replaced only on success, so other readers keep the last good record.
        userInfo.set(userRecord);
        qDebug().noquote().nospace() << "InviterName: " << userRecord.PCCloudName << '\n';
    } else {
        qDebug().noquote().nospace() << "refreshUserInfo Error: " << message << '\n';
    }
}

void Login::refreshSoftwareInfo()
{
    QString message;
    if (!fetchSoftwareInfo(cloudApiMutex(), softwareRecord, message))
        qDebug().noquote().nospace() << "refreshSoftwareInfo Error: " << message << '\n';
}

SoftwareInfo Login::getSoftwareInfo()
{
    return softwareRecord;
}

UserInfo Login::getUserInfo()
{
    return userRecord;
}

void Login::timerEvent(QTimerEvent* event)
{
    // Timers of the base class go on to QDialog, or they would be lost.
    if (!refreshTimers.contains(event->timerId())) {
        QDialog::timerEvent(event);
        return;
    }
    // A skipped tick counts neither as a success nor as a failure.
    if (refreshing)
        return;
    // An empty token skips the attempts, and the tick then counts as failed. One success clears
    // the count, so only failures in a row add up; the thirteenth ends the process.
    for (int attempt = 0; attempt < attemptsPerTick && !sessionToken.get().isEmpty(); ++attempt) {
        if (refreshToken()) {
            refreshFailCount = 0;
            return;
        }
    }
    if (++refreshFailCount >= failedTicksBeforeExit) {
        qDebug().noquote().nospace() << "无效, 请重新登录" << '\n';
        endProcess(0);
    }
}
