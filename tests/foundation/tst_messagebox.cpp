// The message box: every icon and button type with the result codes of a
// modal box (buttons, the title bar's close button, the time-out), a box that
// is not modal, the input form, the height that follows the text, the
// centred announcement's size, and its painting. Modal boxes are driven from
// timers that run inside the box's own loop.
#include "foundation/widgets/MyMessageBox.h"
#include "foundation/widgets/MyTitleBar.h"
#include "simcloud/client/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

MyMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MyMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

template <typename T> T* part(QWidget* box, const char* name)
{
    return box->findChild<T*>(QLatin1String(name));
}

// Runs `step` on the first shown box once it is up, from inside its loop.
void whenShown(std::function<void(MyMessageBox*)> step)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        if (MyMessageBox* box = shownBox()) {
            poll->stop();
            poll->deleteLater();
            step(box);
        }
    });
    poll->start();
}

void clickClose(MyMessageBox* box)
{
    QTest::mouseClick(part<QPushButton>(box->titleBar, "ButtonClose"), Qt::LeftButton);
}

void saveShot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    w->grab().save(QStringLiteral("screenshots/") + name);
}

bool samePicture(const QPixmap& a, const QString& path)
{
    return a.toImage().convertToFormat(QImage::Format_ARGB32) ==
           QImage(path).convertToFormat(QImage::Format_ARGB32);
}

const QString warningImage = QStringLiteral(":/resource/msg/MyMessageBox/warnning.png");
const QString questionImage = QStringLiteral(":/resource/msg/MyMessageBox/question.png");

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> owner;

private slots:
    void init()
    {
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 800, 600);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    }
    void cleanup()
    {
        owner.reset();
        QTest::qWait(1);
        QVERIFY(!shownBox());
    }

    void buttons_data()
    {
        QTest::addColumn<int>("buttonType");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<bool>("cancelShown");
        const QString ok = QStringLiteral("确定");
        const QString cancel = QStringLiteral("取消");
        const QString random = QStringLiteral("随机修改机型");
        const QString chosen = QStringLiteral("指定修改机型");
        QTest::newRow("0 ok") << 0 << "ok" << 0 << ok << "" << false;
        QTest::newRow("0 close") << 0 << "close" << 1 << ok << "" << false;
        QTest::newRow("1 ok") << 1 << "ok" << 0 << ok << cancel << true;
        QTest::newRow("1 cancel") << 1 << "cancel" << 1 << ok << cancel << true;
        QTest::newRow("1 close") << 1 << "close" << 1 << ok << cancel << true;
        QTest::newRow("3 first") << 3 << "ok" << 2 << random << chosen << true;
        QTest::newRow("3 second") << 3 << "cancel" << 3 << random << chosen << true;
        QTest::newRow("3 close") << 3 << "close" << 1 << random << chosen << true;
        QTest::newRow("2 first") << 2 << "ok" << 0 << ""
                                 << "" << true;
        QTest::newRow("2 second") << 2 << "cancel" << 1 << ""
                                  << "" << true;
    }
    void buttons()
    {
        QFETCH(int, buttonType);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QString, okText);
        QFETCH(QString, cancelText);
        QFETCH(bool, cancelShown);
        QString seenOk, seenCancel;
        bool seenCancelShown = false, closeOnly = false;
        Qt::WindowModality modality = Qt::NonModal;
        whenShown([&](MyMessageBox* box) {
            seenOk = part<QPushButton>(box, "pButtonOk")->text();
            seenCancel = part<QPushButton>(box, "pButtonCancel")->text();
            seenCancelShown = part<QPushButton>(box, "pButtonCancel")->isVisible();
            MyTitleBar* bar = box->titleBar;
            closeOnly = part<QPushButton>(bar, "ButtonClose")->isVisible() &&
                        !part<QPushButton>(bar, "ButtonMin")->isVisible() &&
                        !part<QPushButton>(bar, "ButtonMax")->isVisible() &&
                        !part<QPushButton>(bar, "ButtonRestore")->isVisible();
            modality = box->windowModality();
            if (press == QLatin1String("ok"))
                QTest::mouseClick(part<QPushButton>(box, "pButtonOk"), Qt::LeftButton);
            else if (press == QLatin1String("cancel"))
                QTest::mouseClick(part<QPushButton>(box, "pButtonCancel"), Qt::LeftButton);
            else
                clickClose(box);
        });
        const int code = MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"),
                                                   QStringLiteral("您确定吗？"), 2, buttonType, true, -1);
        QCOMPARE(code, result);
        QCOMPARE(seenOk, okText);
        QCOMPARE(seenCancel, cancelText);
        QCOMPARE(seenCancelShown, cancelShown);
        QVERIFY(closeOnly);
        QCOMPARE(modality, Qt::WindowModal);
    }

    void icons_data()
    {
        QTest::addColumn<int>("iconType");
        QTest::addColumn<bool>("iconShown");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("inputShown");
        QTest::newRow("0 none") << 0 << false << "" << false;
        QTest::newRow("1 warning") << 1 << true << warningImage << false;
        QTest::newRow("2 question") << 2 << true << questionImage << false;
        QTest::newRow("3 input") << 3 << false << "" << true;
    }
    void icons()
    {
        QFETCH(int, iconType);
        QFETCH(bool, iconShown);
        QFETCH(QString, image);
        QFETCH(bool, inputShown);
        QCOMPARE(MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"), QStringLiteral("连接已断开"),
                                           iconType, 0, false, 0),
                 -1);
        QPointer<MyMessageBox> box = shownBox();
        QVERIFY(box);
        auto* icon = part<QLabel>(box, "MessageIcon");
        QCOMPARE(icon->isVisible(), iconShown);
        QCOMPARE(icon->size(), QSize(38, 38));
        if (!image.isEmpty())
            QVERIFY(samePicture(icon->pixmap(Qt::ReturnByValue), image));
        auto* input = part<QLineEdit>(box, "inputContent");
        QCOMPARE(input->isVisible(), inputShown);
        if (inputShown)
            QCOMPARE(box->focusWidget(), input);
        QCOMPARE(part<QLabel>(box, "MessageContent")->text(), QStringLiteral("连接已断开"));
        QCOMPARE(part<QLabel>(box->titleBar, "TitleContent")->text(), QStringLiteral("提示"));
        QCOMPARE(part<QLabel>(box->titleBar, "TitleContent")->font().pointSize(), 10);
        clickClose(box);
        QTest::qWait(1);
        QVERIFY(!box); // a box that is not modal goes when it is closed
    }

    void timeOutReturnsOneAfterThreeSeconds()
    {
        QElapsedTimer clock;
        clock.start();
        const int code = MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"),
                                                   QStringLiteral("已经是最后一台！"), 1, 0, true, 3000);
        const qint64 took = clock.elapsed();
        QCOMPARE(code, 1);
        QVERIFY2(took >= 2995 && took < 8000, qPrintable(QString::number(took)));
    }

    void buttonBeforeTheTimeOut()
    {
        whenShown([](MyMessageBox* box) {
            QTimer::singleShot(
                200, box, [box] { QTest::mouseClick(part<QPushButton>(box, "pButtonOk"), Qt::LeftButton); });
        });
        QElapsedTimer clock;
        clock.start();
        const int code = MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"),
                                                   QStringLiteral("已经是最后一台！"), 1, 0, true, 800);
        QCOMPARE(code, 0);
        QVERIFY(clock.elapsed() < 800);
        QTest::qWait(1000); // the time-out of a closed box does nothing
        QVERIFY(!shownBox());
    }

    void notModal_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("openAfterHalfASecond");
        QTest::newRow("time-out 150") << 150 << false;
        QTest::newRow("time-out 0") << 0 << true;
        QTest::newRow("time-out -1") << -1 << true;
    }
    void notModal()
    {
        QFETCH(int, timeoutMs);
        QFETCH(bool, openAfterHalfASecond);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"), QStringLiteral("操作成功"), 0,
                                           0, false, timeoutMs),
                 -1);
        QVERIFY(clock.elapsed() < 1000);
        QPointer<MyMessageBox> box = shownBox();
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QTest::qWait(500);
        QCOMPARE(bool(box) && box->isVisible(), openAfterHalfASecond);
        if (box) {
            QTest::mouseClick(part<QPushButton>(box, "pButtonOk"), Qt::LeftButton);
            QTest::qWait(1);
            QVERIFY(!box);
        }
    }

    void heightFollowsTheText_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        for (int lines = 1; lines <= 5; ++lines)
            QTest::addRow("%d lines", lines) << lines << 158;
        QTest::newRow("6 lines") << 6 << 170;
        QTest::newRow("8 lines") << 8 << 210;
    }
    void heightFollowsTheText()
    {
        QFETCH(int, lines);
        QFETCH(int, height);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("第%1行").arg(i);
        MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"), text.join(QLatin1Char('\n')), 0, 0,
                                  false, -1);
        MyMessageBox* box = shownBox();
        QVERIFY(box);
        QCOMPARE(box->size(), QSize(388, height));
        // Centred on the primary screen's size.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(box->pos(), QPoint((screen.width() - 388) / 2, (screen.height() - height) / 2));
        if (lines == 6)
            saveShot(box, QStringLiteral("messagebox_six_lines.png"));
        box->close();
    }

    void centeredMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("short, one line") << "欢迎使用" << QSize(700, 170);
        QTest::newRow("80 characters") << QString(80, QLatin1Char('x')) << QSize(850, 170);
        QTest::newRow("three lines") << "a\n\n" + QString(75, QLatin1Char('y')) << QSize(800, 210);
    }
    void centeredMessage()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QCOMPARE(MyMessageBox::showCenteredMessage(owner.get(), QStringLiteral("公告"), text, 0, 0, false),
                 -1);
        MyMessageBox* box = shownBox();
        QVERIFY(box);
        QCOMPARE(box->size(), size);
        QCOMPARE(part<QLabel>(box->titleBar, "TitleContent")->text(),
                 QStringLiteral("<div style=\"text-align:center;\"><b>公告</b></div>"));
        if (size.width() == 700) {
            // The bar takes the box's width at its first repaint.
            QTRY_COMPARE_WITH_TIMEOUT(box->titleBar->width(), 698, 3000);
            saveShot(box, QStringLiteral("messagebox_centered.png"));
        }
        box->close();
    }

    void inputPrompt()
    {
        MyMessageBox prompt(owner.get());
        prompt.setTitle(QStringLiteral("启动指定手机"), 10);
        prompt.setContent(QStringLiteral("手机名称："));
        prompt.setIconType(3);
        prompt.setButtonType(1);
        bool focused = false;
        whenShown([&](MyMessageBox* box) {
            auto* input = part<QLineEdit>(box, "inputContent");
            focused = box->focusWidget() == input && input->isVisible();
            input->setText(QStringLiteral("  云手机-"));
            QTest::keyClicks(input, QStringLiteral("07 "));
            saveShot(box, QStringLiteral("messagebox_input.png"));
            QTest::mouseClick(part<QPushButton>(box, "pButtonOk"), Qt::LeftButton);
        });
        QCOMPARE(prompt.exec(), 0);
        QVERIFY(focused);
        QCOMPARE(prompt.inputText, QStringLiteral("  云手机-07 ")); // untrimmed
    }

    void inputThroughShowMessage()
    {
        whenShown([](MyMessageBox* box) {
            part<QLineEdit>(box, "inputContent")->setText(QStringLiteral("abc"));
            QTest::mouseClick(part<QPushButton>(box, "pButtonCancel"), Qt::LeftButton);
        });
        QCOMPARE(MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"), QStringLiteral("名称："), 3,
                                           1, true, -1),
                 1);
    }

    void ownerGoesWhileModal()
    {
        QWidget* raw = owner.get();
        whenShown([this](MyMessageBox*) { owner.reset(); });
        QCOMPARE(MyMessageBox::showMessage(raw, QStringLiteral("提示"), QStringLiteral("x"), 0, 1, true, -1),
                 1);
        QVERIFY(!shownBox());
    }

    void painting()
    {
        // Checked after the box is gone: a failed check inside the box's loop
        // would leave it open.
        QImage img;
        QRect barGeometry;
        whenShown([&](MyMessageBox* box) {
            // The bar takes its width from the box at its first paint on the screen.
            if (QTest::qWaitForWindowExposed(box))
                waitFor([box] { return box->titleBar->width() == box->width() - 2; }, 3000);
            img = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            barGeometry = box->titleBar->geometry();
            saveShot(box, QStringLiteral("messagebox_warning.png"));
            clickClose(box);
        });
        MyMessageBox::showMessage(owner.get(), QStringLiteral("提示"), QStringLiteral("已经是最后一台！"), 1,
                                  0, true, -1);
        QCOMPARE(img.size(), QSize(388, 158));
        // The blue top rows show beside the bar, which covers x 1 to 386.
        QCOMPARE(QColor(img.pixel(0, 1)), QColor(15, 151, 255));
        QCOMPARE(QColor(img.pixel(387, 1)), QColor(15, 151, 255));
        QCOMPARE(QColor(img.pixel(100, 0)), QColor(128, 128, 128));
        QCOMPARE(QColor(img.pixel(100, 10)), QColor(246, 250, 255));
        QCOMPARE(QColor(img.pixel(0, 80)), QColor(204, 204, 204));
        QCOMPARE(QColor(img.pixel(387, 80)), QColor(204, 204, 204));
        QCOMPARE(QColor(img.pixel(10, 80)), QColor(0xF6, 0xFA, 0xFF));
        QCOMPARE(QColor(img.pixel(10, 120)), QColor(247, 247, 247));
        QCOMPARE(QColor(img.pixel(10, 157)), QColor(204, 204, 204));
        QCOMPARE(barGeometry, QRect(1, 0, 386, 30));

        whenShown([](MyMessageBox* box) {
            saveShot(box, QStringLiteral("messagebox_question.png"));
            clickClose(box);
        });
        MyMessageBox::showMessage(owner.get(), QStringLiteral("重启手机"),
                                  QStringLiteral("您正在进行重启，是否重启手机"), 2, 1, true, -1);
        whenShown([](MyMessageBox* box) {
            saveShot(box, QStringLiteral("messagebox_model_choice.png"));
            clickClose(box);
        });
        MyMessageBox::showMessage(owner.get(), QStringLiteral("修改机型"), QStringLiteral("请选择修改方式"),
                                  0, 3, true, -1);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "tst_messagebox.moc"
