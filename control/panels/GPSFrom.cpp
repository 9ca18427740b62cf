/*
 * Lets the user pick a position on a web map and keeps a history of confirmed picks. The page's
 * picks reach gpsChanged as JSON, which stores the coordinates and address. openGPS runs the
 * dialog modally and, on a confirmed pick, adds a record to the table and to a text file shared by
 * all pickers. The constructor fills the table from that file, one comma-separated line per
 * record.
 */
#include "control/panels/GPSFrom.h"

#include "cloud/WebViewSetup.h"
#include "foundation/SettingsFileNames.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/DialogStyleSheet.h"
#include "foundation/widgets/TitleBar.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QString gpsRecordFile = QLatin1String(gpsHistoryFileName);
const QString pageUrl = QStringLiteral("qrc:/resource/gpsweb/gpsindex.html");
// Bounds what one record file can make a picker read.
constexpr qint64 maxRecordFileBytes = 4 * 1024 * 1024;

// The map service's address and key reach the page at document creation, so
// neither is stored in the bundle; the values are serialised as JSON, never
// spliced in as script text.
QWebEngineScript mapSettingsScript()
{
    QJsonObject settings;
    settings.insert(QStringLiteral("base"), mapServiceBaseUrl());
    settings.insert(QStringLiteral("key"), mapApiKey());
    QWebEngineScript script;
    script.setName(QStringLiteral("mapSettings"));
    // Runs before the page's own scripts, so they find window.mapSettings already set.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Page scripts share their global object only with this world; in an isolated one they would
    // not see the settings.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    // Yields an assignment such as window.mapSettings = {"base":"...","key":"..."};
    script.setSourceCode(QStringLiteral("window.mapSettings = %1;")
                             .arg(QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))));
    return script;
}

// The page's console messages go to Qt's log with the failing address as
// their source; the map key is part of the script's address.
class MapPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Both the message and its source can contain the script's address, so both are filtered
    // before the base class logs them.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        QWebEnginePage::javaScriptConsoleMessage(level, redacted(message), line, redacted(source));
    }

private:
    static QString redacted(QString text)
    {
        const QString key = mapApiKey();
        // Replacing an empty string would insert the asterisks between all characters of the text.
        if (!key.isEmpty()) {
            text.replace(key, QStringLiteral("***"));
            // Inside an address the key may appear percent-encoded, which the plain replacement
            // misses if encoding changes it.
            text.replace(QString::fromUtf8(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
        }
        return text;
    }
};

// Returns the non-empty lines in file order, oldest first. A file that is missing, can't be opened
// or is over the size limit gives an empty list.
QStringList readLines()
{
    QStringList lines;
    QFile file(gpsRecordFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    if (file.size() > maxRecordFileBytes) {
        qDebug() << "gpsPosition.txt too large, not read";
        return lines;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

GPSFrom::GPSFrom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GPSFrom"));
    resize(630, 456);
    // The form's sheet names the group editor's object, so this dialog gets no frame rule of its own.
    setStyleSheet(dialogstyle::variantB(QStringLiteral("QWidget#GroupEdit")));

    ui.frame_2 = new QFrame(this);
    ui.frame_2->setObjectName(QStringLiteral("frame_2"));
    ui.frame_2->setGeometry(0, 0, 630, 456);
    ui.frame_2->setFrameShape(QFrame::Box);
    ui.frame_2->setFrameShadow(QFrame::Plain);
    ui.frame_2->setLineWidth(1);

    ui.title = new TitleBar(ui.frame_2);
    ui.title->setObjectName(QStringLiteral("title"));
    ui.title->title = QStringLiteral("修改定位信息");
    ui.title->window = this;
    ui.title->closeOnly = true;
    ui.title->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, nullptr);
    ui.title->closeOnly = false;
    // The dialog is 630 wide, so the bar gets 628 and, moved to (1, 1), leaves the one-pixel frame
    // line visible on both sides.
    ui.title->resize(width() - 2, 39);
    ui.title->move(1, 1);

    ui.tabWidget = new QTabWidget(ui.frame_2);
    ui.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    ui.tabWidget->setGeometry(1, 40, 624, 411);
    ui.tab_3 = new QWidget();
    ui.tab_3->setObjectName(QStringLiteral("tab_3"));
    ui.tabWidget->addTab(ui.tab_3, QStringLiteral("操作"));
    ui.frame = new QFrame(ui.tab_3);
    ui.frame->setObjectName(QStringLiteral("frame"));
    ui.frame->setGeometry(0, 0, 615, 305);
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Raised);
    ui.label = new QLabel(ui.tab_3);
    ui.label->setObjectName(QStringLiteral("label"));
    ui.label->setGeometry(10, 312, 421, 21);
    // The address comes from outside (the map service): never rich text.
    ui.label->setTextFormat(Qt::PlainText);
    ui.pushButton_ok = new QPushButton(QStringLiteral("确认修改"), ui.tab_3);
    ui.pushButton_ok->setObjectName(QStringLiteral("pushButton_ok"));
    ui.pushButton_ok->setGeometry(190, 340, 75, 30);
    ui.pushButton_cancle = new QPushButton(QStringLiteral("取消"), ui.tab_3);
    ui.pushButton_cancle->setObjectName(QStringLiteral("pushButton_cancle"));
    ui.pushButton_cancle->setGeometry(330, 340, 75, 30);
    ui.tab_2 = new QWidget();
    ui.tab_2->setObjectName(QStringLiteral("tab_2"));
    ui.tabWidget->addTab(ui.tab_2, QStringLiteral("记录"));
    ui.tableWidget = new QTableWidget(0, 4, ui.tab_2);
    ui.tableWidget->setObjectName(QStringLiteral("tableWidget"));
    ui.tableWidget->setGeometry(10, 10, 595, 361);
    ui.tableWidget->setHorizontalHeaderLabels(
        {QStringLiteral("时间"), QStringLiteral("rir"), QStringLiteral("位置"), QStringLiteral("状态")});

    hide();
    setWindowTitle(QStringLiteral("修改定位信息"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    view = new QWebEngineView(this);
    // The page must be replaced before the steps below, since settings and scripts belong to the
    // page and would be lost with the old one.
    view->setPage(new MapPage(view));
    setUpWebView(view);
    view->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Must come before load, as the script is injected when the document is created.
    view->page()->scripts().insert(mapSettingsScript());
    view->load(QUrl(pageUrl));
    auto* layout = new QVBoxLayout(ui.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // Moves the view into the frame on the first tab, which it then fills.
    layout->addWidget(view);

    connect(ui.pushButton_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.pushButton_cancle, &QPushButton::clicked, this, &QDialog::reject);
    ui.tableWidget->setColumnWidth(0, 130);
    ui.tableWidget->setColumnWidth(1, 130);
    ui.tableWidget->setColumnWidth(2, 190);
    // Needs the table, so it runs once the form is built.
    readRecord();
}

// Takes one pick from the page; the latest one wins. Text that is not a JSON object gives an empty
// object, so it fails the number check and the former pick stays.
void GPSFrom::gpsChanged(QString message)
{
    const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
    const QJsonValue lngValue = o.value(QStringLiteral("lng"));
    const QJsonValue latValue = o.value(QStringLiteral("lat"));
    // Only a message with both numbers is a pick; anything else would move
    // the phone to (0, 0).
    if (!lngValue.isDouble() || !latValue.isDouble()) {
        qDebug() << "GPSFrom: ignored a message without numeric lng and lat";
        return;
    }
    lng = lngValue.toDouble();
    lat = latValue.toDouble();
    QString text;
    // The parts are joined without separators, from province down to street number; a missing part
    // adds nothing.
    for (const char* key : {"province", "city", "district", "street", "streetNumber"})
        text += o.value(QLatin1String(key)).toString();
    address_ = text;
    // Lets openGPS accept the dialog; without it a confirmation counts as a cancel.
    picked = true;
    ui.label->setText(address_);
}

// Blocks until the dialog closes; picks arrive meanwhile through the dialog's event loop. Returns
// Accepted only when the user confirmed and a position is known, and only then writes a record.
// The caller reads getLng and getLat afterwards.
int GPSFrom::openGPS(QString id)
{
    deviceId = id;
    const int result = exec();
    if (result != QDialog::Accepted)
        return result;
    if (!picked)
        return QDialog::Rejected;
    addRecord(id);
    return result;
}

// Holds a picked longitude once openGPS has returned Accepted.
double GPSFrom::getLng()
{
    return lng;
}

double GPSFrom::getLat()
{
    return lat;
}

void GPSFrom::addRecord(QString id)
{
    // A line break in the address would split the record in the file.
    QString place = address_;
    // The pair goes first, so a Windows line break becomes one space rather than two.
    place.replace(QLatin1String("\r\n"), QLatin1String(" "));
    place.replace(QLatin1Char('\n'), QLatin1Char(' '));
    place.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QStringList cells{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), id,
                            place, QStringLiteral("定位成功")};
    // Shown before the file is touched, so the new record appears in the table even when saving
    // fails.
    appendRow(cells);
    ui.tableWidget->scrollToBottom();

    // Another picker may have confirmed since this one read the file: its
    // lines are kept, the new one goes last.
    QStringList lines = readLines();
    lines << cells.join(QLatin1Char(','));
    // Writes to a temporary file that replaces the old one only on commit, so a failed write
    // leaves the former history intact.
    QSaveFile file(gpsRecordFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "open file failed";
        return;
    }
    // The oldest rows are at the top, so removing row 0 repeatedly keeps the newest.
    while (ui.tableWidget->rowCount() > maxRecords)
        ui.tableWidget->removeRow(0);
    // Keeps the tail: with a limit of 100 and 103 lines, mid(3) drops the three oldest.
    if (lines.size() > maxRecords)
        lines = lines.mid(lines.size() - maxRecords);
    QTextStream out(&file);
    for (const QString& line : lines)
        out << line << '\n';
    // The stream buffers its text; without the flush, commit could store an incomplete file.
    out.flush();
    if (!file.commit())
        qDebug() << "open file failed";
}

// Lines with fewer than four fields are left out of the table, but addRecord still carries them
// over when it rewrites the file.
void GPSFrom::readRecord()
{
    for (const QString& line : readLines()) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() >= 4)
            appendRow(parts.mid(0, 4));
    }
}

// Adds one row at the end, in the order time, phone id, place, state. Extra cells are ignored, and
// missing ones leave their column empty.
void GPSFrom::appendRow(const QStringList& cells)
{
    const int row = ui.tableWidget->rowCount();
    ui.tableWidget->insertRow(row);
    for (int c = 0; c < 4 && c < cells.size(); ++c)
        ui.tableWidget->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}
