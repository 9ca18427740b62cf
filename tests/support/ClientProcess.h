#pragma once
// Test helper: the client program run as a process from its own application
// folder (a copy of it, beside whichever companion stubs a test puts there),
// with its own working folder; its log, its windows under the test display
// (through xdotool) and the companion stubs' records.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace clienttest {

inline QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool runTool(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(5000) && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return ok;
}

// Ids of the visible windows of a process whose title matches (any title for an empty pattern).
inline QStringList visibleWindows(qint64 pid, const QString& titlePattern)
{
    QString out;
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid)};
    // An empty pattern: every visible window of the process.
    if (!titlePattern.isEmpty())
        arguments << QStringLiteral("--name") << titlePattern;
    runTool(QStringLiteral("xdotool"), arguments, &out);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QStringList ids = visibleWindows(pid, titlePattern);
        if (!ids.isEmpty())
            return ids.first();
        QTest::qWait(100);
    }
    return QString();
}

// A window's place and size as the X server has them.
inline QRect windowGeometry(const QString& window)
{
    QString shell;
    if (!runTool(QStringLiteral("xdotool"),
                 {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &shell))
        return QRect();
    const auto value = [&shell](const char* key) {
        return QRegularExpression(QStringLiteral("\\b%1=(-?\\d+)").arg(QLatin1String(key)))
            .match(shell)
            .captured(1)
            .toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

// Saves what the display shows of a window as a PNG (when ffmpeg is there).
inline void grabWindow(const QString& window, const QString& pngPath)
{
    const QRect r = windowGeometry(window);
    if (r.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return;
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("x11grab"), QStringLiteral("-video_size"),
             QStringLiteral("%1x%2").arg(r.width()).arg(r.height()), QStringLiteral("-i"),
             QStringLiteral("%1+%2,%3").arg(qEnvironmentVariable("DISPLAY")).arg(r.x()).arg(r.y()),
             QStringLiteral("-frames:v"), QStringLiteral("1"), pngPath});
}

// The companion stubs' records ("companions.jsonl" in the application folder), oldest first.
inline QList<QJsonObject> companionRecords(const QString& appDir)
{
    QList<QJsonObject> records;
    const QString text = readFile(QDir(appDir).filePath(QStringLiteral("companions.jsonl")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        records.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return records;
}

// Other programs of this user on the machine (other tests, a client run by
// hand) may hold the client's one-instance lock or its datagram port for a
// while; a start meanwhile would only wake them. Waits until both are free.
inline bool waitForFreeMachine(int timeoutMs = 120000)
{
    const QByteArray lock = "/tmp/cloudrirsingleinstance-" + QByteArray::number(::getuid()) + ".lock";
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        bool free = true;
        const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
        }
        QUdpSocket probe;
        free = free && probe.bind(QHostAddress::LocalHost, 23486, QAbstractSocket::DontShareAddress);
        if (free)
            return true;
        QTest::qWait(500);
    }
    return false;
}

// One start of the client.
class Client {
public:
    Client(const QString& appDir, const QString& workDir)
        : program(QDir(appDir).filePath(QStringLiteral("cloudrir"))), workDir(workDir)
    {
        env = QProcessEnvironment::systemEnvironment();
        // The web view's profile stays inside the working folder.
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(workDir).filePath(QStringLiteral(".data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(workDir).filePath(QStringLiteral(".cache")));
        process.setWorkingDirectory(workDir);
    }
    ~Client()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Starts the client as the one instance: a start that met another
    // client's lock (it only wakes that one and ends) is tried again once the
    // machine is free.
    bool start(const QStringList& arguments = {})
    {
        process.setProcessEnvironment(env);
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!waitForFreeMachine())
                return false;
            process.start(program, arguments);
            if (!process.waitForStarted(5000))
                return false;
            startedPid = process.processId();
            if (!process.waitForFinished(1500))
                return true;
            // The one instance says so on its error output before anything else.
            startOutput = process.readAllStandardError();
            if (QString::fromUtf8(startOutput).contains(QStringLiteral("程序启动！")))
                return true;
        }
        return false;
    }
    QString logPath() const { return QDir(workDir).filePath(QStringLiteral("log_cloud.txt")); }
    // The id of the last start, also once it has ended.
    qint64 pid() const { return startedPid; }
    QString log() const { return readFile(logPath()); }
    bool waitForLog(const QString& text, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            if (log().contains(text))
                return true;
            QTest::qWait(100);
        }
        return log().contains(text);
    }

    QString program;
    QString workDir;
    QProcessEnvironment env;
    QProcess process;
    qint64 startedPid = 0;
    // The error output of a start that ended within its first moments.
    QByteArray startOutput;
};

} // namespace clienttest
