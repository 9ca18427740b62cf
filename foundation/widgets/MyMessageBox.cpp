#include "foundation/widgets/MyMessageBox.h"

#include "foundation/widgets/MyTitleBar.h"
#include "foundation/widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor pageColor(0xF6, 0xFA, 0xFF);

// Allows 20 pixels for each line of text plus the base: "a\nb" with base 50 gives 20 * 2 + 50 =
// 90.
int minimumHeightFor(const QString& text, int base)
{
    return 20 * (text.count(QStringLiteral("\n"), Qt::CaseSensitive) + 1) + base;
}

} // namespace

MyMessageBox::MyMessageBox(QWidget* parent) : BaseWindow(parent)
{
    setObjectName(QStringLiteral("MyMessageBox"));
    // Equal minimum and maximum fix the default size. The static functions replace only the
    // minimum afterwards.
    setMinimumSize(388, 158);
    setMaximumSize(388, 158);
    resize(388, 158);
    setWindowTitle(QStringLiteral("MyMessageBox"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 22, 0, 10);
    verticalLayout->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(12);
    horizontalLayout_2->setContentsMargins(0, -1, 22, -1);
    horizontalLayout_2->addItem(new QSpacerItem(48, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));
    messageIcon = new QLabel(this);
    messageIcon->setObjectName(QStringLiteral("MessageIcon"));
    messageIcon->setFixedSize(38, 38);
    horizontalLayout_2->addWidget(messageIcon);
    messageContent = new QLabel(this);
    messageContent->setObjectName(QStringLiteral("MessageContent"));
    messageContent->setWordWrap(false);
    horizontalLayout_2->addWidget(messageContent);
    inputContent = new QLineEdit(this);
    inputContent->setObjectName(QStringLiteral("inputContent"));
    inputContent->setMinimumSize(180, 25);
    inputContent->setMaximumSize(QWIDGETSIZE_MAX, 25);
    horizontalLayout_2->addWidget(inputContent);
    verticalLayout->addLayout(horizontalLayout_2);

    verticalLayout->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(12);
    horizontalLayout->setContentsMargins(-1, -1, 10, -1);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("pButtonOk"));
    buttonOk->setFixedSize(74, 26);
    horizontalLayout->addWidget(buttonOk);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("pButtonCancel"));
    buttonCancel->setFixedSize(74, 26);
    horizontalLayout->addWidget(buttonCancel);
    verticalLayout->addLayout(horizontalLayout);

    messageIcon->setText(QStringLiteral("TextLabel"));
    messageContent->setText(QStringLiteral("TextLabel"));

    // The bar stays 2 pixels narrower than the box, clear of its frame line.
    titleBar->move(1, 0);
    titleBar->setWindowBorderWidth(2);
    titleBar->setBackgroundColor(246, 250, 255);
    titleBar->setButtonType(2);
    titleBar->setTitleWidth(width());

    loadStyleSheet(QStringLiteral("MyMessageBox/MyMessageBox"));
    // Without the window flag, a box that has a parent would be embedded in it as a child widget.
    setWindowFlags(windowFlags() | Qt::Window);
    // Hidden until setIconType(3) asks for the input line.
    inputContent->hide();

    connect(buttonOk, &QPushButton::clicked, this, &MyMessageBox::onOkClicked);
    connect(buttonCancel, &QPushButton::clicked, this, &MyMessageBox::onCancelClicked);

    titleBar->loadStyleSheet(QStringLiteral("MyTitle"));
}

MyMessageBox::~MyMessageBox()
{
    // Deleted while modal (its parent went away): let exec's loop return.
    if (eventLoop)
        eventLoop->exit(0);
}

int MyMessageBox::run(MyMessageBox* box, bool modal)
{
    // Above the window that asked, a stay-on-top control window included.
    WindowPlacement::standAbove(box, box->parentWidget());
    if (!modal) {
        // Nobody reads a box that is not modal once it is shown.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        return -1;
    }
    QPointer<MyMessageBox> alive(box);
    const int code = box->exec();
    if (alive)
        box->deleteLater();
    return code;
}

int MyMessageBox::showMessage(QWidget* parent, const QString& title, const QString& text, int iconType,
                              int buttonType, bool modal, int timeoutMs)
{
    auto* box = new MyMessageBox(parent);
    // Precise: Qt's default coarse timer may fire up to 5 % early.
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, Qt::PreciseTimer, box, &QWidget::close);
    box->setTitle(title, 10);
    box->setContent(text);
    box->setIconType(iconType);
    box->setButtonType(buttonType);
    // Up to five lines need at most 150 pixels and fit the default 158; six need 170 and make the
    // box grow.
    box->setMinimumHeight(minimumHeightFor(text, 50));
    return run(box, modal);
}

int MyMessageBox::showCenteredMessage(QWidget* parent, const QString& title, const QString& text,
                                      int iconType, int buttonType, bool modal)
{
    auto* box = new MyMessageBox(parent);
    // The title goes in as markup, so any tags in it take effect too.
    box->setTitle(QStringLiteral("<div style=\"text-align:center;\"><b>%1</b></div>").arg(title), 10);
    box->setContent(text);
    box->setIconType(iconType);
    box->setButtonType(buttonType);
    box->setMinimumHeight(minimumHeightFor(text, 150));
    int longest = 0;
    for (const QString& line : text.split(QStringLiteral("\n"), Qt::KeepEmptyParts))
        longest = qMax(longest, int(line.length()));
    // Counts 10 pixels per character and five characters of margin, but at least 700: a longest
    // line of 60 characters gives 650 and so 700, one of 80 gives 850.
    box->setMinimumWidth(qMax(10 * (longest + 5), 700));
    return run(box, modal);
}

void MyMessageBox::setTitle(const QString& title, int fontPointSize)
{
    titleBar->setTitleText(title, fontPointSize);
    // The window manager and the task list show the box's own title.
    setWindowTitle(Qt::mightBeRichText(title) ? QTextDocumentFragment::fromHtml(title).toPlainText() : title);
}

void MyMessageBox::setContent(const QString& text)
{
    messageContent->setText(text);
}

// Icon and input line exclude each other, so each known type sets both. An unknown type leaves
// them as they are.
void MyMessageBox::setIconType(int type)
{
    switch (type) {
    case 0:
        messageIcon->hide();
        inputContent->hide();
        break;
    case 1:
        messageIcon->setPixmap(QPixmap(QStringLiteral(":/resource/msg/MyMessageBox/warnning.png")));
        messageIcon->show();
        inputContent->hide();
        break;
    case 2:
        messageIcon->setPixmap(QPixmap(QStringLiteral(":/resource/msg/MyMessageBox/question.png")));
        messageIcon->show();
        inputContent->hide();
        break;
    case 3:
        messageIcon->hide();
        inputContent->show();
        inputContent->setFocus();
        break;
    default:
        break;
    }
}

void MyMessageBox::setButtonType(int type)
{
    // Kept because the click handlers derive their result codes from it.
    buttonType = type;
    switch (type) {
    case 0:
        buttonOk->setText(QStringLiteral("确定"));
        buttonCancel->hide();
        break;
    case 1:
        buttonOk->setText(QStringLiteral("确定"));
        buttonCancel->setText(QStringLiteral("取消"));
        break;
    case 3:
        buttonOk->setText(QStringLiteral("随机修改机型"));
        buttonCancel->setText(QStringLiteral("指定修改机型"));
        break;
    default:
        break;
    }
}

int MyMessageBox::exec()
{
    setWindowModality(Qt::WindowModal);
    show();
    activateWindow();
    // The loop lives on this frame rather than as the box's child, so a box
    // deleted while modal never takes a running loop with it.
    QEventLoop loop;
    eventLoop = &loop;
    QPointer<MyMessageBox> alive(this);
    loop.exec();
    if (!alive)
        return 1;
    eventLoop = nullptr;
    inputText = inputContent->text();
    return resultCode;
}

void MyMessageBox::onOkClicked()
{
    // Set before close, because closing ends the loop and exec then returns this value. Type 3
    // yields 2 here and 3 for the other button, other types 0 and 1.
    resultCode = buttonType == 3 ? 2 : 0;
    close();
}

void MyMessageBox::onCancelClicked()
{
    resultCode = buttonType == 3 ? 3 : 1;
    close();
}

void MyMessageBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        buttonOk->click();
        return;
    case Qt::Key_Escape:
        // Cancel where there is one; else as the title bar's close button.
        if (buttonCancel->isVisibleTo(this))
            buttonCancel->click();
        else
            close();
        return;
    default:
        BaseWindow::keyPressEvent(event);
    }
}

void MyMessageBox::closeEvent(QCloseEvent* event)
{
    // Every modal close passes here, whether from a button, the title bar or the timer. Without
    // the exit, exec would keep waiting on a hidden box. The loop's own exit value is ignored.
    if (eventLoop)
        eventLoop->exit(0);
    event->accept();
}

void MyMessageBox::showEvent(QShowEvent* event)
{
    // The screen's own position is not added: the box centres on the
    // primary screen's size.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    BaseWindow::showEvent(event);
    // Enter and Esc reach the box, not whatever had the focus before it; the
    // input line keeps it (new window flags take the focus from a child).
    if (inputContent->isVisibleTo(this))
        inputContent->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus(Qt::ActiveWindowFocusReason);
}

void MyMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), pageColor);
    // The band behind the buttons of a 158-pixel box; it stays put when the
    // box is taller.
    painter.fillRect(0, 110, width(), 48, QColor(247, 247, 247));
    painter.setPen(QPen(QColor(204, 204, 204), 1));
    // One less in each direction, because a 1-pixel outline extends one pixel past the given width
    // and height.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.fillRect(0, 0, width(), 2, QColor(15, 151, 255));
}
