#pragma once
// The one way to change the session token: it sets sessionToken, prepares
// the crash reporter's arguments with it, and adds it to the tokens the log
// masks, so a token the process once held never reaches the log even after a
// refresh replaced it. Any thread; the held-token list has its own lock.
#include <QString>
#include <QStringList>

void setSessionToken(const QString& token);

// Every non-empty token the process has held, longest first (so a token that
// is part of another is masked after it).
QStringList heldSessionTokens();
