#include "mainwindow/dialogs/DialogStyle.h"

#include "foundation/SharedConstants.h"
#include "foundation/widgets/TitleBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dialogstyle {

TitleBar* makeTitleBar(QWidget* dialog, const QString& text, bool closeOnly)
{
    auto* bar = new TitleBar(dialog);
    bar->setObjectName(QStringLiteral("title"));
    bar->window = dialog;
    bar->closeOnly = closeOnly;
    bar->title = text;
    // The window manager and the task list show the dialog's own title.
    dialog->setWindowTitle(text);
    bar->initControlBtn(titleIconMin, titleIconMax, titleIconRestore, titleIconClose, {});
    return bar;
}

void placeAtCursor(QWidget* dialog)
{
    const QPoint cursor = QCursor::pos();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    int x = cursor.x();
    int y = cursor.y();
    // On a screen 1080 high, a dialog of 217 at y 1000 would end at 1217, so it opens upwards from
    // 783.
    if (y + dialog->height() > screen.height())
        y -= dialog->height();
    if (x + dialog->width() > screen.width())
        x -= dialog->width();
    dialog->move(x, y);
}

} // namespace dialogstyle
