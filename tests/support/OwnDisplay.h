#pragma once
// Starts a private Xvfb for a test whose outcome depends on the X11
// clipboard, which every test on a shared display can change, and points
// DISPLAY at it. Call in main before the application object exists; the
// server is ended when the process exits. Returns false (and leaves DISPLAY
// alone) when Xvfb cannot be started.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/types.h>

inline bool startOwnDisplay()
{
    // The shell prints the server's pid, then the server its display number.
    FILE* out = popen("sh -c 'echo $$; exec Xvfb -displayfd 1 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp "
                      "-terminate 2>/dev/null'",
                      "r");
    if (!out)
        return false;
    long pid = 0;
    int display = -1;
    if (std::fscanf(out, "%ld %d", &pid, &display) != 2 || display < 0)
        return false;
    static long serverPid = pid;
    std::atexit([] { kill(pid_t(serverPid), SIGTERM); });
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    return true;
}

// QTEST_MAIN on a private display.
#define CLOUD_TEST_MAIN_OWN_DISPLAY(TestObject)                                                              \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        if (!startOwnDisplay())                                                                              \
            std::fprintf(stderr, "no private Xvfb; using the shared display\n");                             \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
