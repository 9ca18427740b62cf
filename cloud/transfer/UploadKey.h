#pragma once
// The object name under which a local file is stored and which the phone
// receives: the file's base name, the UTC time of the upload to the second,
// sixteen random digits, "." and its complete suffix ("report.final.pdf" ->
// "report202701040112034821337765090412.final.pdf"). Unique across runs and
// across the machines of one account. Any thread.
#include <QSet>
#include <QString>

// Only the file name of localPath is used: "/", "\" and control characters
// become "_" and the name is cut to a bounded length. The digits come from
// the system's random source; a key already in `taken` is drawn again, and
// the new key is added to it.
QString uploadKey(const QString& localPath, QSet<QString>* taken);
