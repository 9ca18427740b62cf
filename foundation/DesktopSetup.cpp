#include "foundation/DesktopSetup.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Chosen by measuring the forms' own texts at 12 px (9 pt at 96 dpi) against
// the original faces' known advances: 微软雅黑 draws CJK at 1 em, digits at
// 0.554 em and lower case at about 0.53 em, with a 16 px line. WenQuanYi
// Micro Hei gives 1 em, 0.551 em ("0" = 6.61 px), 0.50 em and a 15 px line;
// Noto Sans CJK SC 0.555 em but a 18 px line, too tall for the 20 px rows;
// the system's default (DejaVu Sans before the CJK fallback) 0.635 em, which
// cut "云手机01" and "1094天". 楷体 is CJK at 1 em with half-width Latin
// (0.5 em): AR PL UKai has exactly that. Arial and Liberation Sans share
// their advances. 新宋体 is the half-width monospaced Song face: Noto Sans
// Mono CJK SC has its advances.
struct Substitute {
    const char* family;
    QStringList faces;
};

const QStringList yaheiFaces{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
const QStringList kaitiFaces{QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC")};
const QStringList arialFaces{QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")};
const QStringList songFaces{QStringLiteral("Noto Sans Mono CJK SC"),
                            QStringLiteral("WenQuanYi Micro Hei Mono")};

const Substitute substitutes[] = {
    {"微软雅黑", yaheiFaces}, {"Microsoft YaHei", yaheiFaces}, {"Microsoft YaHei UI", yaheiFaces},
    {"楷体", kaitiFaces},     {"KaiTi", kaitiFaces},           {"楷体_GB2312", kaitiFaces},
    {"Arial", arialFaces},    {"新宋体", songFaces},           {"NSimSun", songFaces},
    {"宋体", songFaces},      {"SimSun", songFaces},
};

// The original platform's UI face and size for widgets that name none.
const char* const defaultFamily = "微软雅黑";
const int defaultPointSize = 9;

} // namespace

QStringList fontSubstitutesFor(const QString& family)
{
    for (const Substitute& s : substitutes) {
        if (family.compare(QString::fromUtf8(s.family), Qt::CaseInsensitive) == 0)
            return s.faces;
    }
    return {};
}

void installFontSubstitutes()
{
    for (const Substitute& s : substitutes)
        QFont::insertSubstitutions(QString::fromUtf8(s.family), s.faces);
    QFont font(QString::fromUtf8(defaultFamily));
    font.setPointSize(defaultPointSize);
    QApplication::setFont(font);
}

bool installQtTranslation()
{
    // Kept for the life of the process: the application holds only a pointer.
    static QTranslator translator;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (!translator.load(QStringLiteral("qt_zh_CN"), folder) &&
        !translator.load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qDebug().noquote().nospace() << "Qt translation qt_zh_CN not found in " << folder << '\n';
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    return true;
}

void configureDesktop()
{
    installFontSubstitutes();
    installQtTranslation();
}
