// Prints the deployment settings as the client sees them, one per line.
#include "foundation/SharedConstants.h"

#include <cstdio>

int main()
{
    std::printf("%s\n%s\n%s\n%s\n%s\n%s\n", qPrintable(cloudApiBaseUrl()), qPrintable(tokenServiceBaseUrl()),
                qPrintable(mapApiKey()), qPrintable(mapServiceBaseUrl()), qPrintable(adbTutorialUrl()),
                qPrintable(officialSiteUrl()));
    return 0;
}
