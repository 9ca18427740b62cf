// The contact strip of the title area: the title bar's header texts, the
// four link labels with their event filter, the QR pop-up of the inviter's
// tutor and their places on resize.
#include "mainwindow/MainWindow.h"

#include "cloud/Login.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/MainWindowForm.h"
#include "mainwindow/widgets/ContactWX.h"
#include "mainwindow/widgets/CoverWidget2.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Differs from the plain style below in the underline alone, which marks the labels that get an
// event filter and so react to the mouse.
const char* const linkStyle =
    "color:#f6f6f6; background:transparent; font-size:12pt; text-decoration:underline;";
const char* const plainLinkStyle = "color:#f6f6f6; background:transparent; font-size:12pt;";

// The window becomes the parent and owns the label. Callers read the fixed width back to step x to
// the left. The explicit show() is needed because a child added to a window that is already
// visible stays hidden otherwise.
QLabel* makeLink(QWidget* window, const char* objectName, const QString& text, int width, const char* style)
{
    auto* label = new QLabel(text, window);
    label->setObjectName(QLatin1String(objectName));
    label->setStyleSheet(QLatin1String(style));
    label->resize(width, 36);
    label->show();
    return label;
}

} // namespace

void MainWindow::refreshContact()
{
    const UserInfo info = userInfo.get();
    cover2->setClaimFreeProduct(login->getUserInfo().ClaimFreeProduct);

    TitleBar* bar = ui->CTitleBar;
    bar->headline = windowTitleText();
    bar->sideNote = appVersion;
    bar->footnote = info.PCCloudUrl;
    // The three assignments above do not repaint by themselves, so the repaint is asked for once
    // after all are set.
    bar->update();

    // A second run replaces the strip: the old labels would stay drawn under
    // the new ones with the old texts.
    for (QWidget* old : std::initializer_list<QWidget*>{onlineServiceLabel, tutorialLabel, qqGroupLabel,
                                                        tutorLabel, contactQr})
        delete old;
    // Reset even though most are filled again below: without a PCCloudVX value tutorLabel and
    // contactQr are not recreated, and eventFilter and placeContactStrip would then use deleted
    // objects.
    onlineServiceLabel = tutorialLabel = qqGroupLabel = tutorLabel = nullptr;
    contactQr = nullptr;

    int x = width() - 620;
    if (!info.PCCloudVX.isEmpty()) {
        tutorLabel = makeLink(this, "tutorLabel", QStringLiteral("专属导师"), 80, linkStyle);
        x -= tutorLabel->width();
        tutorLabel->move(x, 0);
        tutorLabel->installEventFilter(this);
        // Built hidden as a child of the window; eventFilter shows it while the mouse is over the
        // tutor label.
        contactQr = new ContactWX(this);
        contactQr->hide();
        contactQr->setWx({info.PCCloudVX}, {QStringLiteral("微信扫码添加专属导师")});
        contactQr->move(tutorLabel->x(), tutorLabel->y() + tutorLabel->height());
    }

    onlineServiceLabel = makeLink(this, "onlineServiceLabel", QStringLiteral("在线客服"), 80, linkStyle);
    x -= onlineServiceLabel->width();
    onlineServiceLabel->move(x + 200, 0);
    onlineServiceLabel->installEventFilter(this);

    tutorialLabel = makeLink(this, "tutorialLabel", QStringLiteral("使用教程"), 80, linkStyle);
    tutorialLabel->setTextFormat(Qt::RichText);
    tutorialLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    tutorialLabel->setOpenExternalLinks(true);
    x -= tutorialLabel->width();
    tutorialLabel->move(x, 0);
    tutorialLabel->installEventFilter(this);

    // Gets no event filter, so it is shown as text and eventFilter passes its events on.
    qqGroupLabel = makeLink(this, "qqGroupLabel", QStringLiteral("QQ交流群:%1").arg(info.PCCloudQQGroup), 160,
                            plainLinkStyle);
    x -= qqGroupLabel->width();
    qqGroupLabel->move(x, 0);

    updateLayout();
}

// Lays the labels out from right to left by their widths. With a width of 1000, x starts at 880
// and the labels land at 800, 720, 640 and 480. Without a tutor label the others move up: 800, 720
// and 560.
void MainWindow::placeContactStrip()
{
    int x = width() - 120;
    for (QLabel* label : {tutorLabel, onlineServiceLabel, tutorialLabel, qqGroupLabel}) {
        if (!label)
            continue;
        x -= label->width();
        label->move(x, 0);
    }
}

// Returning true ends the event here, so the label does not handle it itself; everything not
// handled goes to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The null test comes first because a label pointer can be null, and a null watched would
    // compare equal to it.
    if (!watched || (watched != onlineServiceLabel && watched != tutorialLabel && watched != tutorLabel))
        return QMainWindow::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == tutorLabel) {
        if (type == QEvent::Enter && contactQr) {
            // The place is worked out again on entry because a resize may have moved the label.
            // raise() is needed since labels created after the pop-up lie above it.
            contactQr->move(tutorLabel->x(), tutorLabel->y() + tutorLabel->height());
            contactQr->raise();
            contactQr->show();
            return true;
        }
        if (type == QEvent::Leave && contactQr) {
            contactQr->hide();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // The type is tested before the cast, as only a mouse event may be read as QMouseEvent.
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == onlineServiceLabel)
            showContact();
        else
            showHelp();
        return true;
    }
    if (type == QEvent::Enter) {
        // Set on the window, from which a child without its own cursor takes it. The Leave branch
        // must put the arrow back, or the hand would stay over the rest of the window.
        setCursor(Qt::PointingHandCursor);
        return true;
    }
    if (type == QEvent::Leave) {
        setCursor(Qt::ArrowCursor);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
