// The faces and fixed boxes of the forms on Linux: the form font names
// resolve to installed faces of nearly the original widths, the fitting of a
// text too wide for its box keeps what tells items apart, and every fixed box
// holds its longest realistic text in the real font (tile labels at each
// zoom, the list's columns, the control window's tool buttons with and
// without the input strip, the count line). Saves the tiles at the smallest
// zoom and the control window with its input strip.
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyButton.h"
#include "control/window/Ui_ControlWindow.h"
#include "foundation/DesktopSetup.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/Options.h"
#include "foundation/widgets/TextFit.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowForm.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/list/PListItem.h"
#include "phoneview/tile/Phone.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// The original faces' advances in em, from their published metrics: the
// digit "0" and a CJK ideograph (none for a Latin-only face).
struct Original {
    // The name as a form asks for it, in UTF-8. It must go through QString::fromUtf8 because four
    // of the entries hold characters outside ASCII.
    const char* family;
    // Width of "0" divided by the font size, so it holds at any size: 1134/2048 is about 0.554 em,
    // which makes about 6.6 px at 12 px.
    double digitEm;
    // Zero marks a face without ideographs, and the ideograph comparison is then skipped.
    double cjkEm;
};

const Original originals[] = {
    {"微软雅黑", 1134.0 / 2048, 1.0},
    {"Microsoft Yahei", 1134.0 / 2048, 1.0},
    {"楷体", 0.5, 1.0},
    {"KaiTi", 0.5, 1.0},
    {"Arial", 1139.0 / 2048, 0.0},
    {"新宋体", 0.5, 1.0},
};

QString shotPath(const QString& name)
{
    // Saving an image does not create missing folders, so the folder is made first. Both paths are
    // relative to the current directory, which has to stay the same between this call and the
    // save.
    QDir().mkpath(QStringLiteral("screenshots"));
    return QDir::current().filePath(QStringLiteral("screenshots/") + name);
}

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fitting_data();
    void fitting();
    void facesHaveTheOriginalWidths();
    void fileDialogInChinese();
    void fixedBoxes_data();
    void fixedBoxes();
    void toolButtons_data();
    void toolButtons();
    void countLine();
    void tilesAtSmallestZoom();
};

void TestTextFit::initTestCase()
{
    // Qt Test calls this slot once before the others, so what it configures is in place when they
    // look up faces and read the dialog's texts.
    configureDesktop();
}

void TestTextFit::fitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fitted");
    const QString e(QChar(0x2026));
    // 12 px WenQuanYi Micro Hei: ideographs 12 px, digits 7 px, the ellipsis 12 px.
    QTest::newRow("fits") << "云手机01" << 60 << "云手机01";
    // The whole name needs about 50 px. One ideograph, the ellipsis and both digits take about 38
    // px and fit into 40, while a second ideograph would bring it back to about 50.
    QTest::newRow("name keeps its digits") << "云手机01" << 40 << "云" + e + "01";
    // The ellipsis and the digits together need about 26 px, more than the 20 given, so the
    // ellipsis goes too and the number alone is left.
    QTest::newRow("only the digits fit") << "云手机01" << 20 << "01";
    QTest::newRow("time keeps its unit") << "1094天" << 37 << "10" + e + "天";
    // Five ideographs need 60 px. Two and the ellipsis take 36 px, and a third would make 48 px,
    // over the 40 allowed.
    QTest::newRow("no digits: elided at the end") << "工作室分组" << 40 << "工作" + e;
    // An empty text has nothing to shorten, so even a box of width 0 must give it back empty,
    // without an ellipsis.
    QTest::newRow("empty") << "" << 0 << "";
}

void TestTextFit::fitting()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, fitted);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // The size is set in pixels, not points, so the widths in the data rows do not depend on the
    // screen's DPI.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    QCOMPARE(fitText(text, metrics, width), fitted);
    if (fitted != QLatin1String("01"))
        QVERIFY(metrics.horizontalAdvance(fitText(text, metrics, width)) <= width);
}

void TestTextFit::facesHaveTheOriginalWidths()
{
    QFontDatabase faces;
    for (const Original& o : originals) {
        const QString family = QString::fromUtf8(o.family);
        const QStringList chosen = fontSubstitutesFor(family);
        // Guards the calls to first() below, which need a non-empty list. A failed QVERIFY2
        // returns from the function at once.
        QVERIFY2(!chosen.isEmpty(), o.family);
        QVERIFY2(faces.families().contains(chosen.first()), qPrintable(chosen.first() + " is not installed"));
        QFont font(family);
        font.setPixelSize(12);
        // QFont::family() would only repeat the requested name. QFontInfo names the face that was
        // really matched, so this proves the substitution took effect.
        QCOMPARE(QFontInfo(font).family(), chosen.first());
        const QFontMetricsF metrics(font);
        const double digit = metrics.horizontalAdvance(QLatin1Char('0')) / 12;
        // The tolerance of 0.02 em is 0.24 px at 12 px. Over a four-digit number the difference
        // from the expected width therefore stays under one pixel.
        QVERIFY2(qAbs(digit - o.digitEm) < 0.02,
                 qPrintable(QStringLiteral("%1: %2 em").arg(family).arg(digit)));
        if (o.cjkEm > 0)
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("云")) / 12, o.cjkEm);
    }
    // Widgets that name no face draw in the original platform's UI face.
    QCOMPARE(QFontInfo(QApplication::font()).family(),
             fontSubstitutesFor(QStringLiteral("微软雅黑")).first());
    QCOMPARE(QApplication::font().pointSize(), 9);
}

void TestTextFit::fileDialogInChinese()
{
    // The dialog the transfer uses to choose files, as Qt draws it itself.
    QFileDialog dialog(nullptr, QStringLiteral("选择文件"), QDir::currentPath());
    // Only a dialog built from Qt's own widgets has the child buttons, labels and tree that the
    // searches below collect. A native dialog would leave them without the visible texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty())
            texts << b->text();
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    // The column titles belong to the tree's model and not to a label or button, so they are read
    // through headerData().
    auto* tree = dialog.findChild<QTreeView*>();
    QVERIFY(tree);
    for (int c = 0; c < tree->model()->columnCount(); ++c)
        texts << tree->model()->headerData(c, Qt::Horizontal).toString();
    for (const char* english : {"Open", "Cancel", "Name", "Size", "Type", "Date Modified",
                                "Look in:", "File name:", "Files of type:"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), english);
    // QStringList::contains() compares whole strings, so the expected texts carry everything the
    // widget holds, including the mnemonic "(&O)" and the full-width colons.
    for (const char* chinese :
         {"打开(&O)", "取消", "查找范围：", "文件类型：", "名称", "体积", "类型", "修改日期"})
        QVERIFY2(texts.contains(QString::fromUtf8(chinese)), chinese);
    dialog.grab().save(shotPath("file_dialog.png"));
}

void TestTextFit::fixedBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("box");

    const QStringList names{QStringLiteral("云手机01"), QStringLiteral("云手机128")};
    const QList<QPair<const char*, int>> zooms{{"small", 0}, {"middle", 59}, {"big", 140}, {"huge", 349}};
    for (const auto& zoom : zooms) {
        // The zoom has to be set before smallTileRect() is asked for the rectangle. The label
        // width taken from it is then cut down to whole pixels, so the box is never wider than the
        // real area.
        hs_min_cloud.set(zoom.second);
        const QRectF tile = smallTileRect();
        for (const QString& name : names)
            QTest::addRow("tile %s %s", zoom.first, qPrintable(name))
                << name << QApplication::font() << int(Phone::labelNameArea(tile).width());
    }
    // The zoom is a global setting. Without this it would stay at 349 for whatever runs later in
    // the process.
    hs_min_cloud.set(0);

    const QFont listFont = PListItem::textFont();
    for (const QString& name : names)
        QTest::addRow("list name %s", qPrintable(name)) << name << listFont << PListItem::nameColumnWidth;
    for (const char* group : {"工作室A", "----"})
        QTest::addRow("list group %s", group)
            << QString::fromUtf8(group) << listFont << PListItem::groupColumnWidth;
    const qint64 day = 86400;
    // One duration for each form of the text: days, hours, minutes and a moment already past. The
    // extra 5 seconds keep the first three just above their unit's boundary.
    for (qint64 left : QList<qint64>{1094 * day + 5, 23 * 3600 + 5, 59 * 60 + 5, -1})
        QTest::addRow("list time %s", qPrintable(PListItem::remainingText(left)))
            << PListItem::remainingText(left) << listFont << PListItem::timeColumnWidth;
}

void TestTextFit::fixedBoxes()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(int, box);
    // The text is laid out with fractional advances: those must fit.
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    QVERIFY2(width <= box, qPrintable(QStringLiteral("%1 px for %2 px").arg(width).arg(box)));
    // The check above uses fractional widths, while fitText() measures with QFontMetrics in whole
    // pixels. Getting the text back unchanged shows that this measure does not shorten it either.
    QCOMPARE(fitText(text, QFontMetrics(font), box), text);
}

void TestTextFit::toolButtons_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("without the input strip") << false;
    QTest::newRow("with the input strip") << true;
}

void TestTextFit::toolButtons()
{
    QFETCH(bool, input);
    hs_main_cloud.set(0);
    ControlWindowDialog window(nullptr, true);
    window.move(100, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A portrait phone at the default size: the shortest tool column. A first
    // frame of the other orientation makes the view store the size.
    auto* view = static_cast<ControlWindowQOpenGL*>(window.getControlRender());
    for (const QSize& frame : {QSize(1280, 720), QSize(720, 1280)}) {
        QImage picture(frame, QImage::Format_RGB888);
        picture.fill(QColor(30, 120, 200));
        view->renderImageSlot(picture, 0, 0);
    }
    QTest::qWait(400);
    if (input)
        window.setInputVisible(true);
    // Called after the strip's visibility is settled, so that the picture and the geometry checked
    // below belong to the state this data row asks for.
    window.refreshDefaultSize();
    QTest::qWait(300);
    window.grab().save(shotPath(input ? "control_input.png" : "control.png"));

    const QFontMetrics metrics(MyButton::titleFont());
    int checked = 0;
    for (MyButton* button : window.findChildren<MyButton*>()) {
        // Hidden buttons and buttons without a title draw no text, so they would only add
        // meaningless failures. They are not counted in `checked` either.
        if (!button->isVisibleTo(&window) || !button->isTitleVisible() || button->title().isEmpty())
            continue;
        const QString second = button->secondTitle();
        // title() holds both lines joined, with the second at its end. Cutting the second line's
        // length off the end leaves the first: a title of 4 characters with a second line of 2
        // gives 2 and 2.
        const QString first = button->title().left(button->title().size() - second.size());
        const QString where = button->objectName() + QLatin1Char(' ') + button->title();
        for (const QString& line : {first, second})
            QVERIFY2(metrics.horizontalAdvance(line) <= button->width(), qPrintable(where));
        // Every line drawn lies inside the button, and the button inside what its parent shows.
        const int lines = second.isEmpty() ? 1 : 2;
        // The text starts 20 px down under an icon and 3 px down without one, and a second line
        // adds 18 px. A two-line button with an icon therefore needs 38 px plus the font's height.
        const int top = button->isIconVisible() ? 20 : 3;
        QVERIFY2(top + 18 * (lines - 1) + metrics.height() <= button->height(),
                 qPrintable(QStringLiteral("%1: %2 px high").arg(where).arg(button->height())));
        // No other tool button lies over its lines.
        for (MyButton* other :
             button->parentWidget()->findChildren<MyButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Only direct children of the same parent are compared, because geometry() is relative
            // to the parent and rectangles from different parents could not be intersected.
            if (other != button && other->isVisibleTo(&window))
                QVERIFY2(!other->geometry().intersects(button->geometry()),
                         qPrintable(where + QStringLiteral(" under ") + other->objectName()));
        }
        ++checked;
    }
    // The loop skips buttons freely, so it would pass with nothing to check. This lower bound
    // makes sure that a real set of buttons was measured.
    QVERIFY(checked >= 15);
}

void TestTextFit::countLine()
{
    QMainWindow window;
    MainWindowForm form;
    form.setupUi(&window);
    form.retranslateUi(&window);
    form.label_sta->setText(MainWindow::devNumsText(128, 128, 128));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // sizeHint() is the width the label wants for its text and width() is what the form gave it.
    // The comparison comes after the window is exposed, when the layout has set the real width.
    QVERIFY2(form.label_sta->sizeHint().width() <= form.label_sta->width(),
             qPrintable(QStringLiteral("%1 px for %2 px")
                            .arg(form.label_sta->sizeHint().width())
                            .arg(form.label_sta->width())));
}

void TestTextFit::tilesAtSmallestZoom()
{
    hs_min_cloud.set(0);
    PhonePanel grid;
    grid.resize(560, 420);
    for (int i = 1; i <= 8; ++i) {
        // The first seven names are padded to two digits, so 3 gives "云手机03". The eighth has three
        // digits to cover the longer name as well.
        const QString name =
            i < 8 ? QStringLiteral("云手机%1").arg(i, 2, 10, QLatin1Char('0')) : QStringLiteral("云手机128");
        std::shared_ptr<Phone> tile =
            grid.addPhone(QStringLiteral("D%1").arg(i), i, name, QString(), smallTileRect());
        tile->setOnOff(true);
        // labelText() returning the name itself means that nothing was cut at this zoom.
        QCOMPARE(Phone::labelText(name, smallTileRect()), name);
    }
    grid.layoutPhones();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(200);
    QVERIFY(grid.grab().save(shotPath("tiles_smallest.png")));
}

int main(int argc, char** argv)
{
    // Called ahead of the QApplication constructor, because Qt takes over some graphics settings
    // only while the application object is being made.
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    TestTextFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textfit.moc"
