/*
 * Times only the outermost notify call; deliveries nested inside it pass straight through, since
 * its span already contains them and they would count twice.
 */
#include "tools/phonegrid-demo/TimedApplication.h"

#include <QElapsedTimer>

TimedApplication::TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TimedApplication::notify(QObject* receiver, QEvent* event)
{
    if (depth > 0)
        return QApplication::notify(receiver, event);
    ++depth;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    busy += timer.nsecsElapsed();
    --depth;
    return handled;
}
