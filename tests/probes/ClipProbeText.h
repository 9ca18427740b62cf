#pragma once
// The texts of the history save probe and of the test that kills it.
#include <QString>

// Entry k: its number, then about 96 KB of filler that depends on k.
inline QString clipProbeText(int k)
{
    const QString head = QStringLiteral("entry %1:").arg(k);
    return head + QString(48 * 1024 + k % 97, QChar(0x4E00 + k % 512));
}

// The k of a probe text; -1 when the text is not one.
inline int clipProbeIndex(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (!text.startsWith(QLatin1String("entry ")) || colon < 0)
        return -1;
    bool ok = false;
    const int k = text.mid(6, colon - 6).toInt(&ok);
    return ok && text == clipProbeText(k) ? k : -1;
}
