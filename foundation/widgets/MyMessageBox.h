#pragma once
// The client's message, confirmation and input box: a frameless window with
// a close-only title bar, an optional icon or input line beside the text and
// one or two buttons. Run modally it holds its caller in a local event loop
// until a button, the close button or the time-out closes it. GUI thread only
// (a worker hands its message to the GUI thread first).
#include "foundation/widgets/BaseWindow.h"

#include <QString>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

// Icon types: 0 none, 1 warning, 2 question, 3 an input line with the focus.
// Button types: 0 "确定"; 1 "确定" and "取消" (0 / 1); 3 "随机修改机型" and
// "指定修改机型" (2 / 3); any other the form's two unnamed buttons (0 / 1).
class MyMessageBox : public BaseWindow {
    Q_OBJECT

public:
    explicit MyMessageBox(QWidget* parent);
    ~MyMessageBox() override;

    // Modal: the result code (1 for a close or the time-out); not modal: -1 at
    // once. A time-out of 0 or less means none.
    static int showMessage(QWidget* parent, const QString& title, const QString& text, int iconType,
                           int buttonType, bool modal, int timeoutMs);
    // A long announcement: bold centred title, no time-out, wide enough for
    // its longest line.
    static int showCenteredMessage(QWidget* parent, const QString& title, const QString& text, int iconType,
                                   int buttonType, bool modal);

    void setTitle(const QString& title, int fontPointSize);
    void setContent(const QString& text);
    void setIconType(int type);
    void setButtonType(int type);
    // Window-modal; returns the result code once the box closes.
    int exec();

    QString inputText; // the input line's text, copied when exec returns

public slots:
    void onOkClicked();
    void onCancelClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter presses the default (first) button, Esc the cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static int run(MyMessageBox* box, bool modal);

    QLabel* messageIcon;
    QLabel* messageContent;
    QLineEdit* inputContent;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;
    QEventLoop* eventLoop = nullptr; // set while exec runs
    int resultCode = 1;
    int buttonType = 0;
};
