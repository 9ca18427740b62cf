/*
 * Passes painting and width to the editor, which has the blocks and font metrics; the hinted
 * height stays 0.
 */
#include "control/clipboard/LineNumberArea.h"

#include "control/clipboard/CodeEditor.h"

LineNumberArea::LineNumberArea(CodeEditor* editor) : QWidget(editor), codeEditor(editor) {}

QSize LineNumberArea::sizeHint() const
{
    return QSize(codeEditor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    codeEditor->lineNumberAreaPaintEvent(event);
}
