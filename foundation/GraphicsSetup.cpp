#include "foundation/GraphicsSetup.h"

#include "platform/MemorySetup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QtGlobal>

void configureGraphicsBeforeApplication()
{
    // Mesa's software rasteriser otherwise starts one drawing thread per core
    // and wakes them all for every small tile. Four keep a window's full-size
    // picture and its composition off the GUI thread for the most part, while
    // a grid of small tiles costs no more than drawing on the calling thread.
    // The environment's own value wins; hardware drivers never read it.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "4");
    // Each tile's stream and view hold large blocks on several threads.
    platform::returnLargeBlocksToSystem();
    // OpenGL ES is the original platform's choice (through ANGLE). Under X11,
    // Mesa gives desktop OpenGL through GLX, and the views' shaders are written
    // for both, so desktop OpenGL 2.0 is asked for here.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Every view shares one set of GL objects (shader programs, textures), so
    // each view in the process draws, not only the first one made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(2, 0);
    format.setProfile(QSurfaceFormat::NoProfile);
    QSurfaceFormat::setDefaultFormat(format);
}
