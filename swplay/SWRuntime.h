#pragma once
// Process-wide set-up of the library: its log. Thread-safe.

class SWRuntime {
public:
    static SWRuntime* getInstance();
    // logLevel 0 errors, 1 also connection events, 2 also details; logDir is
    // created if missing and gets "swplay.log". Without init nothing is logged.
    int init(int logLevel, const char* logDir);

private:
    SWRuntime() = default;
};
