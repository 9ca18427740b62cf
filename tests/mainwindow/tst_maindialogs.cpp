// The main window's small dialogs and the ADB command editor under the test
// display: renumbering, resolution, group name and hot-key with its key
// capture, number and name, the page dialog's modal rule, the placement at
// the cursor near the screen's corner, and the tutorial link reaching the
// address opener with the deployment's address as its one argument.
// Each dialog leaves a screenshot in the working folder.
#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/FixDpi.h"
#include "mainwindow/dialogs/FixSn.h"
#include "mainwindow/dialogs/GroupEdit.h"
#include "mainwindow/dialogs/OnlinContact.h"
#include "mainwindow/dialogs/OrderEdit.h"
#include "mainwindow/dialogs/ShellCmdEdit.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

void shoot(QWidget* w, const QString& name)
{
    QTest::qWait(150);
    QVERIFY(w->grab().save(name + QStringLiteral(".png")));
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestMainDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fixSnFollowsTheStart();
    void fixDpiResults();
    void groupKeyCapture_data();
    void groupKeyCapture();
    void groupEditStoresOnOk();
    void orderEditCancelledIsEmpty();
    void placedAboveLeftNearTheCorner();
    void pageDialogModalOnlyForNewMachine();
    void shellCmdEditFields();
    void shellCmdEditOpensTheTutorial();

private:
    QTemporaryDir stubDir;
};

void TestMainDialogs::initTestCase()
{
    QVERIFY(stubDir.isValid());
    // The web views of the page dialog keep their profile here.
    qputenv("XDG_DATA_HOME", QDir(stubDir.path()).filePath(QStringLiteral("data")).toUtf8());
}

void TestMainDialogs::fixSnFollowsTheStart()
{
    FixSn dialog;
    QCOMPARE(dialog.getSn(), 0 + dialog.lineEdit_start->text().toInt());
    dialog.setSn(5, 3);
    QCOMPARE(dialog.lineEdit_start->text(), QStringLiteral("5"));
    QCOMPARE(dialog.lineEdit_end->text(), QStringLiteral("7"));
    QCOMPARE(dialog.title->title, QStringLiteral("批量修改序号-当前选中设备数量3"));
    QVERIFY(dialog.lineEdit_end->isReadOnly());
    QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.lineEdit_start->clear();
    QTest::keyClicks(dialog.lineEdit_start, QStringLiteral("10"));
    QCOMPARE(dialog.lineEdit_end->text(), QStringLiteral("12"));
    // Letters do not pass the validator.
    QTest::keyClicks(dialog.lineEdit_start, QStringLiteral("ab"));
    QCOMPARE(dialog.lineEdit_start->text(), QStringLiteral("10"));
    QCOMPARE(dialog.getSn(), 10);
    shoot(&dialog, QStringLiteral("fixsn"));
    dialog.lineEdit_start->clear();
    QCOMPARE(dialog.getSn(), 0);
    QCOMPARE(dialog.title->geometry(), QRect(1, 1, 426, 40));
}

void TestMainDialogs::fixDpiResults()
{
    FixDpi dialog;
    QVERIFY(!dialog.getReset() && !dialog.getSetDpi() && !dialog.getSetPx());
    QCOMPARE(dialog.getDpi(), 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    shoot(&dialog, QStringLiteral("fixdpi"));
    dialog.lineEdit_px1->setText(QStringLiteral("720"));
    dialog.lineEdit_dpi->setText(QString());
    dialog.btn_ok->click();
    QVERIFY(dialog.getSetPx());
    QVERIFY(!dialog.getSetDpi());
    QCOMPARE(dialog.getPx1(), 720);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.btn_reset->click();
    QVERIFY(dialog.getReset());
    QVERIFY(!dialog.getSetPx() && !dialog.getSetDpi());
    dialog.clear();
    QVERIFY(dialog.lineEdit_px1->text().isEmpty());
    QVERIFY(!dialog.getReset());
}

void TestMainDialogs::groupKeyCapture_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ctrl+g") << int(Qt::Key_G) << int(Qt::ControlModifier) << QStringLiteral("Ctrl+G");
    QTest::newRow("ctrl+shift+g") << int(Qt::Key_G) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << QStringLiteral("Ctrl+Shift+G");
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << QStringLiteral("Return");
    QTest::newRow("f5") << int(Qt::Key_F5) << 0 << QStringLiteral("F5");
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << QString();
    QTest::newRow("control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << QString();
    QTest::newRow("alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier) << QString();
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << QString();
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << QString();
}

void TestMainDialogs::groupKeyCapture()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    GroupEdit dialog;
    dialog.setName(QStringLiteral("分组1"));
    dialog.setKey(QStringLiteral("Alt+1"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.lineEdit_key->setFocus();
    QTRY_VERIFY(dialog.lineEdit_key->hasFocus());
    QTest::keyClick(dialog.lineEdit_key, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(dialog.lineEdit_key->text(), shown);
    QCOMPARE(dialog.key(), shown);
    // Return was taken by the field: the dialog is still open.
    QVERIFY(dialog.isVisible());
    if (QByteArray(QTest::currentDataTag()) == "ctrl+g")
        shoot(&dialog, QStringLiteral("groupedit"));
}

void TestMainDialogs::groupEditStoresOnOk()
{
    GroupEdit dialog;
    QCOMPARE(dialog.title->title, QStringLiteral("修改分组名称与快捷键"));
    dialog.setAddTitle();
    QCOMPARE(dialog.title->title, QStringLiteral("添加分组名称与快捷键"));
    dialog.disableName(true);
    QVERIFY(!dialog.lineEdit_name->isEnabled());
    dialog.disableName(false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.lineEdit_name->setFocus();
    QTest::keyClicks(dialog.lineEdit_name, QStringLiteral("abc"));
    QTest::keyClick(dialog.lineEdit_name, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.name(), QStringLiteral("abc"));
}

void TestMainDialogs::orderEditCancelledIsEmpty()
{
    OrderEdit dialog;
    dialog.setOrder(QStringLiteral("12"));
    dialog.setName(QStringLiteral("phone"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    shoot(&dialog, QStringLiteral("orderedit"));
    QCOMPARE(dialog.lineEdit_order->maxLength(), 47);
    dialog.btn_cancle->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.order().isEmpty());
    QVERIFY(dialog.name().isEmpty());
    dialog.show();
    dialog.lineEdit_order->setFocus();
    QTest::keyClick(dialog.lineEdit_order, Qt::Key_Return);
    QCOMPARE(dialog.order(), QStringLiteral("12"));
    QCOMPARE(dialog.name(), QStringLiteral("phone"));
}

void TestMainDialogs::placedAboveLeftNearTheCorner()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint corner(screen.width() - 20, screen.height() - 20);
    QCursor::setPos(corner);
    QTRY_COMPARE(QCursor::pos(), corner);
    GroupEdit group;
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QCOMPARE(group.pos(), corner - QPoint(group.width(), group.height()));
    group.hide();
    const QPoint middle(400, 300);
    QCursor::setPos(middle);
    QTRY_COMPARE(QCursor::pos(), middle);
    group.show();
    QCOMPARE(group.pos(), middle);
}

void TestMainDialogs::pageDialogModalOnlyForNewMachine()
{
    OnlinContact dialog;
    QVERIFY(!dialog.isVisible());
    QElapsedTimer timer;
    timer.start();
    dialog.openPhoneUrl(QStringLiteral("about:blank"), QStringLiteral("激活码"));
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("激活码"));
    QCOMPARE(dialog.title->title, QStringLiteral("激活码"));
    QVERIFY(!dialog.title->closeOnly);
    dialog.resize(378, 741);
    QTest::qWait(100);
    QCOMPARE(dialog.title->geometry(), QRect(1, 1, 376, 39));
    shoot(&dialog, QStringLiteral("onlincontact"));
    dialog.hide();

    bool wasModal = false;
    QTimer::singleShot(1000, &dialog, [&] {
        wasModal = dialog.isModal() && dialog.isVisible();
        dialog.reject();
    });
    timer.restart();
    dialog.openPhoneUrl(QStringLiteral("about:blank"), QStringLiteral("一键新机"));
    QVERIFY(timer.elapsed() >= 900);
    QVERIFY(wasModal);
}

void TestMainDialogs::shellCmdEditFields()
{
    ShellCmdEdit dialog;
    QCOMPARE(dialog.size(), QSize(347, 318));
    dialog.SetCmd(QStringLiteral("list"), QStringLiteral("ls -l /sdcard"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.lineEdit->text(), QStringLiteral("list"));
    QCOMPARE(dialog.textEdit->toPlainText(), QStringLiteral("ls -l /sdcard"));
    shoot(&dialog, QStringLiteral("shellcmdedit"));
    // Typing and closing without saving keeps what SetCmd gave.
    QTest::keyClicks(dialog.lineEdit, QStringLiteral("xyz"));
    dialog.reject();
    QString name, cmd;
    dialog.GetCmd(name, cmd);
    QCOMPARE(name, QStringLiteral("list"));
    QCOMPARE(cmd, QStringLiteral("ls -l /sdcard"));
    // A second show without SetCmd does not fill the fields again.
    dialog.show();
    QCOMPARE(dialog.lineEdit->text(), QStringLiteral("listxyz"));
    dialog.pushButton->click();
    dialog.GetCmd(name, cmd);
    QCOMPARE(name, QStringLiteral("listxyz"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    dialog.setType(0);
    dialog.show();
    QCOMPARE(dialog.title->title, QStringLiteral("添加"));
    QVERIFY(dialog.lineEdit->text().isEmpty());
    QVERIFY(dialog.textEdit->toPlainText().isEmpty());
    dialog.setType(1);
    QCOMPARE(dialog.title->title, QStringLiteral("编辑"));
}

void TestMainDialogs::shellCmdEditOpensTheTutorial()
{
    // A stand-in xdg-open first on PATH writes its arguments, one a line.
    const QString argsFile = QDir(stubDir.path()).filePath(QStringLiteral("args.txt"));
    const QString stub = QDir(stubDir.path()).filePath(QStringLiteral("xdg-open"));
    QFile script(stub);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + argsFile.toUtf8() +
                 ".tmp\"\nmv \"" + argsFile.toUtf8() + ".tmp\" \"" + argsFile.toUtf8() + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", stubDir.path().toUtf8() + ':' + qgetenv("PATH"));

    ShellCmdEdit dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.Btn_url, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), 5000);
    QCOMPARE(readFile(argsFile), adbTutorialUrl() + QLatin1Char('\n'));
}

QTEST_MAIN(TestMainDialogs)
#include "tst_maindialogs.moc"
