// Owns the X11 clipboard for a test until it is killed: "clipowner text T",
// "clipowner secret T" (T marked by a password manager) or "clipowner image".
// Prints "ready" once the clipboard is set.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    auto* mime = new QMimeData;
    if (args.at(1) == QLatin1String("image")) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        mime->setImageData(image);
    } else {
        mime->setText(args.value(2));
        if (args.at(1) == QLatin1String("secret"))
            mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    }
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
