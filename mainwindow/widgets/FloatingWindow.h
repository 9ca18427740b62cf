#pragma once
// The small tool bar the main window keeps next to the selected tile: a drag
// handle and seven icon buttons whose names it reports. GUI thread only;
// owned by the main window, which places it.
#include <QList>
#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QWheelEvent;

class FloatingWindow : public QWidget {
    Q_OBJECT
public:
    explicit FloatingWindow(QWidget* parent = nullptr);

    QLabel* dragHandle() const { return handle; }
    const QList<QPushButton*>& buttonList() const { return buttons; }

signals:
    // Every button but "Close".
    void buttonClicked(QString name);
    void closeSig();
    void wheelEventSig(QWheelEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void addButton(const QString& name, const QString& icon, const QString& toolTip);

    QFrame* m_frame = nullptr;
    QLabel* handle = nullptr;
    // Cursor offset from the frame's top-left while a drag runs; (0, 0) when none.
    QPoint dragOffset;
    QList<QPushButton*> buttons;
};
