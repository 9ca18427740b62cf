// The clipboard history: the bytes of "clipdata.dat" (table of layouts, read
// back), corrupt files that must give an empty history without a large
// allocation, the file's owner-only mode, and the history rules of the
// monitor with their edge cases.
#include "control/clipboard/ClipHistoryFile.h"
#include "control/clipboard/ClipMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {

QList<ClipData> entries(const QStringList& texts, const QList<int>& lockedAt = {})
{
    QList<ClipData> list;
    for (int i = 0; i < texts.size(); ++i)
        list.append(ClipData{texts.at(i), lockedAt.contains(i)});
    return list;
}

QStringList textsOf(const QList<ClipData>& list)
{
    QStringList texts;
    for (const ClipData& e : list)
        texts.append(e.text);
    return texts;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QList<ClipData> lastEmission(const QSignalSpy& spy)
{
    return spy.isEmpty() ? QList<ClipData>() : spy.last().at(0).value<QList<ClipData>>();
}

} // namespace

class TestClipHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void layout_data();
    void layout();
    void corrupt_data();
    void corrupt();
    void fileIsOwnerOnly();
    void failedWriteKeepsOldFile();

    void duplicateKeepsPlace();
    void fullWithOldestLocked();
    void fullOfLockedEntries();
    void twentyEntriesReadThenTrimmed();
    void lockAndDeleteOfUnknownTexts();
    void clearEmpties();
    void truncatedFileThenNextChangeOverwrites();

private:
    QString path() const { return dir.filePath(ClipHistoryFile::fileName()); }
    ClipMonitor* monitor = nullptr;
    QTemporaryDir dir;
};

void TestClipHistory::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    monitor = ClipMonitor::instance();
    QVERIFY(monitor);
    QCOMPARE(monitor->getList().size(), 0);
}

void TestClipHistory::init()
{
    monitor->clear();
}

void TestClipHistory::layout_data()
{
    QTest::addColumn<QList<ClipData>>("history");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("empty history") << QList<ClipData>() << QByteArray("00000000");
    QTest::newRow("one entry ab") << entries({"ab"})
                                  << QByteArray("00000001"
                                                "00000004"
                                                "00610062"
                                                "00");
    QTest::newRow("locked entry") << entries({"x"}, {0})
                                  << QByteArray("00000001"
                                                "00000002"
                                                "0078"
                                                "01");
    QTest::newRow("history order") << entries({"new", "mid", "old"}, {1})
                                   << QByteArray("00000003"
                                                 "00000006"
                                                 "006e00650077"
                                                 "00"
                                                 "00000006"
                                                 "006d00690064"
                                                 "01"
                                                 "00000006"
                                                 "006f006c0064"
                                                 "00");
    QTest::newRow("non-ASCII") << entries({"你好"})
                               << QByteArray("00000001"
                                             "00000004"
                                             "4f60597d"
                                             "00");
    QTest::newRow("outside the basic plane") << entries({QString::fromUtf8("\xF0\x9F\x98\x80")})
                                             << QByteArray("00000001"
                                                           "00000004"
                                                           "d83dde00"
                                                           "00");
    QTest::newRow("line feeds") << entries({"a\nb"})
                                << QByteArray("00000001"
                                              "00000006"
                                              "0061000a0062"
                                              "00");
}

void TestClipHistory::layout()
{
    QFETCH(QList<ClipData>, history);
    QFETCH(QByteArray, hex);
    const QByteArray bytes = QByteArray::fromHex(hex);
    QCOMPARE(ClipHistoryFile::encode(history).toHex(), hex);
    QVERIFY(ClipHistoryFile::save(path(), history));
    QCOMPARE(readAll(path()).toHex(), hex);
    bool ok = false;
    QCOMPARE(ClipHistoryFile::decode(bytes, &ok), history);
    QVERIFY(ok);
    // The monitor reads what it finds, as it stands.
    monitor->readFromFile();
    QCOMPARE(monitor->getList(), history);
}

void TestClipHistory::corrupt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = QByteArray::fromHex("00000002"
                                                "00000004"
                                                "00610062"
                                                "00"
                                                "00000002"
                                                "0063"
                                                "01");
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("half a count") << QByteArray::fromHex("0000");
    QTest::newRow("truncated in a text") << good.left(good.size() - 3);
    QTest::newRow("lock byte missing") << good.left(good.size() - 1);
    QTest::newRow("count larger than entries") << QByteArray::fromHex("00000003") + good.mid(4);
    QTest::newRow("count 0xFFFFFFFF") << QByteArray::fromHex("ffffffff") + good.mid(4);
    QTest::newRow("length near 4 GB") << QByteArray::fromHex("00000001"
                                                             "fffffffe"
                                                             "0061"
                                                             "00");
    QTest::newRow("length past the end") << QByteArray::fromHex("00000001"
                                                                "7ffffff0"
                                                                "0061"
                                                                "00");
    QTest::newRow("odd length") << QByteArray::fromHex("00000001"
                                                       "00000003"
                                                       "006100"
                                                       "00");
}

void TestClipHistory::corrupt()
{
    QFETCH(QByteArray, bytes);
    bool ok = true;
    QVERIFY(ClipHistoryFile::decode(bytes, &ok).isEmpty());
    QVERIFY(!ok);
    // Through the monitor: a non-empty history before the read is emptied.
    monitor->addClip(QStringLiteral("before"));
    writeAll(path(), bytes);
    monitor->readFromFile();
    QVERIFY(monitor->getList().isEmpty());
}

void TestClipHistory::fileIsOwnerOnly()
{
    QFile::remove(path());
    monitor->addClip(QStringLiteral("hunter2"));
    const QFileInfo info(path());
    QVERIFY(info.exists());
    QCOMPARE(int(info.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)),
             0);
    QVERIFY(info.permissions() & QFile::ReadOwner);
    QVERIFY(info.permissions() & QFile::WriteOwner);
    // An existing file that others could read is replaced by an owner-only one.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    monitor->addClip(QStringLiteral("second"));
    QVERIFY(!(QFileInfo(path()).permissions() & QFile::ReadOther));
}

void TestClipHistory::failedWriteKeepsOldFile()
{
    // A file that cannot be made is a logged failure.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("cannot write"));
    QVERIFY(!ClipHistoryFile::save(dir.filePath("no-such-folder/clipdata.dat"), entries({"x"})));

    monitor->addClip(QStringLiteral("kept"));
    const QByteArray before = readAll(path());
    // A file-size limit makes the write of a large history fail, for any user.
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("cannot write"));
    monitor->addClip(QString(8192, QLatin1Char('L')));
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QCOMPARE(readAll(path()), before);
    QCOMPARE(monitor->getList().size(), 2);
    QCOMPARE(monitor->getList().at(1).text, QStringLiteral("kept"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ClipHistoryFile::fileName()});
}

void TestClipHistory::duplicateKeepsPlace()
{
    QSignalSpy spy(monitor, &ClipMonitor::listUpdated);
    monitor->addClip("A");
    monitor->addClip("B");
    monitor->setLockState("A", true);
    const QByteArray before = readAll(path());
    spy.clear();
    monitor->addClip("A");
    QCOMPARE(spy.size(), 1);
    QCOMPARE(textsOf(lastEmission(spy)), QStringList({"B", "A"}));
    QVERIFY(lastEmission(spy).at(1).locked);
    QCOMPARE(readAll(path()), before);
    // Exact comparison: another case is another text.
    monitor->addClip("a");
    QCOMPARE(textsOf(monitor->getList()), QStringList({"a", "B", "A"}));
}

void TestClipHistory::fullWithOldestLocked()
{
    for (int i = 0; i < 16; ++i)
        monitor->addClip(QString::number(i));
    monitor->setLockState("0", true);
    monitor->addClip("new");
    const QList<ClipData> list = monitor->getList();
    QCOMPARE(list.size(), 16);
    QCOMPARE(list.first().text, QStringLiteral("new"));
    QCOMPARE(list.last().text, QStringLiteral("0"));
    QVERIFY(list.last().locked);
    QVERIFY(!textsOf(list).contains("1"));
    QCOMPARE(ClipHistoryFile::decode(readAll(path())), list);
}

void TestClipHistory::fullOfLockedEntries()
{
    for (int i = 0; i < 16; ++i) {
        monitor->addClip(QString::number(i));
        monitor->setLockState(QString::number(i), true);
    }
    const QList<ClipData> full = monitor->getList();
    const QByteArray before = readAll(path());
    const QDateTime written = QFileInfo(path()).lastModified();
    QSignalSpy spy(monitor, &ClipMonitor::listUpdated);
    QTest::qWait(20);
    monitor->addClip("dropped");
    QCOMPARE(spy.size(), 1);
    QCOMPARE(lastEmission(spy), full);
    QCOMPARE(monitor->getList(), full);
    QCOMPARE(readAll(path()), before);
    QCOMPARE(QFileInfo(path()).lastModified(), written);
}

void TestClipHistory::twentyEntriesReadThenTrimmed()
{
    QList<ClipData> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(ClipData{QStringLiteral("e%1").arg(i), i == 18 || i == 3});
    QVERIFY(ClipHistoryFile::save(path(), twenty));
    monitor->readFromFile();
    QCOMPARE(monitor->getList(), twenty);
    monitor->addClip("next");
    const QList<ClipData> list = monitor->getList();
    QCOMPARE(list.size(), 16);
    QCOMPARE(list.first().text, QStringLiteral("next"));
    // Unlocked entries go from the old end; the locked e18 stays.
    QStringList expected{"next"};
    for (int i = 0; i < 20 && expected.size() < 16; ++i)
        if (i <= 13 || i == 18)
            expected.append(QStringLiteral("e%1").arg(i));
    QCOMPARE(textsOf(list), expected);
    QVERIFY(list.at(4).locked);  // e3
    QVERIFY(list.last().locked); // e18
}

void TestClipHistory::lockAndDeleteOfUnknownTexts()
{
    monitor->addClip("one");
    QSignalSpy spy(monitor, &ClipMonitor::listUpdated);
    const QDateTime written = QFileInfo(path()).lastModified();
    QTest::qWait(20);
    QCOMPARE(textsOf(monitor->setLockState("unknown", true)), QStringList({"one"}));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(QFileInfo(path()).lastModified(), written);
    // Deleting an unknown text writes the file unchanged.
    QFile::remove(path());
    QCOMPARE(textsOf(monitor->deleteItem("unknown")), QStringList({"one"}));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(ClipHistoryFile::decode(readAll(path())), entries({"one"}));
    // A known one goes, and every duplicate read from a file with it.
    QVERIFY(ClipHistoryFile::save(path(), entries({"x", "y", "x"})));
    monitor->readFromFile();
    QCOMPARE(textsOf(monitor->deleteItem("x")), QStringList({"y"}));
    QCOMPARE(textsOf(lastEmission(spy)), QStringList({"y"}));
}

void TestClipHistory::clearEmpties()
{
    monitor->addClip("p");
    monitor->addClip("q");
    QSignalSpy spy(monitor, &ClipMonitor::listUpdated);
    monitor->clear();
    QCOMPARE(spy.size(), 1);
    QVERIFY(lastEmission(spy).isEmpty());
    QCOMPARE(readAll(path()).toHex(), QByteArray("00000000"));
}

void TestClipHistory::truncatedFileThenNextChangeOverwrites()
{
    writeAll(path(), QByteArray::fromHex("00000001000000040061"));
    monitor->readFromFile();
    QVERIFY(monitor->getList().isEmpty());
    monitor->addClip("ab");
    QCOMPARE(readAll(path()).toHex(), QByteArray("000000010000000400610062"
                                                 "00"));
}

QTEST_GUILESS_MAIN(TestClipHistory)
#include "tst_cliphistory.moc"
