#include "foundation/widgets/TextFit.h"

namespace {

const QChar ellipsis(0x2026);

// The part of the text that must stay: the digits it ends with, or the unit
// (at most two characters) that follows its last digits.
int protectedTailLength(const QString& text)
{
    int digitsStart = text.size();
    while (digitsStart > 0 && text.at(digitsStart - 1).isDigit())
        --digitsStart;
    if (digitsStart < text.size())
        return text.size() - digitsStart;
    for (int unit = 1; unit <= 2 && unit < text.size(); ++unit) {
        if (text.at(text.size() - unit - 1).isDigit())
            return unit;
    }
    return 0;
}

} // namespace

QString fitText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int tailLength = protectedTailLength(text);
    const QString tail = text.right(tailLength);
    const QString head = text.left(text.size() - tailLength);
    for (int keep = head.size() - 1; keep > 0; --keep) {
        const QString candidate = head.left(keep) + ellipsis + tail;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    const QString bare = ellipsis + tail;
    if (metrics.horizontalAdvance(bare) <= width)
        return bare;
    // Not even the tail fits: it alone tells the items apart.
    return tail.isEmpty() ? metrics.elidedText(text, Qt::ElideRight, width) : tail;
}
