/*
 * Appends time-stamped lines to one process-wide log file. configure() sets the level and opens
 * the file, write() formats into it, and logMutex covers the file pointer, the level and each
 * whole line.
 */
#include "swplay/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>

namespace swplay {

namespace {
std::mutex logMutex;
FILE* logFile = nullptr;
int logLevel = -1;
} // namespace

void Log::configure(int level, const std::string& dir)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLevel = level;
    // A repeated call closes the previous file first, so an empty dir turns logging off.
    if (logFile) {
        fclose(logFile);
        logFile = nullptr;
    }
    if (dir.empty())
        return;
    // Only the last folder level is made, as the callers pass "./swlog/".
    mkdir(dir.c_str(), 0755);
    std::string path = dir;
    if (path.back() != '/')
        path += '/';
    path += "swplay.log";
    logFile = fopen(path.c_str(), "a");
}

void Log::write(int level, const char* format, ...)
{
    std::lock_guard<std::mutex> lock(logMutex);
    // Smaller numbers are more urgent: at level 1, Error and Info pass and Detail is dropped.
    if (!logFile || level > logLevel)
        return;
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm local;
    localtime_r(&tv.tv_sec, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    fprintf(logFile, "%s.%03d ", stamp, int(tv.tv_usec / 1000));
    va_list args;
    va_start(args, format);
    vfprintf(logFile, format, args);
    va_end(args);
    fputc('\n', logFile);
    fflush(logFile);
}

} // namespace swplay
