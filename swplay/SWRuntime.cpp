/*
 * Routes log set-up through one lazily built instance; a null folder reaches the log as an empty
 * string.
 */
#include "swplay/SWRuntime.h"

#include "swplay/Log.h"

SWRuntime* SWRuntime::getInstance()
{
    static SWRuntime runtime;
    return &runtime;
}

int SWRuntime::init(int logLevel, const char* logDir)
{
    swplay::Log::configure(logLevel, logDir ? logDir : "");
    swplay::Log::write(swplay::Log::Info, "swplay runtime ready, log level %d", logLevel);
    return 0;
}
