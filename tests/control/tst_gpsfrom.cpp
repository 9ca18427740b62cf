// The GPS picker end to end: the bundled map page in QtWebEngine draws
// simcloud's stand-in map, a click (synthetic input on the web view), a
// search or entered coordinates reach every open picker through the real
// notice listener on port 9800; confirmation, cancel, the record file and
// its limits, foreign origins, and the page reconnecting after a restart.
#include "cloud/WSNotice.h"
#include "control/panels/GPSFrom.h"
#include "simcloud/client/SimCloud.h"
#include "simcloud/client/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebSocket>

#include <memory>

namespace {

const QString tiananmen = QStringLiteral("北京市北京市东城区东长安街1号");

QStringList logLines;
QtMessageHandler previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    logLines << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

QVariant runJs(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    waitFor([&] { return done; }, 5000);
    return result;
}

QStringList fileLines()
{
    QFile file(QStringLiteral("gpsPosition.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}

void writeFile(const QStringList& lines)
{
    QFile file(QStringLiteral("gpsPosition.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    QTextStream out(&file);
    for (const QString& l : lines)
        out << l << '\n';
}

QStringList rowCells(const GPSFrom& picker, int row)
{
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
        const QTableWidgetItem* item = picker.form().tableWidget->item(row, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

// Runs openGPS and presses one of its buttons once the dialog shows; a given
// message is handed over just before, so a pick from another local client on
// the shared port cannot come in between.
int openAndPress(GPSFrom& picker, const QString& id, bool confirm, const QString& message = QString())
{
    QTimer::singleShot(300, &picker, [&picker, confirm, message] {
        if (!message.isEmpty())
            picker.gpsChanged(message);
        QTest::mouseClick(confirm ? picker.form().pushButton_ok : picker.form().pushButton_cancle,
                          Qt::LeftButton);
    });
    return picker.openGPS(id);
}

QString gpsText(double lng, double lat, const QString& street)
{
    return QStringLiteral(
               R"({"type":"1","lng":%1,"lat":%2,"province":"P","city":"C","district":"D","street":"%3","streetNumber":"N"})")
        .arg(lng)
        .arg(lat)
        .arg(street);
}

} // namespace

class TestGpsFrom : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void mapClickReachesEveryPicker();
    void searchAndCoordinates();
    void confirmAndCancel();
    void confirmWithoutPickRecordsNothing();
    void malformedMessageIsNoPick();
    void limitOfHundred();
    void readRecordCases();
    void openFileFailed();
    void twoPickersKeepEachOthersLines();
    void foreignOriginChangesNothing();
    void pageReconnectsAfterRestart();
    void mapScriptKey();
    void screenshot();

private:
    std::unique_ptr<GPSFrom> makePicker();
    bool waitForPage(GPSFrom& picker);
    void clickMap(GPSFrom& picker, double lng, double lat);

    SimCloud sim;
    std::unique_ptr<GPSFrom> first;
    std::unique_ptr<GPSFrom> second;
};

std::unique_ptr<GPSFrom> TestGpsFrom::makePicker()
{
    auto picker = std::make_unique<GPSFrom>();
    connect(WSNotice::instance(), &WSNotice::gpsChangedSig, picker.get(), &GPSFrom::gpsChanged);
    return picker;
}

bool TestGpsFrom::waitForPage(GPSFrom& picker)
{
    return waitFor(
        [&] {
            return runJs(picker.mapView(), QStringLiteral("!!document.querySelector('#map canvas')"))
                .toBool();
        },
        20000);
}

void TestGpsFrom::clickMap(GPSFrom& picker, double lng, double lat)
{
    const QVariantList r =
        runJs(
            picker.mapView(),
            QStringLiteral("(function(){var r=document.querySelector('#map canvas').getBoundingClientRect();"
                           "var a=SimMap.area;return [r.left+(%1-a.west)/(a.east-a.west)*r.width,"
                           "r.top+(a.north-%2)/(a.north-a.south)*r.height];})()")
                .arg(lng)
                .arg(lat))
            .toList();
    QCOMPARE(r.size(), 2);
    const QPoint at(qRound(r[0].toDouble()), qRound(r[1].toDouble()));
    QWidget* target = picker.mapView()->focusProxy();
    QVERIFY(target);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

void TestGpsFrom::initTestCase()
{
    previousHandler = qInstallMessageHandler(captureLog);
    QVERIFY(sim.start());
    WSNotice::instance()->start();
    QVERIFY2(WSNotice::instance()->isListening(), "port 9800 taken (another test?)");
    first = makePicker();
    second = makePicker();
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.get()));
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QVERIFY(waitForPage(*first));
    QVERIFY(waitForPage(*second));
    QVERIFY(waitFor([] { return WSNotice::instance()->clientCount() >= 2; }, 10000));
    first->hide();
    second->hide();
}

void TestGpsFrom::init()
{
    QFile::remove(QStringLiteral("gpsPosition.txt"));
    QDir(QStringLiteral("gpsPosition.txt")).removeRecursively();
}

void TestGpsFrom::cleanupTestCase()
{
    first.reset();
    second.reset();
    // The key reached the page only as a setting, never the log.
    for (const QString& line : logLines)
        QVERIFY2(!line.contains(QStringLiteral("map-demo-key")), qPrintable(line));
    qInstallMessageHandler(previousHandler);
}

void TestGpsFrom::mapClickReachesEveryPicker()
{
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.get()));
    clickMap(*first, 116.397, 39.908);
    QVERIFY(waitFor([&] { return first->address() == tiananmen; }));
    QVERIFY(waitFor([&] { return second->address() == tiananmen; }));
    QCOMPARE(first->form().label->text(), tiananmen);
    QCOMPARE(first->form().label->textFormat(), Qt::PlainText);
    QVERIFY(qAbs(first->getLng() - 116.397) < 0.002);
    QVERIFY(qAbs(first->getLat() - 39.908) < 0.002);
    QCOMPARE(second->getLng(), first->getLng());
    first->hide();
}

void TestGpsFrom::searchAndCoordinates()
{
    runJs(first->mapView(), QStringLiteral("document.getElementById('searchText').value='国家图书馆';"
                                           "document.getElementById('searchButton').click();"));
    QVERIFY(
        waitFor([&] { return second->address() == QStringLiteral("北京市北京市海淀区中关村南大街33号"); }));
    QCOMPARE(second->getLng(), 116.325);
    runJs(second->mapView(), QStringLiteral("document.getElementById('lngText').value='116.478';"
                                            "document.getElementById('latText').value='39.944';"
                                            "document.getElementById('coordButton').click();"));
    QVERIFY(waitFor([&] { return first->address() == QStringLiteral("北京市北京市朝阳区朝阳公园南路1号"); }));
    QCOMPARE(first->getLng(), 116.478);
    QCOMPARE(first->getLat(), 39.944);
}

void TestGpsFrom::confirmAndCancel()
{
    first->gpsChanged(gpsText(116.404, 39.915, QStringLiteral("A")));
    QCOMPARE(first->address(), QStringLiteral("PCDAN"));
    const int rows = first->form().tableWidget->rowCount();
    QCOMPARE(openAndPress(*first, QStringLiteral("CP1001"), false), 0);
    QCOMPARE(first->form().tableWidget->rowCount(), rows);
    QVERIFY(!QFile::exists(QStringLiteral("gpsPosition.txt")));

    QCOMPARE(
        openAndPress(*first, QStringLiteral("CP1001"), true, gpsText(116.404, 39.915, QStringLiteral("A"))),
        1);
    QCOMPARE(float(first->getLng()), 116.404f);
    QCOMPARE(float(first->getLat()), 39.915f);
    QCOMPARE(first->form().tableWidget->rowCount(), rows + 1);
    const QStringList cells = rowCells(*first, rows);
    QCOMPARE(cells.mid(1), (QStringList{"CP1001", "PCDAN", "定位成功"}));
    QVERIFY(QDateTime::fromString(cells[0], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    QCOMPARE(fileLines(), QStringList{cells.join(',')});

    // A line break in the address becomes a blank, so the line stays one record.
    QCOMPARE(openAndPress(*first, QStringLiteral("CP1002"), true, gpsText(1, 2, QStringLiteral("x\\ny"))), 1);
    QCOMPARE(fileLines().size(), 2);
    QVERIFY(fileLines()[1].endsWith(QStringLiteral(",CP1002,PCDx yN,定位成功")));
}

void TestGpsFrom::confirmWithoutPickRecordsNothing()
{
    GPSFrom fresh;
    QCOMPARE(openAndPress(fresh, QStringLiteral("CP1001"), true), 0);
    QCOMPARE(fresh.form().tableWidget->rowCount(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("gpsPosition.txt")));
    QCOMPARE(fresh.getLng(), 0.0);
}

void TestGpsFrom::malformedMessageIsNoPick()
{
    GPSFrom picker;
    picker.gpsChanged(gpsText(10, 20, QStringLiteral("S")));
    for (const QString& bad : {QStringLiteral("not json"), QStringLiteral(R"({"lng":"116","lat":39})"),
                               QStringLiteral(R"({"lat":39,"province":"X"})"), QStringLiteral("[1,2]")}) {
        picker.gpsChanged(bad);
        QCOMPARE(picker.getLng(), 10.0);
        QCOMPARE(picker.getLat(), 20.0);
        QCOMPARE(picker.address(), QStringLiteral("PCDSN"));
    }
}

void TestGpsFrom::limitOfHundred()
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("2026-01-01 00:00:%1,CP%2,addr%2,定位成功")
                     .arg(i % 60, 2, 10, QChar('0'))
                     .arg(i);
    writeFile(lines);
    GPSFrom picker;
    QCOMPARE(picker.form().tableWidget->rowCount(), 100);
    picker.gpsChanged(gpsText(1, 1, QStringLiteral("new")));
    QCOMPARE(openAndPress(picker, QStringLiteral("CP9"), true), 1);
    QCOMPARE(picker.form().tableWidget->rowCount(), 100);
    QCOMPARE(rowCells(picker, 0)[1], QStringLiteral("CP1"));
    QCOMPARE(rowCells(picker, 99)[1], QStringLiteral("CP9"));
    const QStringList after = fileLines();
    QCOMPARE(after.size(), 100);
    QCOMPARE(after.first(), lines[1]);
    QVERIFY(after.last().contains(QStringLiteral(",CP9,PCDnewN,")));
}

void TestGpsFrom::readRecordCases()
{
    writeFile({QStringLiteral("2026-01-01 10:00:00,CP1,Beijing, Dongcheng,定位成功"),
               QStringLiteral("2026-01-01 10:00:01,CP2,,定位成功"), QStringLiteral("too,short,line"),
               QStringLiteral("2026-01-01 10:00:02,CP3,plain,定位成功")});
    GPSFrom picker;
    QCOMPARE(picker.form().tableWidget->rowCount(), 3);
    QCOMPARE(rowCells(picker, 0), (QStringList{"2026-01-01 10:00:00", "CP1", "Beijing", " Dongcheng"}));
    QCOMPARE(rowCells(picker, 1), (QStringList{"2026-01-01 10:00:01", "CP2", "", "定位成功"}));
    QCOMPARE(rowCells(picker, 2)[2], QStringLiteral("plain"));
    GPSFrom none; // no file: nothing
    QFile::remove(QStringLiteral("gpsPosition.txt"));
    GPSFrom empty;
    QCOMPARE(empty.form().tableWidget->rowCount(), 0);
}

void TestGpsFrom::openFileFailed()
{
    QVERIFY(QDir().mkdir(QStringLiteral("gpsPosition.txt")));
    GPSFrom picker;
    picker.gpsChanged(gpsText(3, 4, QStringLiteral("s")));
    logLines.clear();
    QCOMPARE(openAndPress(picker, QStringLiteral("CP1"), true), 1);
    QVERIFY(logLines.contains(QStringLiteral("open file failed")));
    QCOMPARE(picker.form().tableWidget->rowCount(), 1);
}

void TestGpsFrom::twoPickersKeepEachOthersLines()
{
    GPSFrom one;
    GPSFrom two;
    one.gpsChanged(gpsText(1, 1, QStringLiteral("one")));
    two.gpsChanged(gpsText(2, 2, QStringLiteral("two")));
    QCOMPARE(openAndPress(one, QStringLiteral("CP1"), true), 1);
    QCOMPARE(openAndPress(two, QStringLiteral("CP2"), true), 1);
    const QStringList lines = fileLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QStringLiteral(",CP1,PCDoneN,")));
    QVERIFY(lines[1].contains(QStringLiteral(",CP2,PCDtwoN,")));
    // Each keeps its own table.
    QCOMPARE(one.form().tableWidget->rowCount(), 1);
    QCOMPARE(two.form().tableWidget->rowCount(), 1);
}

void TestGpsFrom::foreignOriginChangesNothing()
{
    const double firstBefore = first->getLng();
    const double secondBefore = second->getLng();
    QWebSocket foreign(QStringLiteral("http://evil.example"));
    foreign.open(QUrl(QStringLiteral("ws://127.0.0.1:9800")));
    waitFor([&] { return foreign.state() == QAbstractSocket::ConnectedState; }, 3000);
    if (foreign.state() == QAbstractSocket::ConnectedState)
        foreign.sendTextMessage(
            QStringLiteral("\"{\\\"type\\\":\\\"1\\\",\\\"lng\\\":1.5,\\\"lat\\\":2.5}\""));
    QTest::qWait(500);
    QCOMPARE(first->getLng(), firstBefore);
    QCOMPARE(second->getLng(), secondBefore);

    // The same text from a local program (no Origin) is a pick.
    QWebSocket local;
    local.open(QUrl(QStringLiteral("ws://127.0.0.1:9800")));
    QVERIFY(waitFor([&] { return local.state() == QAbstractSocket::ConnectedState; }, 3000));
    local.sendTextMessage(QStringLiteral("\"{\\\"type\\\":\\\"1\\\",\\\"lng\\\":1.5,\\\"lat\\\":2.5}\""));
    QVERIFY(waitFor([&] { return first->getLng() == 1.5 && second->getLat() == 2.5; }));
    local.close();
}

void TestGpsFrom::pageReconnectsAfterRestart()
{
    QVERIFY(waitFor([] { return WSNotice::instance()->clientCount() >= 2; }));
    WSNotice::instance()->stop();
    QVERIFY(waitFor([] { return WSNotice::instance()->clientCount() == 0; }));
    QTest::qWait(1500);
    WSNotice::instance()->start();
    QVERIFY(WSNotice::instance()->isListening());
    QVERIFY(waitFor([] { return WSNotice::instance()->clientCount() >= 2; }, 10000));
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    clickMap(*second, 116.378, 39.865);
    QVERIFY(waitFor([&] { return first->address() == QStringLiteral("北京市北京市丰台区永外大街12号"); }));
    second->hide();
}

void TestGpsFrom::mapScriptKey()
{
    QNetworkAccessManager net;
    auto status = [&](const QString& key) {
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(sim.baseUrl() + "/mapapi/map.js?key=" + key)));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return code;
    };
    QCOMPARE(status(QStringLiteral("map-demo-key")), 200);
    QCOMPARE(status(QStringLiteral("wrong")), 403);
    QCOMPARE(status(QString()), 403);
    // The key lives in the deployment settings, not in the bundled page.
    for (const char* name : {":/resource/gpsweb/gpsindex.html", ":/resource/gpsweb/gpsindex.js"}) {
        QFile f{QString::fromLatin1(name)};
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("map-demo-key"));
    }
}

void TestGpsFrom::screenshot()
{
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.get()));
    clickMap(*first, 116.397, 39.908);
    QVERIFY(waitFor([&] { return first->address() == tiananmen; }));
    QTest::qWait(500);
    QVERIFY(first->grab().save(QDir::current().filePath("gpsfrom.png")));
    first->hide();
}

QTEST_MAIN(TestGpsFrom)
#include "tst_gpsfrom.moc"
