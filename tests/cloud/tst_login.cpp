// The sign-in dialog and the session against simcloud: the token refresh and
// its replies, the addresses that sign a user in (and those that must not),
// sign-in through the login page in the web view, the refresh ticks and the
// end of the process after 13 failed ones.
#include "cloud/GroupSync.h"
#include "cloud/Login.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/LogHandler.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SessionToken.h"
#include "foundation/widgets/TitleBar.h"
#include "simcloud/client/SimCloud.h"
#include "tests/support/WebEngineTestMain.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Most tests start with this token. It shares the "tok-" prefix with the tokens simcloud issues,
// which lets cleanupTestCase find a leak of either kind with one search.
const QString fixtureToken = QStringLiteral("tok-demo-fixture");
const char* const refreshPath = "/api/refreshToken";

// Grows over the whole run and is not cleared by init, because cleanupTestCase searches all of it
// at the end. Messages that go to logMessageHandler, as in echoedOldTokenIsMasked, do not land
// here.
QStringList rawMessages;

// Keeps the text just as Qt hands it over, without a detour through logMessageHandler, so the
// final search sees what the code itself passed to the log.
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    rawMessages << text;
}

// The paths of the web API that were asked, in order (the login page's own
// files left out).
QStringList apiPaths(const QJsonArray& requests)
{
    // Keeps duplicates and order, so a comparison with an expected list fails on a repeated, an
    // extra or a reordered call alike.
    QStringList paths;
    for (const QJsonValue& r : requests) {
        const QString path = r.toObject().value("path").toString();
        if (path.startsWith(QLatin1String("/api/")))
            paths << path;
    }
    return paths;
}

// The spy only sees signals sent after its creation, so call this before the load can have ended;
// otherwise it waits the full 20 s and gives false. loadFinished carries a bool, so a page that
// failed to load gives false as well.
bool waitForPage(Login& login)
{
    QSignalSpy loaded(login.view(), &QWebEngineView::loadFinished);
    return loaded.wait(20000) && loaded.first().first().toBool();
}

// Runs in the child process that thirteenFailedTicksEndTheProcess starts. The log handler goes in
// first, so that what the sign-in and the ticks log reaches the log file that the parent reads
// afterwards.
int refreshChild(int intervalMs)
{
    qInstallMessageHandler(logMessageHandler);
    sessionToken.set(fixtureToken);
    Login login(nullptr);
    login.setRefreshInterval(intervalMs);
    login.LoginFromToken();
    // Blocks until the session ends the process. Should exec() return after all, the 2 below
    // differs from the 0 that the parent expects, so the parent's test fails.
    QApplication::exec();
    return 2; // the session ends the process itself
}

} // namespace

// Each test builds its own Login, but the simcloud server, sessionToken and userInfo are shared,
// so init puts them back before every test and data row. The constructor sends no refresh:
// isTokenValid, LoginFromToken or an accepted address does. A test therefore sets the token and
// the canned replies before those calls and reads simcloud's request list after them.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void refreshReplies_data();
    void refreshReplies();
    void addresses_data();
    void addresses();
    void signInThroughPage_data();
    void signInThroughPage();
    void paintedTitleBarClosesThePage();
    void userRecordOnlyFromSuccess();
    void successfulTickResetsTheCount();
    void thirteenFailedTicksEndTheProcess();
    void errorStatusChangesNothing();
    void refreshLetsTheWindowWork();
    void echoedOldTokenIsMasked();

private:
    SimCloud sim;
    // Becomes the current directory of the run, so the log file, whose name is relative, is
    // written here and is removed with the folder.
    QTemporaryDir workDir;
    // The test's own run folder, which keeps the screenshots.
    QString shotDir;
};

// The screenshot folder is worked out before the change of directory, because QDir::current()
// would afterwards name the temporary folder, and the pictures would vanish with it.
void TestLogin::initTestCase()
{
    QVERIFY(workDir.isValid());
    shotDir = QDir::current().filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(shotDir));
    QVERIFY(QDir::setCurrent(workDir.path()));
    QVERIFY(sim.start());
    qInstallMessageHandler(captureMessages);
}

// Qt Test calls this before each data row too. A canned reply, a logged request or a user record
// left by one row would otherwise answer for the next, for example in a check that UID is 10086.
void TestLogin::init()
{
    sim.clearCanned();
    sim.clearRequests();
    sessionToken.set(fixtureToken);
    userInfo.set(UserInfo());
}

// The default handler comes back first, so the list no longer grows while it is searched. The
// prefix covers the fixture, the tokens simcloud issues and the "tok-" ones in canned replies, but
// not values such as "abc" from the address rows.
void TestLogin::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    // Whatever the code logged, no token was in it.
    for (const QString& message : rawMessages)
        QVERIFY2(!message.contains(QLatin1String("tok-")), qPrintable(message));
}

// Null and empty mean different things in these columns. A null reply leaves the answer to
// simcloud, while an empty one is canned as a 502 without a body. A null tokenAfter stands for a
// token that can't be known beforehand, while "" demands an empty one.
void TestLogin::refreshReplies_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("reply"); // null: simcloud answers itself
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<QString>("tokenAfter"); // null: a fresh one of the service
    QTest::addColumn<QString>("query");      // null: no request at all

    // The fixture has no character that needs encoding, so the expected query is plain text here;
    // the last row covers the encoding.
    const QString sent = "token=" + fixtureToken;
    QTest::newRow("fresh token") << fixtureToken << QByteArray() << true << QString() << sent;
    QTest::newRow("unknown token") << "tok-nobody" << QByteArray() << false << "tok-nobody"
                                   << "token=tok-nobody";
    // The reply is valid JSON with status 200, yet an empty token must not replace the one in use:
    // the refresh counts as failed and the old token stays.
    QTest::newRow("empty token member")
        << fixtureToken << QByteArray(R"({"token":""})") << false << fixtureToken << sent;
    QTest::newRow("token not text") << fixtureToken << QByteArray(R"({"token":5})") << false << fixtureToken
                                    << sent;
    QTest::newRow("not JSON") << fixtureToken << QByteArray("oops") << false << fixtureToken << sent;
    QTest::newRow("not an object") << fixtureToken << QByteArray(R"([{"token":"x"}])") << false
                                   << fixtureToken << sent;
    // QByteArray("") is empty but not null, so refreshReplies does can it, with status 502.
    QTest::newRow("empty reply") << fixtureToken << QByteArray("") << false << fixtureToken << sent;
    // With no token there is nothing to refresh: isTokenValid gives false, and the null query
    // makes the test demand that no request went out.
    QTest::newRow("nobody signed in") << "" << QByteArray() << false << "" << QString();
    // The "+", "&" and "=" have to arrive as %2B, %26 and %3D. Sent as they are, "a+b&c=d" would
    // be read as a token "a b" and a second parameter c.
    QTest::newRow("token sent encoded")
        << "a+b&c=d" << QByteArray(R"({"token":"tok-next"})") << true << "tok-next"
        << "token=a%2Bb%26c%3Dd";
}

void TestLogin::refreshReplies()
{
    QFETCH(QString, token);
    QFETCH(QByteArray, reply);
    QFETCH(bool, renewed);
    QFETCH(QString, tokenAfter);
    QFETCH(QString, query);
    // isNull, not isEmpty, decides whether anything is canned; the "empty reply" row would
    // otherwise get simcloud's own answer and be renewed.
    if (!reply.isNull())
        sim.setCanned(refreshPath, reply.isEmpty() ? 502 : 200, reply);
    sessionToken.set(token);
    Login login(nullptr);
    QCOMPARE(login.windowTitle(), QStringLiteral("cloudrir"));

    // This call does the refresh and waits for its reply, so the token and the request list are
    // checked after it. One call makes one request, even when the refresh fails.
    QCOMPARE(login.isTokenValid(), renewed);
    // A token issued by simcloud differs from run to run, so only its prefix and the fact that it
    // changed can be checked.
    if (tokenAfter.isNull()) {
        QVERIFY(sessionToken.get().startsWith(QLatin1String("tok-demo-")));
        QVERIFY(sessionToken.get() != token);
    } else {
        QCOMPARE(sessionToken.get(), tokenAfter);
    }
    const QJsonArray logged = sim.requests(refreshPath);
    if (query.isNull()) {
        QCOMPARE(logged.size(), 0);
    } else {
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].toObject().value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(logged[0].toObject().value("query").toString(), query);
    }
}

// Rows with a null token expect no sign-in and a height: 338 for the login page's exact address,
// 420 for others. Rows that sign in leave the height at 0, which addresses does not read for them.
void TestLogin::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("token"); // null: nobody signs in
    QTest::addColumn<int>("height");

    const QString base = sim.baseUrl();
    QTest::newRow("the login page") << base + "/static/#/Login" << QString() << 338;
    QTest::newRow("the login page and more") << base + "/static/#/Login/x" << QString() << 420;
    // The text "token=abc" stands in the fragment here. Without the "?" before it, it must not
    // count as a token.
    QTest::newRow("token= without ?") << base + "/static/x.html#token=abc" << QString() << 420;
    QTest::newRow("token service") << base + "/static/signed-in.html?token=abc"
                                   << "abc" << 0;
    // Everything behind "?token=" is taken as the token, further parameters and fragment included:
    // "abc&lang=zh#top", not "abc".
    QTest::newRow("the rest of the address stays") << base + "/static/signed-in.html?token=abc&lang=zh#top"
                                                   << "abc&lang=zh#top" << 0;
    QTest::newRow("no token after the marker") << base + "/static/signed-in.html?token=" << QString() << 420;
    QTest::newRow("another host") << "http://evil.example/?token=abc" << QString() << 420;
    // Host and scheme match simcloud's but the port does not, so a comparison of host names alone
    // would wrongly sign this one in.
    QTest::newRow("another port") << "http://127.0.0.1:1/static/?token=abc" << QString() << 420;
    // mid(4) drops "http" from the base address, so that only the scheme changes while host and
    // port stay the same.
    QTest::newRow("another scheme") << "https" + base.mid(4) + "/static/?token=abc" << QString() << 420;
}

void TestLogin::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, token);
    QFETCH(int, height);
    // The refresh fails, so the token taken from the address stays visible.
    sim.setCanned(refreshPath, 200, "{}");
    // Starts signed out, so a token found afterwards can only have come from the address.
    sessionToken.set(QString());
    Login login(nullptr);
    // The login page's own load must be over before the address is handed in; its requests are
    // then dropped from the list, and its address change can't disturb the height checked below.
    QVERIFY(waitForPage(login));
    sim.clearRequests();

    // Called directly instead of navigating, so the rows with other hosts, ports and schemes need
    // no server behind them.
    login.onUrlChanged(QUrl(address));
    if (token.isNull()) {
        QCOMPARE(sessionToken.get(), QString());
        // Rejected is 0, which is also the result of a dialog that has not been closed, so this
        // says "not accepted" rather than "closed".
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QCOMPARE(login.height(), height);
        QVERIFY(apiPaths(sim.requests()).isEmpty());
    } else {
        QCOMPARE(sessionToken.get(), token);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // The refresh comes last. The three calls before it still go out with the token from the
        // address, which a successful refresh would replace.
        QCOMPARE(apiPaths(sim.requests()), (QStringList{"/api/user/GetGroupList", "/api/user/GetConfig",
                                                        "/api/user/GetInfo", refreshPath}));
    }
}

void TestLogin::signInThroughPage_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("right password") << "demo"
                                    << "demo123" << true;
    QTest::newRow("wrong password") << "demo"
                                    << "guess" << false;
}

// Fills in and submits the real form, so the address change comes from the page itself. A wrong
// password has to leave the dialog open and signed out; the right one has to accept it, store the
// user record and write the groups.
void TestLogin::signInThroughPage()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, signsIn);
    sessionToken.set(QString());
    // An earlier test may have written this file; without it, the group values read at the end
    // must stem from this sign-in.
    QFile::remove(cloudSettingsFileName);
    Login login(nullptr);
    login.open();
    QVERIFY(waitForPage(login));
    QCOMPARE(login.height(), 338);
    sim.clearRequests();

    // Made after the first load has finished, so it counts just the load that the click causes.
    QSignalSpy loaded(login.view(), &QWebEngineView::loadFinished);
    // The values are pasted into JavaScript string literals without escaping, so a data row must
    // not hold a quote or a backslash. The script runs asynchronously; its effect is awaited
    // below.
    login.view()->page()->runJavaScript(QStringLiteral("document.getElementById('username').value = '%1';"
                                                       "document.getElementById('password').value = '%2';"
                                                       "document.getElementById('submit').click();")
                                            .arg(user, password));
    if (!signsIn) {
        // The page loaded after the refused password is the signal that the attempt is over.
        // Checking at once would pass before the server had answered.
        QVERIFY(loaded.wait(15000));
        QCOMPARE(login.result(), int(QDialog::Rejected));
        QVERIFY(login.isVisible());
        QCOMPARE(sessionToken.get(), QString());
        QVERIFY(apiPaths(sim.requests()).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(login.result(), int(QDialog::Accepted), 15000);
    QVERIFY(!login.isVisible());

    const QJsonArray requests = sim.requests();
    QCOMPARE(apiPaths(requests), (QStringList{"/api/user/GetGroupList", "/api/user/GetConfig",
                                              "/api/user/GetInfo", refreshPath}));
    // simcloud lists the values of each parameter as an array, hence the first() below. The token
    // the page handed over is needed because the refresh has replaced it in sessionToken by now.
    QString pageToken;
    for (const QJsonValue& r : requests)
        if (r.toObject().value("path").toString() == QLatin1String("/static/signed-in.html"))
            pageToken = r.toObject().value("params").toObject().value("token").toArray().first().toString();
    QVERIFY(pageToken.startsWith(QLatin1String("tok-demo-")));
    // The user record was asked for with the page's token, which shows that GetInfo was sent
    // before the refresh swapped it.
    for (const QJsonValue& r : requests)
        if (r.toObject().value("path").toString() == QLatin1String("/api/user/GetInfo"))
            QCOMPARE(r.toObject().value("body").toString(), "token=" + pageToken);
    // The refresh has already exchanged the page's token for a newer one.
    QVERIFY(sessionToken.get().startsWith(QLatin1String("tok-demo-")));
    QVERIFY(sessionToken.get() != pageToken);

    // init emptied the record, so these values come from this sign-in's GetInfo reply.
    QCOMPARE(userInfo.get().UID, 10086);
    QCOMPARE(userInfo.get().UUID, QStringLiteral("9f1c2d3e-0000-4a5b-8c7d-000000010086"));
    QSettings groups(cloudSettingsFileName, QSettings::IniFormat);
    // The groups are numbered from 1 in the file. 102, the id of the second one, is also the
    // highest id.
    QCOMPARE(groups.value("maxGroupId").toInt(), 102);
    QCOMPARE(groups.value("groupAllKey").toString(), QStringLiteral("Ctrl+Shift+0"));
    QCOMPARE(groups.value("groups/1/name").toString(), QStringLiteral("工作室A"));
    QCOMPARE(groups.value("groups/1/key").toString(), QStringLiteral("Ctrl+Shift+1"));
    QCOMPARE(groups.value("groups/2/id").toInt(), 102);
}

// Opens the dialog over a main window that was never shown, then checks place, focus and the
// painted bar, and closes it with mouse events on that bar.
void TestLogin::paintedTitleBarClosesThePage()
{
    sessionToken.set(QString());
    // The main window is still hidden, at its first place, when the page opens.
    QWidget mainWindow;
    mainWindow.resize(1280, 800);
    Login login(&mainWindow);
    login.open();
    QVERIFY(waitForPage(login));
    QVERIFY(QTest::qWaitForWindowExposed(&login));

    // Centred on its screen, with the form's first field taking the typing.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = login.frameGeometry().center();
    // Two pixels of slack, counted over both axes together, allow for the rounding when a size is
    // odd.
    QVERIFY2((centre - screen.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
    QString active;
    // The comma expression starts a new query in each round and then tests what an earlier round's
    // callback stored. The callback arrives through the event loop, so the first round can't
    // succeed yet.
    QTRY_VERIFY_WITH_TIMEOUT(
        (login.view()->page()->runJavaScript(QStringLiteral("document.activeElement.id"),
                                             [&active](const QVariant& v) { active = v.toString(); }),
         active == QLatin1String("username")),
        10000);
    // The widget with the focus is a child that the web view creates, not the view itself, so
    // ancestry is tested.
    QTRY_VERIFY(QApplication::focusWidget() && login.view()->isAncestorOf(QApplication::focusWidget()));

    // The page draws its own close-only bar with the program's name; no system frame.
    QVERIFY(login.windowFlags() & Qt::FramelessWindowHint);
    auto* bar = login.findChild<TitleBar*>(QStringLiteral("title"));
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->closeOnly);
    QCOMPARE(bar->title, QStringLiteral("cloudrir"));
    // The bar covers rows 1 to 39, and the web view begins at row 41, so the two do not overlap.
    QCOMPARE(bar->geometry(), QRect(1, 1, 377, 39));
    QCOMPARE(login.view()->geometry().top(), 41);

    // Gives the page time to paint before the screen is grabbed; loadFinished does not promise
    // that the picture is up.
    QTest::qWait(300);
    QVERIFY(QGuiApplication::primaryScreen()
                ->grabWindow(0, login.x(), login.y(), login.width(), login.height())
                .save(shotDir + QStringLiteral("/login_page.png")));

    // A click on the painted close button rejects the page.
    QSignalSpy rejected(&login, &QDialog::rejected);
    // The button is painted, not a widget of its own, so the click goes to the bar at the middle
    // of the painted area.
    const QPoint close = bar->closeButton.area.center().toPoint();
    QTest::mouseMove(bar, close);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, close);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, close);
    QTRY_COMPARE(rejected.size(), 1);
    QCOMPARE(login.result(), int(QDialog::Rejected));
    QVERIFY(!login.isVisible());
    QCOMPARE(sessionToken.get(), QString());
}

// Both replies have status 200, so the message in the body decides. The second carries a data
// object with UID 1 beside an error message, and the record of the first must survive it, both in
// userInfo and in the dialog's own getter.
void TestLogin::userRecordOnlyFromSuccess()
{
    Login login(nullptr);
    login.refreshUserInfo();
    QCOMPARE(userInfo.get().PCCloudName, QStringLiteral("云手机"));
    QCOMPARE(login.getUserInfo().UID, 10086);

    sim.setCanned(QStringLiteral("/api/user/GetInfo"), 200, R"({"message":"登录已失效","data":{"UID":1}})");
    login.refreshUserInfo();
    QCOMPARE(userInfo.get().UID, 10086);
    QCOMPARE(login.getUserInfo().UID, 10086);
}

// The canned failure is used up after 1 + 12 * 4 = 49 requests, one tick short of the thirteen
// that would end this process. Waiting for 52 requests leaves three that the service answers
// itself.
void TestLogin::successfulTickResetsTheCount()
{
    // LoginFromToken's own refresh and twelve ticks of four attempts fail,
    // then the service answers again.
    sim.setCanned(refreshPath, 200, "{}", 0, 1 + 12 * 4);
    Login login(nullptr);
    login.setRefreshInterval(10);
    login.LoginFromToken();
    QTRY_VERIFY_WITH_TIMEOUT(sim.requests(refreshPath).size() >= 1 + 12 * 4 + 3, 20000);
    QCOMPARE(login.failedRefreshTicks(), 0);
    QVERIFY(sessionToken.get() != fixtureToken);
}

// The end of the process can't be watched from inside, so the test starts its own executable as a
// child. The child asks the same simcloud, which is why its refreshes can be counted here: 1 + 52
// = 53.
void TestLogin::thirteenFailedTicksEndTheProcess()
{
    sim.setCanned(refreshPath, 200, R"({"message":"token无效"})");
    QTemporaryDir childDir;
    QProcess child;
    child.setWorkingDirectory(childDir.path());
    // What the child writes to its error output shows up in this test's output, which helps when
    // the child fails.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--refresh-child"), QStringLiteral("20")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // One refresh at sign-in, then four attempts in each of 13 ticks.
    QCOMPARE(sim.requests(refreshPath).size(), 1 + 13 * 4);

    // The log file name is relative, so the child wrote the file into its own working directory.
    // It is opened without text mode, which keeps the "\r\n" that is searched for.
    QFile log(childDir.filePath(logFileName));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("[Debug] 无效, 请重新登录\r\n")), qPrintable(text));
    QVERIFY(!text.contains(fixtureToken));
}

// Both bodies would be taken as success with status 200: one holds a token, the other an empty
// message and a group. The status 500 must outweigh them.
void TestLogin::errorStatusChangesNothing()
{
    sim.setCanned(refreshPath, 500, R"({"token":"tok-from-a-500"})");
    sim.setCanned(QStringLiteral("/api/user/GetGroupList"), 500,
                  R"({"message":"","data":[{"ID":7,"GroupName":"坏"}]})");
    QFile::remove(cloudSettingsFileName);
    Login login(nullptr);
    QVERIFY(!login.isTokenValid());
    QCOMPARE(sessionToken.get(), fixtureToken);
    login.refreshGroupList();
    QVERIFY(!QFile::exists(cloudSettingsFileName));
}

// isTokenValid waits about 2 s for the delayed reply. The zero timer fires on each pass of the
// event loop, so a count above 100 shows that the loop ran during the call; a blocking wait would
// leave it at 0.
void TestLogin::refreshLetsTheWindowWork()
{
    // A slow token service: the refresh waits, the GUI thread does not.
    sim.setDelay(refreshPath, 2000);
    Login login(nullptr);
    int fired = 0;
    QTimer zero;
    connect(&zero, &QTimer::timeout, [&fired] { ++fired; });
    zero.start(0);
    QVERIFY(login.isTokenValid());
    QVERIFY2(fired > 100, qPrintable(QString::number(fired)));
}

// The refresh replaces the fixture token before the service sends it back in an error text. It
// must still come out as *** although it is no longer the session's token.
void TestLogin::echoedOldTokenIsMasked()
{
    setSessionToken(fixtureToken);
    Login login(nullptr);
    QVERIFY(login.isTokenValid());
    QVERIFY(sessionToken.get() != fixtureToken);
    sim.setCanned(QStringLiteral("/api/user/GetInfo"), 200,
                  QByteArray(R"({"message":"token )") + fixtureToken.toUtf8() + R"( 已失效"})");
    // The file then holds only what the one call below logs.
    QFile::remove(logFileName);
    // Only refreshUserInfo runs under the file handler. No check stands between the two switches,
    // so a failing test can't leave the wrong handler installed.
    qInstallMessageHandler(logMessageHandler);
    login.refreshUserInfo();
    qInstallMessageHandler(captureMessages);
    QFile log(logFileName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("refreshUserInfo Error: token *** 已失效")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("tok-")));
}

// The lambda tells the two roles of this executable apart. Three arguments with the flag, such as
// "--refresh-child 20", run the child with a 20 ms interval and yield its exit code; nullopt means
// a normal test run. refreshChild uses widgets and exec(), so it needs the application object to
// exist by then.
int main(int argc, char** argv)
{
    return runWebEngineTest<TestLogin>(argc, argv, [](int n, char** args) -> std::optional<int> {
        if (n == 3 && qstrcmp(args[1], "--refresh-child") == 0)
            return refreshChild(QByteArray(args[2]).toInt());
        return std::nullopt;
    });
}

#include "tst_login.moc"
