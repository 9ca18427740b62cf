#include "phoneview/tile/SharedControlPool.h"

#include <QThreadPool>

QThreadPool* sharedControlPool()
{
    // Never destroyed: pool tasks may still be finishing while statics go away.
    static QThreadPool* const pool = new QThreadPool;
    return pool;
}
