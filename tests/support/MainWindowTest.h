#pragma once
// The main of a test that keeps the client's main window for its whole run:
// its own web-engine folders, the client's graphics settings, then the cases.
// The process ends without destructors, as the window's destructor would end
// it. Header only: only tests that link the main window include it.
#include "foundation/GraphicsSetup.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/WebEngineTestMain.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

// ownDisplay: on a private Xvfb; setUp: runs once the application object exists.
template <typename Test>
[[noreturn]] void runMainWindowTest(int argc, char** argv, bool ownDisplay = true,
                                    void (*setUp)(QApplication&) = nullptr)
{
    if (ownDisplay && !startOwnDisplay())
        std::fprintf(stderr, "no private Xvfb; using the shared display\n");
    OwnWebProfile profile;
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    if (setUp)
        setUp(app);
    Test test;
    const int result = QTest::qExec(&test, argc, argv);
    std::fflush(stdout);
    std::_Exit(result);
}
