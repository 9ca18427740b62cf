#pragma once
// A service web page in a frameless dialog with a full title bar: the
// customer-service page, or the account pages in a phone-sized window.
// GUI thread only; the web view is a child of the dialog.
#include <QDialog>

class QFrame;
class QGridLayout;
class QVBoxLayout;
class QWebEngineView;
class TitleBar;

class OnlinContact : public QDialog {
    Q_OBJECT
public:
    explicit OnlinContact(QWidget* parent = nullptr);

    // Shows the dialog and loads the address.
    void openOnline(const QString& Url);
    // Sets the title, loads the address, then runs the dialog modally for
    // the new-machine page and shows it at once for any other title.
    void openPhoneUrl(const QString& Url, const QString& title = QString());

    QWebEngineView* webView() const { return view; }

    QGridLayout* gridLayout = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    TitleBar* title = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineView* view = nullptr;
};
