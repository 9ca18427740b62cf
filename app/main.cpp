// The client's entry: runtime settings, crash dumps, the faces and Qt's own
// texts, the program-file check, one instance only, the log, the token from
// the command line, the main window and the event loop.
#include "foundation/CrashReporting.h"
#include "foundation/DesktopSetup.h"
#include "foundation/GraphicsSetup.h"
#include "foundation/LogHandler.h"
#include "foundation/ProgramFiles.h"
#include "foundation/SessionGlobals.h"
#include "foundation/SessionToken.h"
#include "mainwindow/MainWindow.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDebug>
#include <QUdpSocket>

namespace {

// Fixed in every build: 22 lower-case letters and digits.
const char* const singleInstanceKey = "cloudrirsingleinstance";

} // namespace

int main(int argc, char* argv[])
{
    configureGraphicsBeforeApplication();
    installCrashDumpFilter();

    QApplication app(argc, argv);
    configureDesktop();

    if (!checkProgramFiles())
        return 0;

    platform::SingleInstance instance(QString::fromLatin1(singleInstanceKey));
    if (!instance.create()) {
        QUdpSocket socket;
        socket.writeDatagram("RAISE", 5, QHostAddress::LocalHost, appCommandPort);
        return 0;
    }

    resetLogFile();
    qInfo().noquote().nospace() << "程序启动！" << '\n';
    if (!oppositeExeName.get().isEmpty())
        qDebug().noquote().nospace() << "找到对立进程：" << oppositeExeName.get() << '\n';
    else
        qDebug().noquote().nospace() << "未找到对立进程！" << '\n';
    qInstallMessageHandler(logMessageHandler);
    setCrashLogFile(logFileName);

    const QStringList arguments = QCoreApplication::arguments();
    const bool tokenGiven = arguments.size() >= 2;
    if (tokenGiven) {
        setSessionToken(arguments.at(1));
    }

    MainWindow window;
    if (!tokenGiven)
        window.show();
    app.exec();
    // The window's destructor ends the process.
    return 0;
}
