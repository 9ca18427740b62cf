// Draws the bundle's pictures: icongen <output folder> <path>...
// Each path must be in the table; run on the offscreen platform.
#include "resources/icongen/IconTable.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    // Qt needs the application object before text can be drawn on an image. arguments() leaves out
    // the options Qt takes for itself, such as -platform, so after mid(1) only the tool's own
    // words remain.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && args.first() == QLatin1String("--list")) {
        for (const IconEntry& e : iconTable())
            std::printf("%s\n", qPrintable(e.path));
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: icongen <output folder> <path>... | icongen --list\n");
        return 2;
    }
    const QDir out(args.first());
    int failures = 0;
    for (const QString& path : args.mid(1)) {
        const IconEntry* entry = nullptr;
        // The scan runs to the end, so of two entries with the same path the later one is drawn.
        for (const IconEntry& e : iconTable())
            if (e.path == path)
                entry = &e;
        if (!entry) {
            std::fprintf(stderr, "icongen: no drawing for %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        QImage image(entry->size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; whatever the drawing leaves bare must start
        // transparent.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is converted and saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            entry->draw(painter, entry->size);
        }
        // A path with folders in it keeps them under the output folder, and mkpath creates those
        // not yet there.
        const QString file = out.filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(file));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
