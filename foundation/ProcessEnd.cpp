/*
 * Ends the process without exit handlers or static destructors, flushing the standard streams by
 * hand because _Exit need not.
 */
#include "foundation/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

void endProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
