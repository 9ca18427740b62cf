/*
 * Keeps a line-number gutter in step with a plain-text editor. Changes in the block count set the
 * left viewport margin, update requests scroll or repaint the gutter, and a resize places it in
 * that margin. The gutter's paint event comes back here, because the block geometry needed for
 * drawing is reachable only from inside the editor.
 */
#include "control/clipboard/CodeEditor.h"

#include "control/clipboard/LineNumberArea.h"

#include <QPainter>
#include <QTextBlock>

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), lineNumberArea(new LineNumberArea(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);
    // No signal has fired yet, so the first margin and highlight are set by hand.
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

// Counts decimal digits by dividing by ten: 250 blocks go 250, 25, 2, which gives three digits and
// a width of 3 pixels plus three nines.
int CodeEditor::lineNumberAreaWidth()
{
    int digits = 1;
    for (int max = qMax(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::updateLineNumberAreaWidth(int /*newBlockCount*/)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::updateLineNumberArea(QRect rect, int dy)
{
    // A vertical scroll moves the pixels already drawn; otherwise just the changed strip is
    // repainted.
    if (dy)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    // The gutter is in no layout, so each resize must place it.
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void CodeEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> extraSelections;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(Qt::gray).lighter(140));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        // Without this, selected text spanning several lines would be highlighted as well, not
        // just the cursor's line.
        selection.cursor.clearSelection();
        extraSelections.append(selection);
    }
    // Replaces the former list, which also removes the highlight from the line the cursor left.
    setExtraSelections(extraSelections);
}

void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), Qt::lightGray);
    QTextBlock block = firstVisibleBlock();
    int blockNumber = block.blockNumber();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    // Walks down from the first visible block and stops below the area to repaint, so the cost
    // doesn't grow with the document.
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(Qt::black);
            // Block numbers start at 0, the shown ones at 1. A wrapped block gets one number, at
            // its top.
            painter.drawText(0, top, lineNumberArea->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(blockNumber + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
        ++blockNumber;
    }
}
