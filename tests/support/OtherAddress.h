#pragma once
// An IPv4 address of this machine besides loopback, for the listeners'
// refusal tests. The tests' own network namespace always has one
// (tests/support/ownnet.sh); elsewhere a machine may have none.
#include <QHostAddress>
#include <QNetworkInterface>
#include <QtTest>

namespace clienttest {

inline QHostAddress otherIPv4Address()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    return QHostAddress();
}

} // namespace clienttest

// Sets `address` to that address; fails inside the tests' own namespace when
// it has none, and skips elsewhere.
#define TAKE_OTHER_IPV4_ADDRESS(address)                                                                     \
    const QHostAddress address = clienttest::otherIPv4Address();                                             \
    if (address.isNull()) {                                                                                  \
        if (qEnvironmentVariableIsSet("CLOUD_TEST_IN_OWN_NETWORK"))                                          \
            QFAIL("the test's network namespace lacks its address besides loopback");                        \
        QSKIP("this machine has no IPv4 address besides loopback");                                          \
    }
