#pragma once
// The frame sink of one stream. The streaming library calls onFrameReady on
// the decode thread that runs the stream; while the render gate is open (or the sink is
// controlled) it copies the picture into an RGB888 QImage there and emits
// ImageUpdate, then closes the gate until someone reopens it. m_gateMutex
// guards the two flags and the output size (set from the GUI thread and the
// control pool); m_frameMutex keeps two frame callbacks from overlapping.
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>

#include "swplay/VideoDisplayWinBase.h"

class SWPView : public QObject, public VideoDisplayWinBase {
    Q_OBJECT
public:
    SWPView();

    // Stores the size and asks the library for pictures of that size.
    void setDstSize(int width, int height);
    QSize dstSize() const;

    void onFrameReady() override;

signals:
    void ImageUpdate(QImage image, qlonglong ms);

public slots:
    void setAllowRender(bool allow);
    void setControl(bool control);
    // True while controlled or while the gate is open.
    bool getAllowRender();

private:
    int m_width = 0;
    int m_height = 0;
    bool m_allowRender = true;
    bool m_control = false;
    QMutex m_frameMutex;
    mutable QMutex m_gateMutex;
};
