#include "control/window/MyTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>

MyTextEdit::MyTextEdit(QWidget* parent) : QTextEdit(parent) {}

void MyTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The keypad's Enter carries KeypadModifier; only the Ctrl bit decides.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier)
            textCursor().insertText(QStringLiteral("\n"));
        else
            emit inputFinish();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void MyTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        textCursor().insertText(source->text());
}
