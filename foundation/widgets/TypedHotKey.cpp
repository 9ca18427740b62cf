/*
 * ORs the modifier bits with the key code to make one chord, so Ctrl and Shift held with G give
 * Ctrl+Shift+G.
 */
#include "foundation/widgets/TypedHotKey.h"

#include <QKeyEvent>

QKeySequence typedHotKey(const QKeyEvent& event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return QKeySequence();
    default:
        return QKeySequence(int(event.modifiers()) | key);
    }
}
