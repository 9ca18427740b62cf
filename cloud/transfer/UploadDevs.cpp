#include "cloud/transfer/UploadDevs.h"

#include "cloud/transfer/PMiniItem.h"
#include "cloud/transfer/TransferTargets.h"
#include "cloud/transfer/UploadDevsForm.h"
#include "device/DevicePhone.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/MyProcessBar.h"
#include "foundation/widgets/TitleBar.h"

#include <QCloseEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

const char* const filledStyle =
    "QPushButton{background-color:#409EFF;font:bold 12px;border-style:outset;color:rgba(255,255,255,255);}"
    "QPushButton:hover{background-color:#52B1FF;}QPushButton:pressed{background-color:#3889DE;}";
const char* const outlinedStyle =
    "QPushButton{background-color:rgba(255,255,255,255);font:bold 12px;border: 1px solid "
    "#409EFF;color:#409EFF;}"
    "QPushButton:hover{background-color:#52B1FF;}QPushButton:pressed{background-color:#3889DE;}";

// Returns the image as a base64 data URI, so the rich text of a label can carry it inside an img
// tag. A resource that cannot be opened is logged and gives a null string, so the text still
// appears without its icon.
QString imageSource(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote().nospace() << "图标丢失 " << resource << '\n';
        return QString();
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64());
}

} // namespace

UploadDevs::UploadDevs(QWidget* parent) : QDialog(parent)
{
    ui = new UploadDevsForm;
    ui->setupUi(this);

    ui->title->window = this;
    ui->title->closeOnly = true;
    ui->title->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    ui->title->title = QStringLiteral("文件传输");
    ui->title->resize(width(), 40);
    ui->title->update();

    setWindowFlags(Qt::FramelessWindowHint);
    ui->graphicsView->setContentsMargins(20, 20, 0, 0);
    setWindowTitle(QStringLiteral("文件传输"));

    auto* scene = new QGraphicsScene(this);
    // A fixed rectangle keeps the origin in place whatever tiles are added. Its width of 740
    // leaves 5 pixels to the right of a full row, which ends at 735.
    scene->setSceneRect(0, 0, 740, 279);
    ui->graphicsView->setScene(scene);
    ui->graphicsView->setRenderHint(QPainter::Antialiasing);
    ui->graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ui->progressBar->hide();
    // At most 50 jobs run at once; further ones wait in the pool's queue.
    pool.setMaxThreadCount(50);
    ui->progressBar->setMaximum(100);
    // No placeholder text is ever shown: setBtnText fills the main button.
    ui->btn_continue->hide();
    setBtnText(WorkReady);

    hintLabel = new QLabel(
        QStringLiteral("超过500M或手机有老版本app时，可能会出现安装失败，请上传文件到手机后手动安装"), this);
    hintLabel->resize(10, 30);
    hintLabel->move(130, 5);
    hintLabel->setStyleSheet(QStringLiteral("color:#f6f6f6;background:transparent;font-size:10pt;"));

    setInfo();

    // Registered so that queued signals can carry these types between threads.
    qRegisterMetaType<WorkState>("WorkState");
    qRegisterMetaType<UpType>("UpType");
    connect(this, &UploadDevs::startworksignal, this, qOverload<bool>(&UploadDevs::startworkslot));
    connect(this, &UploadDevs::workStateChanged, this, &UploadDevs::setWorkState);
    connect(ui->pushButton, &QPushButton::clicked, this, &UploadDevs::on_pushButton_clicked);
    connect(ui->btn_continue, &QPushButton::clicked, this, &UploadDevs::on_btn_continue_clicked);
}

UploadDevs::~UploadDevs()
{
    // Every job stops at once: sleeps end, no new request, the upload aborts.
    stopping = true;
    {
        // stopping is set before the wake, so a job woken here finds it already true.
        QMutexLocker lock(&sleepMutex);
        sleepWake.wakeAll();
    }
    // Blocks until the last job has returned. Freeing the form, records or lists earlier would
    // pull them away from jobs still running.
    pool.waitForDone();
    delete ui;
    ui = nullptr;
    uploadKeys.clear();
    tiles.clear();
    devices.clear();
    fileList.clear();
    run.reset();
}

void UploadDevs::setPollLimits(int grace, int overall)
{
    graceMs = grace;
    overallMs = overall;
}

// Returns a copy taken under the lock, so the caller can walk it while jobs go on changing the
// records. Without a run the map is empty.
QMap<QString, DeviceUploadState> UploadDevs::recordsSnapshot()
{
    QMutexLocker lock(&recordsMutex);
    return run ? run->records : QMap<QString, DeviceUploadState>();
}

// Changes the state and the button together under one lock. It touches widgets, so it belongs on
// the GUI thread; workStateChanged is connected to it for reporting a state by signal.
void UploadDevs::setWorkState(WorkState state)
{
    QMutexLocker lock(&stateMutex);
    workState = state;
    setBtnText(state);
}

int UploadDevs::getWorkState()
{
    QMutexLocker lock(&stateMutex);
    return workState;
}

bool UploadDevs::isIdle()
{
    QMutexLocker lock(&stateMutex);
    return workState == WorkReady || workState == WorkFinishedWithFailures || workState == WorkFinished;
}

// Prepares the dialog for a new run. Outside the idle states it returns before touching anything,
// so the targets and files of a working run stay as they are.
void UploadDevs::setType(UpType type, QStringList files, QString id)
{
    if (!isIdle())
        return;
    // An unknown id prepares the dialog for no device rather than leaving the old targets.
    transferTargets(id, &devices);
    // Stable, so devices with the same order number keep the sequence in which the registry listed
    // them.
    std::stable_sort(
        devices.begin(), devices.end(),
        [](const QSharedPointer<Device::DevicePhone>& a, const QSharedPointer<Device::DevicePhone>& b) {
            return a->getOrder() < b->getOrder();
        });

    // Jobs of an older run stop at their next file and no longer report here.
    currentPass = ++passCounter;
    // From here recordsSnapshot returns an empty map, and progress reports find no run to update.
    run.reset();

    ui->progressBar->setValue(0);
    // Must precede the setBtnText call below, which chooses between the transfer and install
    // wording by upType.
    upType = type;
    fileList = files;
    setFileList(files);
    {
        QMutexLocker lock(&stateMutex);
        workState = WorkReady;
        setBtnText(WorkReady);
    }

    if (type == 0) {
        ui->title->title = QStringLiteral("文件传输");
        setLbTitle(QStringLiteral("将向"), devices.size(), QColor(50, 143, 243),
                   QStringLiteral("台设备传输%1个文件").arg(files.size()));
        hintLabel->hide();
    } else {
        ui->title->title = QStringLiteral("安装应用");
        setLbTitle(QStringLiteral("将向"), devices.size(), QColor(50, 143, 243),
                   QStringLiteral("台设备安装%1个apk").arg(files.size()));
    }
    ui->title->update();

    // The tiles leave the scene when freed, before the scene is cleared.
    tiles = QMap<QString, QSharedPointer<PMiniItem>>();
    QGraphicsScene* scene = ui->graphicsView->scene();
    // clear() deletes every item the scene still holds. A tile left in it would be freed twice,
    // here and by its shared pointer.
    scene->clear();
    qreal x = 5;
    qreal y = 5;
    for (const auto& device : devices) {
        // Padded to two digits: order 7 shows as "07", while 123 stays "123".
        const QString label = QStringLiteral("%1").arg(device->getOrder(), 2, 10, QLatin1Char('0'));
        QSharedPointer<PMiniItem> tile(new PMiniItem(device->getId(), label, 0, 0, QPointF(x, y)));
        tiles.insert(device->getId(), tile);
        scene->addItem(tile.data());
        x += 30 + 5;
        // Wraps when the next tile would pass x = 735. Tiles start at 5, 40, 75 and so on up to
        // 705, which makes 21 a row; the next start, 740, goes back to 5 on a row 65 pixels lower.
        if (x + 30 > 735) {
            x = 5;
            y += 60 + 5;
        }
    }
    scrollTilesToTop();
}

void UploadDevs::setType(UpType type, QStringList files)
{
    setType(type, files, QString());
}

// str1 and str2 are inserted as markup. Text from outside the program would have to be escaped
// first, as setFileList does with paths.
void UploadDevs::setLbTitle(QString str1, int num, QColor color, QString str2)
{
    ui->lb_title->setText(
        QStringLiteral("<center><b><font size='5'>") + str1 + QStringLiteral("</font><font color='") +
        color.name() + QStringLiteral("' size='6'><b>") + QString::number(num) +
        QStringLiteral("</b></font><font size='5'>") + str2 + QStringLiteral("</font></b></center>"));
}

void UploadDevs::setFileList(QStringList files)
{
    const QString image = imageSource(QStringLiteral(":/resource/folder_icon.png"));
    QString text = QStringLiteral("<table style='color: gray;'>");
    for (const QString& path : files)
        // Paths are shown as they are, never read as markup.
        text += QStringLiteral("<tr><td><img src='") + image +
                QStringLiteral("' width='15' height='15'></td><td>") + path.toHtmlEscaped() +
                QStringLiteral("</td></tr>");
    text += QStringLiteral("</table>");
    ui->lb_path->setText(text);
    // The tile view gives way to the list's lines (up to the label's 200 px).
    ui->lb_path->setMinimumHeight(qBound(30, ui->lb_path->sizeHint().height(), 200));
    // The height grows by one text line per file, up to 8. With 16 pixel lines, 3 files give 538
    // and 20 files give 618.
    resize(width(), 490 + ui->lb_path->fontMetrics().lineSpacing() * std::min<int>(files.size(), 8));
}

void UploadDevs::setInfo()
{
    const QString image = imageSource(QStringLiteral(":/resource/info.png"));
    // Rich text collapses newlines and runs of spaces, so the visible break comes from the br tag
    // and the indent from the non-breaking spaces.
    const QString note =
        QStringLiteral(
            "上传须知：请注意云盘空间和流量的额度，当超出限制时，大文件请通过云手机浏览器下载，或联系客服"
            "把您需使用的应用上传到应用市场，走内网下载") +
        QLatin1Char('\n') + QString(25, QLatin1Char(' ')) + QStringLiteral("速度极快。<br/>") +
        QStringLiteral("&nbsp;").repeated(14) + QLatin1Char('\n') + QString(26, QLatin1Char(' ')) +
        QStringLiteral(
            "Apk文件上传后会自动安装，文件上传时，不要关闭此窗如长时间未安装，请在文件管理【下载目录】"
            "或【Download文件夹】内手动安装") +
        QLatin1Char('\n') + QString(24, QLatin1Char(' '));
    ui->lb_Info->setText(QStringLiteral("<table style='color: #333333;'><tr><td><img src='") + image +
                         QStringLiteral("' width='15' height='15'></td><td>") + note +
                         QStringLiteral("</td></tr></table>"));
    resize(width(), 490 + ui->lb_Info->fontMetrics().lineSpacing());
}

// The main button's meaning follows the work state: start or restart everything, interrupt, or
// close the finished dialog. WorkInterrupting has no branch because setBtnText disables the button
// in that state.
void UploadDevs::on_pushButton_clicked()
{
    const int state = getWorkState();
    if (state == WorkReady || state == WorkInterrupted || state == WorkFinishedWithFailures) {
        // Set before startwork, so that any state the start itself leads to is not overwritten
        // afterwards.
        setWorkState(WorkWorking);
        startwork(false);
    } else if (state == WorkWorking) {
        // Only records the wish to stop. The run leaves this state in onUploadStateChanged, after
        // its last job has ended.
        setWorkState(WorkInterrupting);
    } else if (state == WorkFinished) {
        accept();
    }
}

void UploadDevs::on_btn_continue_clicked()
{
    {
        // The lock ends with this block: the slot behind startworksignal can run inside the emit,
        // and the else branch locks the same mutex again.
        QMutexLocker lock(&stateMutex);
        workState = WorkWorking;
        setBtnText(WorkWorking);
    }
    if (!devices.isEmpty()) {
        emit startworksignal(true);
    } else {
        // With no devices there is no job whose report could end the run, so the finished state is
        // set here.
        QMutexLocker lock(&stateMutex);
        workState = WorkFinished;
        setBtnText(WorkFinished);
    }
}

// Shows a state on the buttons and the bar without storing it. It takes no lock itself, which lets
// callers use it while they hold stateMutex. The action word is filled in by upType: for a file
// transfer WorkWorking reads "中断传输", for an install "中断安装".
void UploadDevs::setBtnText(WorkState state)
{
    const QString w = upType == 0 ? QStringLiteral("传输") : QStringLiteral("安装");
    QPushButton* main = ui->pushButton;
    switch (state) {
    case WorkReady:
        main->setText(QStringLiteral("开始%1").arg(w));
        main->setStyleSheet(QString::fromLatin1(filledStyle));
        main->setEnabled(true);
        ui->progressBar->hide();
        ui->btn_continue->hide();
        break;
    case WorkWorking:
        main->setText(QStringLiteral("中断%1").arg(w));
        main->setStyleSheet(QString::fromLatin1(outlinedStyle));
        main->setEnabled(true);
        ui->progressBar->show();
        ui->btn_continue->hide();
        break;
    // The progress bar and style stay as they were, since jobs may still be winding down;
    // disabling the button prevents a second interrupt.
    case WorkInterrupting:
        main->setText(QStringLiteral("正在中断%1...").arg(w));
        main->setEnabled(false);
        ui->btn_continue->hide();
        break;
    case WorkInterrupted:
    case WorkFinishedWithFailures:
        main->setText(state == WorkFinishedWithFailures && upType != 0 ? QStringLiteral("全部重装")
                                                                       : QStringLiteral("全部重传"));
        main->setEnabled(true);
        ui->progressBar->hide();
        ui->btn_continue->setText(QStringLiteral("继续%1").arg(w));
        ui->btn_continue->show();
        break;
    case WorkFinished:
        main->setText(QStringLiteral("完成%1").arg(w));
        main->setEnabled(true);
        main->setStyleSheet(QString::fromLatin1(filledStyle));
        ui->progressBar->hide();
        ui->btn_continue->hide();
        break;
    }
}

// The mean percentage over all files of one device, from 0 to 100. With four files, two done and
// the third at 50, it is (100 + 100 + 50) / 4 = 62.5. A file marked done counts as 100 even while
// curFile still points at it. The caller holds recordsMutex when the record belongs to a run.
double UploadDevs::deviceShare(const DeviceUploadState& record)
{
    if (record.fileDone.empty())
        return 0;
    double sum = 0;
    for (size_t f = 0; f < record.fileDone.size(); ++f) {
        if (record.fileDone[f])
            sum += 100;
        else if (static_cast<int>(f) == record.curFile)
            sum += record.curPercent;
    }
    return sum / record.fileDone.size();
}

void UploadDevs::onUploadProgress(QString dev, qlonglong bytesSent, qlonglong bytesTotal)
{
    applyProgress(dev, -1, bytesSent, bytesTotal);
}

void UploadDevs::applyProgress(const QString& dev, int file, qlonglong bytesSent, qlonglong bytesTotal)
{
    // A total of 0 or less gives no percentage.
    if (bytesTotal <= 0)
        return;
    static QHash<QString, QElapsedTimer> progressTimers;
    auto clock = progressTimers.find(dev);
    if (clock == progressTimers.end()) {
        clock = progressTimers.insert(dev, QElapsedTimer());
        clock->start();
    }
    const double percent = static_cast<double>(bytesSent) * 100 / bytesTotal;

    double share = 0;
    double overall = 0;
    {
        QMutexLocker lock(&recordsMutex);
        if (!run)
            return;
        auto record = run->records.find(dev);
        if (record == run->records.end() || record->fileDone.empty())
            return;
        // A report queued while its job moved on is not the next file's share;
        // its own file, done by now, counts whole. It still draws.
        const bool stale =
            file >= 0 && (file != record->curFile || static_cast<size_t>(file) >= record->fileDone.size() ||
                          record->fileDone[file]);
        if (!stale)
            record->curPercent = percent;
        share = deviceShare(*record);
        if (clock->elapsed() < 200)
            return;
        for (const DeviceUploadState& r : run->records)
            overall += deviceShare(r);
        overall /= run->records.size();
    }
    if (auto tile = tiles.value(dev))
        tile->setProgress(static_cast<int>(share));
    qDebug().noquote() << "Device:" << dev << "Total progress:" << share;
    clock->restart();
    ui->progressBar->setValue(static_cast<int>(overall));
}

void UploadDevs::onUploadStateChanged(QString dev, int state)
{
    if (auto tile = tiles.value(dev))
        tile->setState(state);

    bool allEnded = false;
    bool anyFailed = false;
    {
        QMutexLocker lock(&recordsMutex);
        if (!run || run->jobsLeft.value(run->pass) > 0)
            return; // the state follows only once every job of the run has ended
        if (run->settledPass == run->pass)
            return; // the pass has ended and set the state once; later reports only draw
        allEnded = true;
        for (const DeviceUploadState& r : run->records) {
            if (r.state != 2 && r.state != 3)
                allEnded = false;
            if (r.state == 3)
                anyFailed = true;
        }
        if (allEnded)
            run->settledPass = run->pass;
    }
    if (!allEnded)
        return;
    QMutexLocker lock(&stateMutex);
    WorkState next = WorkFinished;
    if (anyFailed)
        next = workState == WorkInterrupting ? WorkInterrupted : WorkFinishedWithFailures;
    workState = next;
    setBtnText(next);
}

void UploadDevs::onUploadProgress(QString dev, int file, qlonglong bytesSent, qlonglong bytesTotal, int pass)
{
    if (pass == currentPass)
        applyProgress(dev, file, bytesSent, bytesTotal);
}

// The same pass check for state reports, so an old job's end cannot settle the current run.
void UploadDevs::onUploadStateChanged(QString dev, int state, int pass)
{
    if (pass == currentPass)
        onUploadStateChanged(dev, state);
}

void UploadDevs::closeEvent(QCloseEvent* event)
{
    {
        // Leaves one of the idle states whatever the dialog was doing; otherwise setType would
        // turn away the next use of the dialog.
        QMutexLocker lock(&stateMutex);
        workState = WorkFinishedWithFailures;
        setBtnText(WorkFinishedWithFailures);
    }
    event->accept();
}

void UploadDevs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Also covers showing a dialog that was left minimized or behind other windows.
    showActiveWindow();
    // After the layout has sized the view.
    QTimer::singleShot(0, this, &UploadDevs::scrollTilesToTop);
}

void UploadDevs::scrollTilesToTop()
{
    // The scene is taller than the view: show its first row, not its middle.
    ui->graphicsView->horizontalScrollBar()->setValue(ui->graphicsView->horizontalScrollBar()->minimum());
    ui->graphicsView->verticalScrollBar()->setValue(ui->graphicsView->verticalScrollBar()->minimum());
}

void UploadDevs::showActiveWindow()
{
    // Raising and activating alone do not restore a minimized window.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void UploadDevs::showMsg(QString msg)
{
    MyMessageBox::showMessage(this, QStringLiteral("提示"), msg, 1, 0, true, 3000);
}
