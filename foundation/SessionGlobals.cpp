/*
 * Defines the shared session values; the token starts empty, and the two program names hold
 * defaults until checkProgramFiles replaces them.
 */
#include "foundation/SessionGlobals.h"

#include "platform/Platform.h"

Published<QString> sessionToken;
Published<UserInfo> userInfo;
Published<QString> ownExeName{QStringLiteral("cloudrir") + platform::executableSuffix()};
Published<QString> oppositeExeName{QStringLiteral("Kiv投屏") + platform::executableSuffix()};
