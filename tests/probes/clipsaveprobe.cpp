// Saves large clipboard histories in a loop until it is killed: continues
// from the history it finds, adding entry k (made by clipProbeText) each
// round, so every history written is entries k..k-15 of one sequence.
#include "control/clipboard/ClipMonitor.h"
#include "tests/probes/ClipProbeText.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ClipMonitor* monitor = ClipMonitor::instance();
    const QList<ClipData> found = monitor->getList();
    int next = found.isEmpty() ? 0 : clipProbeIndex(found.first().text) + 1;
    if (next < 0)
        return 2;
    // Tells the test that the saving begins, so its kills fall during saves.
    std::printf("saving\n");
    std::fflush(stdout);
    for (;;)
        monitor->addClip(clipProbeText(next++));
}
