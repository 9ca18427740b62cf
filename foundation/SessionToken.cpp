/*
 * Records each new non-empty token before publishing it, so the log mask knows a token before
 * other threads can read it from sessionToken.
 */
#include "foundation/SessionToken.h"

#include "foundation/CrashReporting.h"
#include "foundation/SessionGlobals.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QMutex heldMutex;
QStringList held; // guarded by heldMutex

} // namespace

void setSessionToken(const QString& token)
{
    if (!token.isEmpty()) {
        QMutexLocker lock(&heldMutex);
        if (!held.contains(token)) {
            held << token;
            // With "abcdefgh12" and "abcdefgh" held, masking the shorter one first would leave
            // "***12" in the log.
            std::stable_sort(held.begin(), held.end(),
                             [](const QString& a, const QString& b) { return a.size() > b.size(); });
        }
    }
    sessionToken.set(token);
    // Must follow the set above, because it reads the token back from sessionToken.
    updateCrashReportToken();
}

QStringList heldSessionTokens()
{
    QMutexLocker lock(&heldMutex);
    return held;
}
