#include "cloud/transfer/UploadKey.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Characters, not bytes; keeps the key well inside the storage's limit.
constexpr int maxBaseLength = 80;
constexpr int maxSuffixLength = 40;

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
    // 0000 to 0999; after a clash the next free number is taken, so the loop ends.
    const int first = static_cast<int>(QRandomGenerator::global()->bounded(1000));
    for (int i = 0; i < 1000; ++i) {
        const QString key = base + QStringLiteral("%1").arg((first + i) % 1000, 4, 10, QLatin1Char('0')) +
                            QLatin1Char('.') + suffix;
        if (!taken || !taken->contains(key)) {
            if (taken)
                taken->insert(key);
            return key;
        }
    }
    // A thousand keys of one name in one run: more digits.
    const QString key = base + QString::number(1000 + taken->size()) + QLatin1Char('.') + suffix;
    taken->insert(key);
    return key;
}
