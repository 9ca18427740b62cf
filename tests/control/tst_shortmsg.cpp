// The quick-phrase panel against "./set_cloud.ini" in a scratch working
// folder: the file after each edit, the editor's modes, the confirmation
// boxes, the clipboard, two panels saving in turn, and a screenshot.
#include "control/panels/ShortMsg.h"
#include "foundation/widgets/MyMessageBox.h"

#include "tests/support/OwnDisplay.h"
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

QVariant iniValue(const QString& key)
{
    QSettings ini(QStringLiteral("./set_cloud.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("ShortMsg/") + key);
}

void writePhrases(const QStringList& phrases)
{
    QSettings ini(QStringLiteral("./set_cloud.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ShortMsg"));
    ini.setValue(QStringLiteral("count"), phrases.size());
    for (int i = 0; i < phrases.size(); ++i)
        ini.setValue(QString::number(i), phrases[i]);
}

QStringList tableTexts(const ShortMsg& panel, int column)
{
    QStringList texts;
    const QTableWidget* t = panel.form().tableWidget;
    for (int i = 0; i < t->rowCount(); ++i)
        texts << t->item(i, column)->text();
    return texts;
}

void add(ShortMsg& panel, const QString& text)
{
    panel.form().textEdit->setPlainText(text);
    QTest::mouseClick(panel.form().btn_create, Qt::LeftButton);
}

// Answers the next message box that shows: 0 confirms, 1 cancels.
void answerNextBox(int answer, QString* seenText = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seenText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MyMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            if (seenText)
                for (const QLabel* label : box->findChildren<QLabel*>())
                    *seenText += label->text() + QLatin1Char('\n');
            timer->stop();
            timer->deleteLater();
            if (answer == 0)
                box->onOkClicked();
            else
                box->onCancelClicked();
            return;
        }
    });
    timer->start();
}

} // namespace

class TestShortMsg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyWithoutFileAndAddWritesGroup();
    void deleteRenumbersAndKeepsStaleKey();
    void doubleClickEditsThatRow();
    void clearAsksAndResetsToCreateMode();
    void rightClickWithoutSelection();
    void clickCopiesAndEmits();
    void twoPanelsKeepEachOthersPhrases();
    void screenshot();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString oldCwd;
};

void TestShortMsg::init()
{
    oldCwd = QDir::currentPath();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestShortMsg::cleanup()
{
    QDir::setCurrent(oldCwd);
    dir.reset();
}

void TestShortMsg::emptyWithoutFileAndAddWritesGroup()
{
    ShortMsg panel;
    QCOMPARE(panel.form().tableWidget->rowCount(), 0);
    QCOMPARE(panel.width(), 220);
    QTest::mouseClick(panel.form().btn_add, Qt::LeftButton);
    QCOMPARE(panel.width(), 445);
    QCOMPARE(panel.form().btn_create->text(), QStringLiteral("创建话术"));
    add(panel, QStringLiteral(""));
    QVERIFY(!QFile::exists(QStringLiteral("set_cloud.ini")));
    add(panel, QStringLiteral("hello"));
    QCOMPARE(iniValue("count").toInt(), 1);
    QCOMPARE(iniValue("0").toString(), QStringLiteral("hello"));
    QCOMPARE(tableTexts(panel, 0), QStringList{"1"});
    QCOMPARE(panel.form().textEdit->toPlainText(), QString());
    // Another group of the same file is left alone.
    {
        QSettings ini(QStringLiteral("./set_cloud.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("lastPath"), QStringLiteral("/tmp"));
    }
    add(panel, QStringLiteral("world"));
    QCOMPARE(iniValue("count").toInt(), 2);
    QSettings ini(QStringLiteral("./set_cloud.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("lastPath")).toString(), QStringLiteral("/tmp"));
    QTest::mouseClick(panel.form().btn_cancle, Qt::LeftButton);
    QCOMPARE(panel.width(), 220);
}

void TestShortMsg::deleteRenumbersAndKeepsStaleKey()
{
    writePhrases({"a", "b", "c"});
    ShortMsg panel;
    QCOMPARE(tableTexts(panel, 1), (QStringList{"a", "b", "c"}));
    panel.form().tableWidget->selectRow(1);
    answerNextBox(1);
    panel.handleTableWidgetContextMenu(QPoint());
    QCOMPARE(tableTexts(panel, 1), (QStringList{"a", "b", "c"}));
    answerNextBox(0);
    panel.handleTableWidgetContextMenu(QPoint());
    QCOMPARE(tableTexts(panel, 1), (QStringList{"a", "c"}));
    QCOMPARE(tableTexts(panel, 0), (QStringList{"1", "2"}));
    QCOMPARE(iniValue("count").toInt(), 2);
    QCOMPARE(iniValue("1").toString(), QStringLiteral("c"));
    QCOMPARE(iniValue("2").toString(), QStringLiteral("c")); // stale, not read
    ShortMsg again;
    QCOMPARE(tableTexts(again, 1), (QStringList{"a", "c"}));
}

void TestShortMsg::doubleClickEditsThatRow()
{
    writePhrases({"first", "second"});
    ShortMsg panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTableWidget* t = panel.form().tableWidget;
    const QRect numberCell = t->visualItemRect(t->item(1, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, numberCell.center());
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, numberCell.center());
    QCOMPARE(panel.editRow(), 1);
    QCOMPARE(panel.form().textEdit->toPlainText(), QStringLiteral("second"));
    QCOMPARE(panel.form().btn_create->text(), QStringLiteral("确定修改"));
    QCOMPARE(panel.width(), 445);
    add(panel, QStringLiteral("changed"));
    add(panel, QStringLiteral("changed again"));
    QCOMPARE(tableTexts(panel, 1), (QStringList{"first", "changed again"}));
    QCOMPARE(iniValue("count").toInt(), 2);
    QCOMPARE(iniValue("1").toString(), QStringLiteral("changed again"));
}

void TestShortMsg::clearAsksAndResetsToCreateMode()
{
    writePhrases({"x", "y"});
    ShortMsg panel;
    QString title;
    answerNextBox(1, &title);
    QTest::mouseClick(panel.form().btn_clear, Qt::LeftButton);
    QVERIFY2(title.contains(QStringLiteral("清空")) && title.contains(QStringLiteral("是否要清空全部话术？")),
             qPrintable(title));
    QCOMPARE(iniValue("count").toInt(), 2);
    QCOMPARE(panel.form().tableWidget->rowCount(), 2);

    panel.handleTableWidgetDoubleClick(panel.form().tableWidget->item(1, 1));
    QCOMPARE(panel.editRow(), 1);
    answerNextBox(0);
    QTest::mouseClick(panel.form().btn_clear, Qt::LeftButton);
    QCOMPARE(panel.form().tableWidget->rowCount(), 0);
    QCOMPARE(iniValue("count").toInt(), 0);
    // The edited row is gone: a confirmation now creates a phrase.
    QCOMPARE(panel.editRow(), -1);
    QCOMPARE(panel.form().btn_create->text(), QStringLiteral("创建话术"));
    add(panel, QStringLiteral("new"));
    QCOMPARE(tableTexts(panel, 1), QStringList{"new"});
    QCOMPARE(iniValue("count").toInt(), 1);
    QCOMPARE(iniValue("0").toString(), QStringLiteral("new"));
}

void TestShortMsg::rightClickWithoutSelection()
{
    writePhrases({"p", "q"});
    ShortMsg panel;
    panel.handleTableWidgetDoubleClick(panel.form().tableWidget->item(0, 1));
    QCOMPARE(panel.editRow(), 0);
    QFile::remove(QStringLiteral("set_cloud.ini"));
    panel.form().tableWidget->clearSelection();
    panel.handleTableWidgetContextMenu(QPoint());
    QCOMPARE(panel.editRow(), -1);
    QCOMPARE(panel.form().btn_create->text(), QStringLiteral("创建话术"));
    // Saved again, unchanged (a missing file is no deletion by another panel).
    QCOMPARE(iniValue("count").toInt(), 2);
    QCOMPARE(iniValue("1").toString(), QStringLiteral("q"));
}

void TestShortMsg::clickCopiesAndEmits()
{
    writePhrases({"copy me", "other"});
    ShortMsg panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy changed(&panel, &ShortMsg::ShortMsgChanged);
    QTableWidget* t = panel.form().tableWidget;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                      t->visualItemRect(t->item(0, 0)).center());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("copy me"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy me"));
}

void TestShortMsg::twoPanelsKeepEachOthersPhrases()
{
    writePhrases({"shared"});
    ShortMsg one;
    ShortMsg two;
    add(one, QStringLiteral("from one"));
    add(two, QStringLiteral("from two"));
    QCOMPARE(iniValue("count").toInt(), 3);
    ShortMsg fresh;
    QCOMPARE(tableTexts(fresh, 1), (QStringList{"shared", "from two", "from one"}));
    // The second panel now lists the first one's phrase too.
    QCOMPARE(tableTexts(two, 1), (QStringList{"shared", "from two", "from one"}));

    // A deletion in one panel is not undone by the other's next save.
    one.form().tableWidget->selectRow(0);
    answerNextBox(0);
    one.handleTableWidgetContextMenu(QPoint());
    add(two, QStringLiteral("later"));
    ShortMsg last;
    QVERIFY(!tableTexts(last, 1).contains(QStringLiteral("shared")));
    QVERIFY(tableTexts(last, 1).contains(QStringLiteral("from one")));
    QVERIFY(tableTexts(last, 1).contains(QStringLiteral("later")));
}

void TestShortMsg::screenshot()
{
    writePhrases({"您好，请问有什么可以帮您？", "稍等，马上为您处理", "谢谢惠顾"});
    ShortMsg panel;
    panel.setH(360);
    panel.show();
    panel.handleTableWidgetDoubleClick(panel.form().tableWidget->item(1, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(100);
    QVERIFY(panel.grab().save(QDir(oldCwd).filePath("shortmsg.png")));
    // Every phrase shows whole in its column, which stays inside the table.
    QTableWidget* table = panel.form().tableWidget;
    QCOMPARE(table->rowCount(), 3);
    QVERIFY(table->columnViewportPosition(1) + table->columnWidth(1) <= table->viewport()->width());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString text = table->item(row, 1)->text();
        const int need = table->fontMetrics().horizontalAdvance(text);
        QVERIFY2(
            need < table->columnWidth(1),
            qPrintable(QStringLiteral("%1: %2 of %3 pixels").arg(text).arg(need).arg(table->columnWidth(1))));
    }
}

// On a display of its own: it reads the X11 clipboard, which other tests on a shared display change.
CLOUD_TEST_MAIN_OWN_DISPLAY(TestShortMsg)
#include "tst_shortmsg.moc"
