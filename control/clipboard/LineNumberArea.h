#pragma once
// The line-number gutter of a CodeEditor; the editor paints it. GUI thread;
// a child of the editor it points to.
#include <QWidget>

class CodeEditor;

class LineNumberArea : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberArea(CodeEditor* editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeEditor* codeEditor;
};
