// Starts simcloud through the shared client, prints its process id and waits
// to be ended: the child's end is what tst_simclient looks at.
#include "simcloud/client/SimClient.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SimClient sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simclientprobe: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(sim.processId()));
    std::fflush(stdout);
    return app.exec();
}
