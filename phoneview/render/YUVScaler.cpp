/*
 * Frees the swscale context, when one is held, with its owner.
 */
#include "phoneview/render/YUVScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

YUVScaler::YUVScaler(QObject* parent) : QObject(parent) {}

YUVScaler::~YUVScaler()
{
    if (m_ctx)
        sws_freeContext(m_ctx);
}
