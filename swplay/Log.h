#pragma once
// The library's own log file (swplay.log in the folder given to SWRuntime::init).
// Thread-safe. Never give it a session id.
#include <string>

namespace swplay {

class Log {
public:
    enum Level { Error = 0, Info = 1, Detail = 2 };
    static void configure(int level, const std::string& dir);
    static void write(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace swplay
