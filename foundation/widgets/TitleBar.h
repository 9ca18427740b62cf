#pragma once
// The painted title bar that frameless tool dialogs and the main and control
// windows carry across their top: background, texts and three image buttons
// (minimise, maximise/restore, close), window dragging and a click-to-copy
// text. It has no child widgets. GUI thread only: owners write the public
// members and then call update(). The bar owns its images; `window` is not
// owned.
#include "foundation/widgets/TitleButton.h"

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

class TitleBar : public QWidget {
    Q_OBJECT

public:
    explicit TitleBar(QWidget* parent);

    // Loads the four images (min, max, restore, close) and wires the button
    // actions; an empty closeAction closes `window`. Call once before the bar
    // is first shown. An image that does not load ends the process.
    void initControlBtn(const QString& minIcon, const QString& maxIcon, const QString& restoreIcon,
                        const QString& closeIcon, std::function<void()> closeAction);

    QPixmap restoreIcon; // what the maximise/restore button is not showing now
    TitleButton minButton;
    TitleButton maxButton;
    TitleButton closeButton;
    bool dragging = false;
    QPoint lastDragPos{0, 0}; // global; (0, 0) means none
    QPoint pressPos{0, 0};    // bar coordinates of the last press
    qint64 pressTime = 0;     // ms since the epoch

    QWidget* window = nullptr;
    QString title;
    QString copyText;
    QString indexText;
    QString headline;
    QString sideNote;
    QString footnote;
    QFont titleFont;
    int mode = 0; // 1: phone header; anything else: plain
    bool closeOnly = false;
    bool keepMaximized = false;
    bool moveDisabled = false;
    QString remainingTime;
    QString fps;
    QString resolution;
    qint64 lastInsideTime = 0; // ms since the epoch

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleButtons(QMouseEvent* event);
    void layoutButtons();
    void paintPhoneHeader(QPainter& painter);
    void paintTitle(QPainter& painter);
    bool windowMaximized() const;
    void followWindowState();

    QPointer<QWidget> watched; // the window whose state changes the bar follows
    bool showsRestore = false; // maxButton.icon is the restore image
};
