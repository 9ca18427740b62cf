// The embedded resource bundle: every file the client opens by its resource
// path is there, the pictures load, and the style sheets parse and point at
// pictures that exist. This program never calls Q_INIT_RESOURCE: the bundle
// must register itself.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QTest>

namespace {

// Global because a Qt message handler is a plain function and cannot carry a list with it.
// styleSheet empties it before each use.
QStringList g_styleWarnings;

// Keeps warnings that mention a stylesheet in any letter case. Other messages that arrive while it
// is installed are dropped, not passed on, so it should stay installed briefly.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg && msg.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        g_styleWarnings << msg;
}

// The conversion comes first because the cast below needs 32-bit pixels with an alpha byte. A
// picture without transparency gets alpha 255 and counts as visible at its first pixel; a null
// image has no rows and gives false.
bool hasVisiblePixel(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) > 0)
                return true;
    }
    return false;
}

// A file that cannot be opened and an empty one both give an empty array, so callers that need
// content test for emptiness.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// Looks at the bundle from two sides: the data tables name paths that must exist, and
// everyBundledFileIsUsable walks what is really there. The slots do not depend on each other's
// order; the one thing they could share, g_styleWarnings, is used by styleSheet alone.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void imageLoads_data();
    void imageLoads();
    void titleBarIconsShareOneSize();
    void titleFramesDiffer_data();
    void titleFramesDiffer();
    void styleSheet_data();
    void styleSheet();
    void storage_data();
    void storage();
    void everyBundledFileIsUsable();
};

void TestResources::imageLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size"); // invalid: any size

    // A default QSize is -1 by -1, which isValid rejects, so imageLoads skips the size check.
    // QSize(0, 0) would not do, since it counts as valid and would be compared.
    const QSize any;
    // Paths below ":/resource/", which also serve as the names of the data rows.
    const char* anySize[] = {
        "APK.png",
        "checked_icon.png",
        "close.png",
        "control.png",
        "corver.png",
        "disconnect.png",
        "folder_icon.png",
        "head.png",
        "info.png",
        "max.png",
        "maxTomin.png",
        "min.png",
        "ico/logo.png",
        "btn/btn_add.png",
        "btn/btn_apk.png",
        "btn/btn_app.png",
        "btn/btn_clockwise.png",
        "btn/btn_file.png",
        "btn/btn_fix.png",
        "btn/btn_gps.png",
        "btn/btn_home.png",
        "btn/btn_jpg.png",
        "btn/btn_key.png",
        "btn/btn_last.png",
        "btn/btn_more.png",
        "btn/btn_newphone.png",
        "btn/btn_next.png",
        "btn/btn_paste.png",
        "btn/btn_reboot.png",
        "btn/btn_return.png",
        "btn/btn_search.png",
        "btn/btn_send.png",
        "btn/btn_shake.png",
        "btn/btn_shortmsg.png",
        "btn/btn_task.png",
        "btn/btn_trans_toh.png",
        "btn/btn_trans_tov.png",
        "btn/btn_upload.png",
        "btn/btn_vol1.png",
        "btn/btn_vol2.png",
        "btn/btn_wifi.png",
        "clips/clear.png",
        "clips/direct_paste.png",
        "clips/help.png",
        "clips/ico_del.png",
        "clips/indirect_paste.png",
        "clips/lock.png",
        "clips/unlock.png",
        "float/close.png",
        "float/control.png",
        "float/drag.png",
        "float/home.png",
        "float/install.png",
        "float/paste.png",
        "float/return.png",
        "float/task.png",
        "main/APP.png",
        "main/NewAddCloudPhone.png",
        "main/NewAddCloudPhoneClick.png",
        "main/NewAddCloudPhoneHover.png",
        "main/adb.png",
        "main/addCloudPhone.png",
        "main/addCloudPhoneClick.png",
        "main/addCloudPhoneHover.png",
        "main/aux_.png",
        "main/devDetect.png",
        "main/down.png",
        "main/globalSet.png",
        "main/input.png",
        "main/pan.png",
        "main/upload.png",
        "main/group/add.png",
        "main/group/del.png",
        "main/group/fix.png",
        "main/group/scan.png",
        "same/del.png",
        "same/error.png",
        "same/ok.png",
    };
    for (const char* p : anySize)
        QTest::newRow(p) << QStringLiteral(":/resource/") + QLatin1String(p) << any;

    // Sizes the widgets rely on.
    QTest::newRow("arrow-image.png") << ":/resource/arrow-image.png" << QSize(20, 20);
    QTest::newRow("question.png") << ":/resource/msg/MyMessageBox/question.png" << QSize(36, 36);
    QTest::newRow("warnning.png") << ":/resource/msg/MyMessageBox/warnning.png" << QSize(36, 36);
    // The prefix keeps these row names apart from the "max.png" and "min.png" rows above. The
    // width of 108 is four frames of 27 pixels, which titleFramesDiffer cuts up.
    for (const char* p : {"close1.png", "max.png", "min.png", "restore.png"})
        QTest::newRow(qPrintable(QStringLiteral("MyTitle/") + QLatin1String(p)))
            << QStringLiteral(":/resource/msg/MyTitle/") + QLatin1String(p) << QSize(108, 27);
}

void TestResources::imageLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    // Missing, unreadable and blank are checked in turn, so a failure tells which of them it was.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY2(hasVisiblePixel(image), "the picture is blank");
    if (size.isValid())
        QCOMPARE(image.size(), size);
}

void TestResources::titleBarIconsShareOneSize()
{
    // The maximise button swaps its picture with the restore picture inside
    // an area sized once from the first; the bar lays the three out by width.
    const QSize size = QImage(":/resource/max.png").size();
    // Pictures that fail to load have the size 0 by 0 and would match each other, so the first
    // must be real before the rest are compared with it.
    QVERIFY(!size.isEmpty());
    for (const char* p : {":/resource/min.png", ":/resource/maxTomin.png", ":/resource/close.png"})
        QCOMPARE(QImage(p).size(), size);
}

void TestResources::titleFramesDiffer_data()
{
    QTest::addColumn<QString>("path");
    for (const char* p : {"close1.png", "max.png", "min.png", "restore.png"})
        QTest::newRow(p) << QStringLiteral(":/resource/msg/MyTitle/") + QLatin1String(p);
}

void TestResources::titleFramesDiffer()
{
    // Normal, hover and pressed are cut from 27-pixel frames of one strip;
    // a strip whose frames look alike gives buttons without feedback.
    QFETCH(QString, path);
    const QImage strip = QImage(path).convertToFormat(QImage::Format_ARGB32);
    // Checked before cutting, because copy fills whatever lies outside the picture with
    // transparent pixels. A strip too narrow would then still give frames, and they could even
    // differ.
    QCOMPARE(strip.width(), 4 * 27);
    const QImage normal = strip.copy(0, 0, 27, strip.height());
    const QImage hover = strip.copy(27, 0, 27, strip.height());
    const QImage pressed = strip.copy(54, 0, 27, strip.height());
    // Rules out an empty first frame, which would differ from a drawn hover frame and so pass the
    // comparison below.
    QVERIFY(hasVisiblePixel(normal));
    QVERIFY(normal != hover);
    QVERIFY(hover != pressed);
}

void TestResources::styleSheet_data()
{
    QTest::addColumn<QString>("path");
    // Each name must occur in the sheet as "#name", and it also decides which kind of widget the
    // sheet is tried on.
    QTest::addColumn<QStringList>("objectNames");

    QTest::newRow("MyTitle") << ":/resource/msg/MyTitle.css"
                             << QStringList{"TitleContent", "ButtonMin", "ButtonRestore", "ButtonMax",
                                            "ButtonClose"};
    QTest::newRow("MyMessageBox") << ":/resource/msg/MyMessageBox/MyMessageBox.css"
                                  << QStringList{"MessageContent", "pButtonOk", "pButtonCancel",
                                                 "inputContent"};
}

void TestResources::styleSheet()
{
    QFETCH(QString, path);
    QFETCH(QStringList, objectNames);

    const QByteArray bytes = readAll(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));
    // Read as Latin-1 up to the first zero byte: keep it plain ASCII.
    for (char c : bytes)
        QVERIFY2(c > 0, "a byte outside plain ASCII");
    // The loop above has let through just the values 1 to 127, so each byte becomes one character
    // and nothing can be misread. A zero byte fails there as well, as it would end the text early
    // for a reader that stops at it.
    const QString css = QString::fromLatin1(bytes);
    for (const QString& name : objectNames)
        QVERIFY2(css.contains(QLatin1Char('#') + name), qPrintable(name));

    // Captures what stands between the brackets, up to the first closing one. Quotes would stay
    // part of the path and the picture would not load, so the sheets have to write bare paths, as
    // in url(:/resource/close.png).
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (auto it = url.globalMatch(css); it.hasNext();) {
        const QString target = it.next().captured(1).trimmed();
        QVERIFY2(!QImage(target).isNull(), qPrintable(target));
    }

    // Apply it to widgets with those names and let Qt parse it.
    QWidget window;
    for (const QString& name : objectNames) {
        // "inputContent" becomes a line edit, names beginning with "Button" or "pButton" become
        // push buttons, and the rest, such as "TitleContent", labels. The casts give the branches
        // one common type. The window owns the widgets and deletes them when the test ends.
        QWidget* w = name == QLatin1String("inputContent") ? static_cast<QWidget*>(new QLineEdit(&window))
                     : name.startsWith(QLatin1String("Button")) || name.startsWith(QLatin1String("pButton"))
                         ? static_cast<QWidget*>(new QPushButton(&window))
                         : static_cast<QWidget*>(new QLabel(&window));
        // Named before the sheet is set, so that its "#name" rules find a widget to apply to.
        w->setObjectName(name);
    }
    g_styleWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
    window.setStyleSheet(css);
    // Polishing normally waits until a widget is shown. Forcing it here and on each child applies
    // the rules while the collector is still installed, without opening a window.
    window.ensurePolished();
    for (QWidget* w : window.findChildren<QWidget*>())
        w->ensurePolished();
    // Put back before the check below, because a failing QVERIFY2 returns at once and would leave
    // the collector swallowing the messages of later tests.
    qInstallMessageHandler(previous);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));
}

void TestResources::storage_data()
{
    QTest::addColumn<QString>("path");
    // The enum travels as an int, a type that test columns handle without registration.
    QTest::addColumn<int>("algorithm");

    // The one entry expected to be compressed; the other three must be stored as they are.
    QTest::newRow("MyTitle.css") << ":/resource/msg/MyTitle.css" << int(QResource::ZlibCompression);
    QTest::newRow("MyMessageBox.css")
        << ":/resource/msg/MyMessageBox/MyMessageBox.css" << int(QResource::NoCompression);
    QTest::newRow("close.png") << ":/resource/close.png" << int(QResource::NoCompression);
    QTest::newRow("corver.png") << ":/resource/corver.png" << int(QResource::NoCompression);
}

void TestResources::storage()
{
    QFETCH(QString, path);
    QFETCH(int, algorithm);
    const QResource resource(path);
    // An invalid resource would have no meaningful algorithm or data to compare, so this comes
    // first.
    QVERIFY(resource.isValid());
    QCOMPARE(int(resource.compressionAlgorithm()), algorithm);
    // Compressed or not, readers get the plain bytes.
    QCOMPARE(resource.uncompressedData().size(), readAll(path).size());
}

void TestResources::everyBundledFileIsUsable()
{
    int files = 0;
    // next() both returns the path and moves on, so it is called once per round and its result
    // kept.
    for (QDirIterator it(":/resource", QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        ++files;
        // The order of the cases matters: a picture is tested as a picture wherever it lies, then
        // the gpsweb folder may hold nonempty .html and .js files, and anything left must be a
        // nonempty style sheet. A stray file of another kind therefore fails.
        if (path.endsWith(QLatin1String(".png")))
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        else if (path.startsWith(QLatin1String(":/resource/gpsweb/")))
            QVERIFY2((path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".js"))) &&
                         !readAll(path).isEmpty(),
                     qPrintable(path));
        else
            QVERIFY2(path.endsWith(QLatin1String(".css")) && !readAll(path).isEmpty(), qPrintable(path));
    }
    // 96 pictures and style sheets, and the GPS map page with its script.
    QCOMPARE(files, 98);
}

// Supplies the application object that the widgets and style sheets in styleSheet need.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
