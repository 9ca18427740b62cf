#pragma once
// The paste window's editor: a plain-text editor with a gutter of line
// numbers and the cursor's line highlighted. GUI thread; owns its gutter.
#include <QPlainTextEdit>

class LineNumberArea;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    void lineNumberAreaPaintEvent(QPaintEvent* event);
    int lineNumberAreaWidth();

    LineNumberArea* lineNumberArea;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(QRect rect, int dy);
};
