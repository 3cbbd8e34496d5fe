#include "TestSupport.h"

#include "table/KeywordFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace zanthe;

class TestKeywordFile final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("lines");
        const QByteArrayList three{"golf", "soccer", "golf clubs"};
        QTest::newRow("CR LF") << QByteArray("golf\r\nsoccer\r\ngolf clubs\r\n") << three;
        QTest::newRow("LF only") << QByteArray("golf\nsoccer\ngolf clubs\n") << three;
        QTest::newRow("CR only") << QByteArray("golf\rsoccer\rgolf clubs\r") << three;
        QTest::newRow("no final break") << QByteArray("golf\r\nsoccer\ngolf clubs") << three;
        QTest::newRow("blank line")
            << QByteArray("golf\r\n\r\nsoccer\r\n") << QByteArrayList{"golf", "", "soccer"};
        QTest::newRow("nothing trimmed or split")
            << QByteArray("  golf, soccer \t\r\n\xef\xbb\xbf\"x\"\r\n")
            << QByteArrayList{"  golf, soccer \t", "\xef\xbb\xbf\"x\""};
        QTest::newRow("UTF-8 byte-order mark dropped")
            << QByteArray("\xef\xbb\xbfgolf\n") << QByteArrayList{"golf"};
        // Notepad's "Unicode": UTF-16 with its mark, either byte order;
        // stored as UTF-8.
        QTest::newRow("UTF-16 LE")
            << QByteArray("\xff\xfeg\0\xe9\0\r\0\n\0\x3d\xd8\x00\xde\n\0", 16)
            << QByteArrayList{"g\xc3\xa9", "\xf0\x9f\x98\x80"};
        QTest::newRow("UTF-16 BE")
            << QByteArray("\xfe\xff\0g\0\xe9\0\n\0x", 10) << QByteArrayList{"g\xc3\xa9", "x"};
        // Without its mark, UTF-16 shows itself by NULs on one side of
        // every pair.
        QTest::newRow("UTF-16 LE without a mark")
            << QByteArray("g\0o\0l\0f\0\r\0\n\0\xe9\0", 14) << QByteArrayList{"golf", "\xc3\xa9"};
        QTest::newRow("UTF-16 BE without a mark")
            << QByteArray("\0g\0o\0\n\0x", 8) << QByteArrayList{"go", "x"};
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
        QTest::newRow("one line break") << QByteArray("\r\n") << QByteArrayList{""};
    }

    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, lines);
        const QString path = writeFile(QTest::currentDataTag() + QString(".txt"), bytes);
        QVERIFY(keywordFileExists(path));
        const KeywordFileRead read = readKeywordFile(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.lines.toList(), lines);
    }

    // A line holding a NUL byte refuses the list, naming the line: nothing
    // after it is dropped in silence.
    void nulRefusesTheList_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("inside line 2") << QByteArray("golf\r\nsoc") + '\0' + "cer\r\nx\r\n" << 2;
        QTest::newRow("first byte") << '\0' + QByteArray("golf\n") << 1;
        QTest::newRow("after lone CRs and a blank line") << QByteArray("a\rb\r\n\nc") + '\0' << 4;
        QTest::newRow("all NULs") << QByteArray(4096, '\0') << 1;
        QTest::newRow("U+0000 in UTF-16") << QByteArray("\xff\xfeg\0\n\0o\0\0\0\n\0", 12) << 2;
    }
    void nulRefusesTheList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const KeywordFileRead read = readKeywordFile(writeFile("nul.txt", bytes));
        QVERIFY(!read.ok);
        QCOMPARE(read.error, QString("line %1 holds a NUL byte").arg(line));
        QVERIFY(read.lines.isEmpty());
    }

    // A sparse file of a terabyte is refused at its first NUL, not read
    // (nor held) whole.
    void sparseFileRefusedAtOnce()
    {
        const QString path = writeFile("sparse.txt", "golf\n");
        if (::truncate(QFile::encodeName(path).constData(), qint64(1) << 40) != 0)
            QSKIP("this file system holds no sparse file of 1 TiB");
        const KeywordFileRead read = readKeywordFile(path);
        QVERIFY(!read.ok);
        QCOMPARE(read.error, QString("line 2 holds a NUL byte"));
        QVERIFY(QFile::remove(path));
    }

    // A line over 1 MiB is refused, naming the line; one of exactly 1 MiB
    // is a keyword like any other.
    void overlongLine()
    {
        const QByteArray mib(1 << 20, 'k');
        const KeywordFileRead refused =
            readKeywordFile(writeFile("long.txt", "golf\r\n\r\n" + mib + "k\nsoccer\n"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, QString("line 3 is longer than 1 MiB"));
        QVERIFY(refused.lines.isEmpty());
        const KeywordFileRead taken = readKeywordFile(writeFile("mib.txt", "golf\n" + mib));
        QVERIFY2(taken.ok, qPrintable(taken.error));
        QCOMPARE(taken.lines.toList(), QByteArrayList({"golf", mib}));
    }

    // Special files are refused at once, never read without end: a FIFO
    // would block, /dev/zero would never end.
    void specialFiles()
    {
        const QString fifo = m_dir.filePath("fifo.txt");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = m_dir.filePath("zero.txt");
        QVERIFY(QFile::link("/dev/zero", zero));
        for (const QString& path : {fifo, zero}) {
            const KeywordFileRead read = readKeywordFile(path);
            QVERIFY(!read.ok);
            QCOMPARE(read.error, QString("Not a regular file"));
        }
    }

    // A list another program is still appending to is read as it stood when
    // it was opened, not followed for as long as the other program writes.
    // The writer here appends a block each time the file is read from
    // (inotify), so a read that went on past the size at open would meet
    // more lines at every step, up to 64 MiB of them.
    void listStillBeingWritten()
    {
        constexpr int KeptLines = 1000000;
        QByteArray kept;
        for (int i = 0; i < KeptLines; ++i)
            kept += "kept " + QByteArray::number(i) + '\n';
        const QString path = writeFile("growing.txt", kept);
        const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        QVERIFY(events >= 0);
        auto closeEvents = qScopeGuard([events] { ::close(events); });
        QVERIFY(::inotify_add_watch(events, QFile::encodeName(path).constData(), IN_ACCESS) >= 0);
        const QByteArray block = QByteArray("appended\n").repeated(1 << 16);
        std::atomic<bool> stop = false;
        std::atomic<qint64> appended = 0;
        std::thread writer([&] {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
                return;
            char drained[4096];
            pollfd watch{events, POLLIN, 0};
            while (!stop && appended < (64 << 20)) {
                if (::poll(&watch, 1, 20) <= 0)
                    continue;
                while (::read(events, drained, sizeof drained) > 0) {
                }
                if (out.write(block) != block.size())
                    return;
                appended += block.size();
            }
        });
        auto joinWriter = qScopeGuard([&] {
            stop = true;
            writer.join();
        });

        const KeywordFileRead read = readKeywordFile(path);
        QTRY_VERIFY(appended > 0); // the file grew as it was read
        joinWriter.dismiss();
        stop = true;
        writer.join();

        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.lines.size(), KeptLines);
        QCOMPARE(read.lines.at(0), QByteArray("kept 0"));
        QCOMPARE(read.lines.at(KeptLines - 1), "kept " + QByteArray::number(KeptLines - 1));
        QVERIFY(QFileInfo(path).size() > kept.size());
    }

    void existence()
    {
        QVERIFY(keywordFileExists(writeFile("any name.dat", "golf")));
        QVERIFY(!keywordFileExists(m_dir.path())); // a folder is no file
        QVERIFY(!keywordFileExists(m_dir.filePath("missing.txt")));
        QVERIFY(!keywordFileExists(QString()));
    }

    void readFailures()
    {
        const KeywordFileRead missing = readKeywordFile(m_dir.filePath("missing.txt"));
        QVERIFY(!missing.ok);
        QVERIFY(!missing.error.isEmpty());
        QVERIFY(missing.lines.isEmpty());

        const KeywordFileRead folder = readKeywordFile(m_dir.path());
        QVERIFY(!folder.ok);
        QVERIFY(!folder.error.isEmpty());

        // A file that opens but fails while being read: Linux refuses reads
        // of the unmapped first page of a process's own memory.
        if (!QFile::exists("/proc/self/mem"))
            QSKIP("no /proc/self/mem here");
        const KeywordFileRead broken = readKeywordFile("/proc/self/mem");
        QVERIFY(!broken.ok);
        QVERIFY(!broken.error.isEmpty());
        QVERIFY(broken.lines.isEmpty());
    }

    void numbering()
    {
        const zanthe::RowStore rows = keywordRowsFromLines(
            zanthe::TextColumn::fromTextLines("golf\nsoccer\r\ngolf clubs"), 11);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].caption, QByteArray("11"));
        QCOMPARE(rows[2].caption, QByteArray("13"));
        QCOMPARE(rows[2].texts[0], QByteArray("golf clubs"));
        for (const KeywordRow& r : rows) {
            QVERIFY(!r.checked);
            for (size_t t = 1; t < r.texts.size(); ++t)
                QVERIFY(r.texts[t].isEmpty());
        }
    }
};

ZANTHE_TEST(TestKeywordFile)
#include "tst_keywordfile.moc"
