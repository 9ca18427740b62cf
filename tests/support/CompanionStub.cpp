// Stands in for the client's companion programs in tests. What it is follows
// from the name it was copied under: "update" records its arguments and ends;
// any other name is the sibling screen-casting program, which records its
// arguments and every datagram it receives on port 23485, answers "HIDE" with
// "SHOW" and a fixed geometry, and ends on "CLOSE". Each record is one JSON
// line appended to "companions.jsonl" beside the program.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

// What the sibling answers "HIDE" with.
const QByteArray siblingGeometry = "SHOW,40,50,1240,860,0";
// A stub left behind by a failed test goes by itself.
const int lifetimeMs = 180000;

void record(QJsonObject entry)
{
    entry.insert(QStringLiteral("ms"), QDateTime::currentMSecsSinceEpoch());
    entry.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("companions.jsonl")));
    if (file.open(QIODevice::Append))
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString role =
        name.startsWith(QLatin1String("update")) ? QStringLiteral("update") : QStringLiteral("sibling");
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    record({{QStringLiteral("role"), role},
            {QStringLiteral("name"), name},
            {QStringLiteral("args"), QJsonArray::fromStringList(arguments)}});
    if (role == QLatin1String("update"))
        return 0;

    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 23485)) {
        record({{QStringLiteral("role"), role}, {QStringLiteral("error"), socket.errorString()}});
        return 1;
    }
    QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [&socket, role] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const QString text = QString::fromUtf8(datagram.data());
            record({{QStringLiteral("role"), role}, {QStringLiteral("recv"), text}});
            if (text == QLatin1String("HIDE"))
                socket.writeDatagram(siblingGeometry, QHostAddress::LocalHost, 23486);
            else if (text == QLatin1String("CLOSE"))
                QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(lifetimeMs, &app, &QCoreApplication::quit);
    return app.exec();
}
