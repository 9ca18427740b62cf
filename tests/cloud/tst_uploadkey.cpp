// Object names of stored files: the shape the service shows, and no name
// twice across runs. A run is a process of its own here: the program, started
// with "--keys N", prints N keys, each from a fresh run's set, and ends.
#include "cloud/transfer/UploadKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

class TestUploadKey : public QObject {
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void noKeyTwiceAcrossRuns();
};

void TestUploadKey::shape_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("complete suffix") << "/x/report.final.pdf"
                                     << "report"
                                     << "final.pdf";
    QTest::newRow("no dot") << "/x/README"
                            << "README"
                            << "";
    QTest::newRow("Chinese name") << "/x/照片 1.jpg"
                                  << "照片 1"
                                  << "jpg";
    QTest::newRow("leading dot") << "/x/.profile"
                                 << ""
                                 << "profile";
}

void TestUploadKey::shape()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, suffix);
    QSet<QString> taken;
    const QString key = uploadKey(path, &taken);
    // Base name, the UTC second of the upload, sixteen random digits, ".", suffix.
    const QRegularExpression shape(
        QStringLiteral("^%1(\\d{14})\\d{16}\\.%2$")
            .arg(QRegularExpression::escape(base), QRegularExpression::escape(suffix)));
    const QRegularExpressionMatch match = shape.match(key);
    QVERIFY2(match.hasMatch(), qPrintable(key));
    QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY(stamp.isValid());
    stamp.setTimeSpec(Qt::UTC);
    QVERIFY2(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 60, qPrintable(key));
    QVERIFY(taken.contains(key));
}

void TestUploadKey::noKeyTwiceAcrossRuns()
{
    // Eight runs at once, as eight machines of one account uploading the same
    // file name in the same second, and a further 4000 runs in this process.
    const int runs = 8;
    const int keysPerRun = 500;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < runs; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--keys"), QString::number(keysPerRun)});
    }
    QSet<QString> all;
    int count = 0;
    for (int i = 0; i < 4000; ++i) {
        QSet<QString> run;
        all.insert(uploadKey(QStringLiteral("/home/u/same.apk"), &run));
        ++count;
    }
    for (auto& process : processes) {
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitCode(), 0);
        const QStringList keys =
            QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(keys.size(), keysPerRun);
        for (const QString& key : keys) {
            QVERIFY2(key.startsWith(QLatin1String("same")) && key.endsWith(QLatin1String(".apk")),
                     qPrintable(key));
            all.insert(key);
            ++count;
        }
    }
    QCOMPARE(all.size(), count);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--keys") == 0) {
        const int n = QByteArray(argv[2]).toInt();
        for (int i = 0; i < n; ++i) {
            QSet<QString> run;
            std::printf("%s\n", uploadKey(QStringLiteral("/tmp/same.apk"), &run).toUtf8().constData());
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestUploadKey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploadkey.moc"
