#pragma once
// The demo's application object: it adds up the wall time the GUI thread
// spends handling events (outermost deliveries only), so a run can tell how
// busy that thread was. GUI thread only.
#include <QApplication>

class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    qint64 busyNs() const { return busy; }

private:
    qint64 busy = 0;
    int depth = 0;
};
