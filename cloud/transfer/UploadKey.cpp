#include "cloud/transfer/UploadKey.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// Characters, not bytes; keeps the key well inside the storage's limit.
constexpr int maxBaseLength = 80;
constexpr int maxSuffixLength = 40;
// Thousands of keys of one name in one second stay apart (a clash about
// once in 10^9 such bursts).
constexpr int randomDigits = 16;
constexpr quint64 randomDigitsRange = 10000000000000000ULL;

QString safeFileName(const QString& localPath)
{
    // Only the last component: a key never carries a folder.
    QString name = localPath.mid(localPath.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return name;
}

QString cut(const QString& text, int length)
{
    QString out = text.left(length);
    // Never split a surrogate pair.
    if (!out.isEmpty() && out.size() < text.size() && QChar(out.back()).isHighSurrogate())
        out.chop(1);
    return out;
}

} // namespace

QString uploadKey(const QString& localPath, QSet<QString>* taken)
{
    const QString name = safeFileName(localPath);
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString base = cut(dot < 0 ? name : name.left(dot), maxBaseLength);
    const QString suffix = cut(dot < 0 ? QString() : name.mid(dot + 1), maxSuffixLength);
    // The stored object outlives the run and is shared by every machine of
    // the account: a key must not come again in another run or on another
    // machine, so the second of the upload (UTC, which never repeats as local
    // time does once a year) comes with random digits from the system's source.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (;;) {
        // The modulo's bias (below 1 in 1000) does not matter for uniqueness.
        const quint64 digits = QRandomGenerator::system()->generate64() % randomDigitsRange;
        const QString key = base + stamp +
                            QStringLiteral("%1").arg(digits, randomDigits, 10, QLatin1Char('0')) +
                            QLatin1Char('.') + suffix;
        if (!taken || !taken->contains(key)) {
            if (taken)
                taken->insert(key);
            return key;
        }
    }
}
