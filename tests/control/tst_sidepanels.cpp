// Every side panel of a control window open at once beside a window near the
// screen's right edge (app list, quick phrases, extra buttons, the paste
// window and the GPS picker): each window whole on the screen and no panel
// hiding the window or another panel, in portrait and after a turn to
// landscape. Saves the screen with everything open.
#include "control/clipboard/Clips.h"
#include "control/panels/AppList.h"
#include "control/panels/GPSFrom.h"
#include "control/panels/MoreButtons.h"
#include "control/panels/ShortMsg.h"
#include "control/view/ControlWindowQOpenGL.h"
#include "control/window/ControlWindowDialog.h"
#include "control/window/MyButton.h"
#include "control/window/Ui_ControlWindow.h"
#include "foundation/Options.h"
#include "tests/support/OwnDisplay.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(30, 120, 200));
    return image;
}

void click(MyButton* button)
{
    QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

class TestSidePanels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        shotDir = QDir::currentPath();
        QVERIFY(workDir.isValid());
        QVERIFY(QDir::setCurrent(workDir.path()));
        hs_main_cloud.set(0);
        rb_main_float.set(true);
    }

    void everyPanelOnScreenAndApart()
    {
        ControlWindowDialog window(nullptr, true);
        auto* view = static_cast<ControlWindowQOpenGL*>(window.getControlRender());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A first frame of the other orientation makes the view store the size.
        view->renderImageSlot(solid(1280, 720), 0, 0);
        view->renderImageSlot(solid(720, 1280), 0, 0);
        window.refreshDefaultSize();
        window.setInputVisible(true);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window.move(screen.right() + 1 - window.width() - 2, 100);
        QTRY_COMPARE(window.x(), screen.right() + 1 - window.width() - 2);

        Ui_ControlWindow* form = window.form();
        click(form->btn_app);
        click(form->btn_shortMsg);
        click(form->btn_tTop);
        Clips clips;
        // Narrow, so that the GPS picker has room beside the rest too.
        clips.toggleWidth();
        QCOMPARE(clips.width(), 418);
        clips.PosMoveC(&window);
        clips.show();
        QVERIFY(window.appListPanel()->isVisible());
        QVERIFY(window.shortMsgPanel()->isVisible());
        QVERIFY(window.moreButtonsPanel()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&clips));
        checkAll(window, clips, QStringLiteral("every_panel_right_edge.png"), true);

        // The picture turns: a wider window, moved left to stay on the screen,
        // and every open panel placed again; "更多" still matches its panel.
        click(form->btn_clockwise);
        view->renderImageSlot(solid(1280, 720), 90, 0);
        QTRY_VERIFY_WITH_TIMEOUT(window.width() > window.height(), 3000);
        QTRY_VERIFY(screen.contains(window.frameGeometry()));
        // The wide paste window; the picker would find no room beside them all.
        clips.toggleWidth();
        QCOMPARE(clips.width(), 773);
        clips.PosMoveC(&window);
        QVERIFY(form->btn_tTop->isChecked());
        QVERIFY(window.moreButtonsPanel()->isVisible());
        checkAll(window, clips, QStringLiteral("every_panel_landscape.png"), false);

        // "更多" once more hides its panel; once more shows it, in one click each.
        click(form->btn_tTop);
        QVERIFY(!window.moreButtonsPanel()->isVisible());
        click(form->btn_tTop);
        QVERIFY(window.moreButtonsPanel()->isVisible());
        window.moreButtonsPanel()->hide();
        click(form->btn_tTop);
        QVERIFY(window.moreButtonsPanel()->isVisible());
        QVERIFY(form->btn_tTop->isChecked());
        window.close();
    }

private:
    // Every window inside the screen, no two overlapping; the GPS picker,
    // modal, is opened on top of the rest and checked while it runs.
    void checkAll(ControlWindowDialog& window, Clips& clips, const QString& shot, bool withGps)
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        bool checked = false;
        const auto check = [&] {
            GPSFrom* gps = window.gpsPanel();
            QTest::qWait(300);
            QList<QPair<QString, QWidget*>> windows{{"control window", &window},
                                                    {"app list", window.appListPanel()},
                                                    {"quick phrases", window.shortMsgPanel()},
                                                    {"extra buttons", window.moreButtonsPanel()},
                                                    {"paste window", &clips}};
            if (withGps)
                windows.append({"GPS picker", gps});
            for (const auto& w : windows) {
                QVERIFY2(w.second->isVisible(), qPrintable(w.first));
                QVERIFY2(screen.contains(w.second->frameGeometry()),
                         qPrintable(w.first + QStringLiteral(" at %1,%2 %3x%4")
                                                  .arg(w.second->x())
                                                  .arg(w.second->y())
                                                  .arg(w.second->width())
                                                  .arg(w.second->height())));
            }
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(shotDir + QLatin1Char('/') + shot));
            for (int a = 0; a < windows.size(); ++a)
                for (int b = a + 1; b < windows.size(); ++b)
                    QVERIFY2(!windows.at(a).second->frameGeometry().intersects(
                                 windows.at(b).second->frameGeometry()),
                             qPrintable(windows.at(a).first + QStringLiteral(" and ") + windows.at(b).first));
            checked = true;
        };
        if (!withGps) {
            check();
            QVERIFY(checked);
            return;
        }
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(window.gpsPanel()->isVisible());
            check();
            window.gpsPanel()->reject();
        });
        QTimer::singleShot(15000, window.gpsPanel(), &QDialog::reject);
        click(window.form()->btn_gps);
        QVERIFY(checked);
    }

    QTemporaryDir workDir;
    QString shotDir;
};

// On a display of its own, so that the screenshot shows these windows alone.
CLOUD_TEST_MAIN_OWN_DISPLAY(TestSidePanels)
#include "tst_sidepanels.moc"
