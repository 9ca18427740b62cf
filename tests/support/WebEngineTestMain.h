#pragma once
// The main of a test whose process shows web pages: its own web-engine
// folders, the client's graphics settings, the application, then the cases.
// Header only.
#include "foundation/GraphicsSetup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Keeps the process's web profile (cookies, caches) to itself while it lives.
class OwnWebProfile {
public:
    OwnWebProfile()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath("cache")));
    }

private:
    QTemporaryDir folder;
};

// childMode: asked once the application exists; a value ends the process with
// it in place of the cases (a child started from the test's own binary).
template <typename Test>
int runWebEngineTest(int argc, char** argv, std::optional<int> (*childMode)(int, char**) = nullptr)
{
    OwnWebProfile profile;
    configureGraphicsBeforeApplication();
    QApplication app(argc, argv);
    if (childMode)
        if (const std::optional<int> code = childMode(argc, argv))
            return *code;
    Test test;
    return QTest::qExec(&test, argc, argv);
}
