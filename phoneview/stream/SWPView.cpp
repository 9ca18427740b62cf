/*
 * Hands pictures from the library's render callback to the rest of the program, one per opening of
 * the gate. The callback tests the gate, closes it, converts the picture and releases the
 * library's buffer before it emits. Slots connected directly run inside that callback with
 * m_frameMutex still held, but may reopen the gate.
 */
#include "phoneview/stream/SWPView.h"

#include <QDateTime>
#include <QDebug>

SWPView::SWPView()
{
    setDstSize(720, 1280);
}

void SWPView::setDstSize(int width, int height)
{
    {
        QMutexLocker lock(&m_gateMutex);
        m_width = width;
        m_height = height;
    }
    // Called after the gate lock is released, so the library never runs under a mutex that its
    // frame callback also takes.
    setDstFormat(-1, width, height, 0);
}

QSize SWPView::dstSize() const
{
    QMutexLocker lock(&m_gateMutex);
    return QSize(m_width, m_height);
}

void SWPView::setAllowRender(bool allow)
{
    QMutexLocker lock(&m_gateMutex);
    m_allowRender = allow;
}

void SWPView::setControl(bool control)
{
    QMutexLocker lock(&m_gateMutex);
    m_control = control;
}

bool SWPView::getAllowRender()
{
    QMutexLocker lock(&m_gateMutex);
    return m_control || m_allowRender;
}

void SWPView::onFrameReady()
{
    QMutexLocker frameLock(&m_frameMutex);
    if (!havePic())
        return;
    lockFrameBuffer();
    const int width = getFrameWidth();
    const int height = getFrameHeight();
    const uchar* buffer = getFrameBuffer();
    if (buffer && width > 0 && height > 0 && getAllowRender()) {
        // Closed before the copy, so a reopening that arrives during the conversion is not
        // overwritten.
        setAllowRender(false);
        // A view of the library's buffer; the conversion makes the copy that travels.
        const QImage frame(buffer, width, height, width * 4, QImage::Format_ARGB32);
        QImage copy = frame.convertToFormat(QImage::Format_RGB888);
        if (copy.isNull()) {
            // Out of memory: let the next picture try again.
            qCritical() << "SWPView: cannot copy a frame of" << width << "x" << height << "\n";
            setAllowRender(true);
        } else {
            unlockFrameBuffer();
            emit ImageUpdate(copy, QDateTime::currentMSecsSinceEpoch());
            return;
        }
    }
    unlockFrameBuffer();
}
