#pragma once
// The control window's input box: Return sends (inputFinish), Ctrl+Return
// breaks the line, and pasted or dropped data goes in as plain text only.
// GUI thread only.
#include <QTextEdit>

class MyTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit MyTextEdit(QWidget* parent = nullptr);

signals:
    void inputFinish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};
