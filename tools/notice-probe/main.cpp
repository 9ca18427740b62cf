// notice-probe: runs the local HTTP listener (9623) and the WebSocket notice
// listener (9800) as the client does and prints each signal as one line on
// stdout ("gps <text>", "upload", "update", "updateReq"), for tests and for
// trying local pages and programs by hand. The listeners' own log lines go
// to stderr. Ends on SIGINT/SIGTERM or when stdin closes.
#include "cloud/HttpServer.h"
#include "cloud/WSNotice.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void printLine(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    HttpServer http(&app);
    printLine(http.listen(9623) ? QStringLiteral("http listening 9623") : QStringLiteral("http failed 9623"));
    QObject::connect(&http, &HttpServer::updateReq, &app, [] { printLine(QStringLiteral("updateReq")); });

    WSNotice* notice = WSNotice::instance();
    QObject::connect(notice, &WSNotice::gpsChangedSig, &app,
                     [](const QString& text) { printLine(QStringLiteral("gps ") + text); });
    QObject::connect(notice, &WSNotice::uploadSig, &app, [] { printLine(QStringLiteral("upload")); });
    QObject::connect(notice, &WSNotice::updateSig, &app, [] { printLine(QStringLiteral("update")); });
    notice->start();
    printLine(notice->isListening() ? QStringLiteral("ws listening 9800") : QStringLiteral("ws failed 9800"));

    // A parent that closes our stdin (a test's QProcess) ends us cleanly.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
