/*
 * Shows a web page under a custom title bar, with one dialog reused for several addresses. The
 * constructor builds the bar and the web view inside a bordered frame and leaves the dialog
 * hidden; openOnline or openPhoneUrl then loads a page and shows it. openPhoneUrl also chooses
 * between a modal run and a plain show by comparing the title text.
 */
#include "mainwindow/dialogs/OnlinContact.h"

#include "cloud/WebViewSetup.h"
#include "foundation/widgets/TitleBar.h"
#include "mainwindow/dialogs/DialogStyle.h"

#include <QFrame>
#include <QGridLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Doubles as a switch: openPhoneUrl runs modally only when its title equals this text exactly, so
// a caller's wording must change together with it.
const QString newMachineTitle = QStringLiteral("一键新机");

} // namespace

OnlinContact::OnlinContact(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OnlinContact"));
    resize(1055, 840);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QString titleText = QStringLiteral("客服在线时间：周一至周日8:30到23:30");
    setWindowTitle(titleText);

    gridLayout = new QGridLayout(this);
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(1);
    gridLayout->addWidget(frame, 0, 0);
    verticalLayout = new QVBoxLayout(frame);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    title = dialogstyle::makeTitleBar(frame, titleText, false);
    // The bar's parent is the inner frame, so it is given the dialog explicitly as its window.
    title->window = this;
    title->setFixedHeight(39);
    verticalLayout->addWidget(title);
    view = new QWebEngineView(frame);
    view->setObjectName(QStringLiteral("webView"));
    setUpWebView(view);
    view->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    verticalLayout->addWidget(view);
    setVisible(false);
}

void OnlinContact::openOnline(const QString& Url)
{
    show();
    view->load(QUrl(Url));
}

void OnlinContact::openPhoneUrl(const QString& Url, const QString& titleText)
{
    title->title = titleText;
    title->update();
    setWindowTitle(titleText);
    // Loading has to start before exec(), which returns only once the dialog is closed; load()
    // itself does not wait for the page.
    view->load(QUrl(Url));
    if (titleText == newMachineTitle) {
        exec();
    } else {
        show();
        // show() does nothing for a dialog that is already visible, so raise() brings it in front
        // of the other windows.
        raise();
    }
}

// Keeps the bar two pixels narrower than the dialog, 1053 for the initial 1055. The resize() in
// the constructor runs before the bar exists, but Qt holds back the resize event of a hidden
// widget until it is shown, so title is set by then.
void OnlinContact::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layouts place the frame and the view; the bar keeps the size the
    // painted buttons are laid out for.
    title->resize(width() - 2, 39);
}
