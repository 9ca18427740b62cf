#pragma once
// Test fixture: runs simcloud on free loopback ports for the life of the
// object (the shared SimClient) and points the client's deployment settings
// at it (through the environment, which the client reads on first use).
#include "simcloud/client/SimClient.h"

class SimCloud : public SimClient {
public:
    // fixture: a file stem under simcloud/fixtures, or a path.
    explicit SimCloud(const QString& fixture = QStringLiteral("default")) : SimClient(fixture) {}

    // Starts simcloud and waits for its port line; false (with a QWARN) when it
    // does not come up within a few seconds.
    bool start();
};
