#include "TestSupport.h"

#include "table/RecoveryFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;

namespace {

KeywordRow row(const QByteArray& number, const QByteArray& keyword, bool checked,
               const QByteArray& google = {})
{
    return KeywordRow{number, {keyword, "s", google, "1,2", ""}, checked};
}

void compareRows(const std::vector<KeywordRow>& got, const std::vector<KeywordRow>& want)
{
    QCOMPARE(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].caption, want[i].caption);
        QCOMPARE(got[i].texts, want[i].texts);
        QCOMPARE(got[i].checked, want[i].checked);
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

Q_DECLARE_METATYPE(std::vector<zanthe::KeywordRow>)

class TestRecoveryFile final : public QObject {
    Q_OBJECT
private slots:
    // Every byte comes back: line ends, NUL, spaces and digits inside texts
    // cannot be taken for the format's own.
    void roundTrip_data()
    {
        QTest::addColumn<std::vector<KeywordRow>>("rows");
        QTest::newRow("no rows") << std::vector<KeywordRow>{};
        QTest::newRow("plain") << std::vector<KeywordRow>{row("1", "golf", false, "12,000"),
                                                          row("2", "soccer", true)};
        QTest::newRow("format-like texts") << std::vector<KeywordRow>{
            row("7", "a\nb\r\n1 2 3 4 5 6\nend 00\n", true),
            row("", QByteArray("nul\0in", 6), false), row("x y", "rows 9\n", true)};
        QTest::newRow("not UTF-8") << std::vector<KeywordRow>{row("3", "caf\xe9 \xff\xfe", false)};
        std::vector<KeywordRow> many;
        for (int i = 1; i <= 5000; ++i)
            many.push_back(row(QByteArray::number(i), "k" + QByteArray::number(i), i % 3 == 0));
        QTest::newRow("5000 rows") << many;
    }
    void roundTrip()
    {
        QFETCH(std::vector<KeywordRow>, rows);
        const RecoveryRead read = readRecovery(recoveryBytes(rows));
        QVERIFY2(read.ok, qPrintable(read.error));
        compareRows(read.rows, rows);
    }

    // A copy cut at any length (a power cut mid-write on a file system
    // without atomic renames), or with any byte changed, is refused.
    void damagedCopyIsRefused()
    {
        const QByteArray whole =
            recoveryBytes({row("1", "golf", true, "12"), row("2", "x\ny", false)});
        QVERIFY(readRecovery(whole).ok);
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const RecoveryRead read = readRecovery(whole.first(cut));
            QVERIFY2(!read.ok, qPrintable(QString("cut at %1").arg(cut)));
            QVERIFY(read.rows.empty());
            QVERIFY(!read.error.isEmpty());
        }
        for (qsizetype at = 0; at < whole.size(); ++at) {
            QByteArray changed = whole;
            changed[at] = char(changed[at] ^ 0x01);
            QVERIFY2(!readRecovery(changed).ok, qPrintable(QString("byte %1").arg(at)));
        }
        QCOMPARE(readRecovery(whole.first(whole.size() / 2)).error, QString("it ends early"));
        QCOMPARE(readRecovery("golf\nsoccer\n").error,
                 QString("it is not a recovery copy of this program"));
    }

    // A stated row count or length larger than the file, with a checksum
    // that matches, is still refused without reading out of bounds.
    void lyingCountsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("huge row count") << QByteArray("rows 999999999999999\n");
        QTest::newRow("huge length") << QByteArray("rows 1\n0 999999999 0 0 0 0 0\n\n");
        QTest::newRow("negative length") << QByteArray("rows 1\n0 -1 0 0 0 0 0\n\n");
        QTest::newRow("too few fields") << QByteArray("rows 1\n0 0 0 0 0 0\n\n");
        QTest::newRow("more than its rows") << QByteArray("rows 0\nextra\n");
        QTest::newRow("fewer rows") << QByteArray("rows 2\n0 1 0 0 0 0 0\nx\n");
    }
    void lyingCountsAreRefused()
    {
        QFETCH(QByteArray, body);
        QByteArray bytes = "KEYWORD ZANTHE RECOVERY 1\n" + body;
        bytes +=
            "end " + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
        const RecoveryRead read = readRecovery(bytes);
        QVERIFY(!read.ok);
        QVERIFY(read.rows.empty());
    }

    // The store: one program per folder, a copy replaced whole, an unusable
    // copy moved aside under a dated name and never removed.
    void store()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("cache/keyword-zanthe");
        RecoveryStore first(folder);
        QVERIFY(!first.write({row("1", "a", false)}).ok); // not open: never written
        QVERIFY2(first.open(), qPrintable(first.error()));
        QVERIFY(!first.hasCopy());

        RecoveryStore second(folder);
        QVERIFY(!second.open());
        QVERIFY2(second.error().contains("another running copy"), qPrintable(second.error()));
        QVERIFY(!second.isOpen());

        const std::vector<KeywordRow> rows{row("1", "golf", true, "5"), row("2", "tee", false)};
        QVERIFY(first.write(rows).ok);
        QVERIFY(first.hasCopy());
        const RecoveryRead read = first.read();
        QVERIFY2(read.ok, qPrintable(read.error));
        compareRows(read.rows, rows);
        QCOMPARE(QDir(folder).entryList({"*.kzr"}, QDir::Files), QStringList{"recovery.kzr"});

        const QByteArray cut = fileBytes(first.copyPath()).chopped(20);
        QFile f(first.copyPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cut);
        f.close();
        QVERIFY(!first.read().ok);
        const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
        const QString aside = first.moveAside(when);
        QCOMPARE(QFileInfo(aside).fileName(), QString("recovery-unreadable-2026-03-04-050607.kzr"));
        QCOMPARE(fileBytes(aside), cut);
        QVERIFY(!first.hasCopy());
        // A second one in the same second keeps the first.
        QVERIFY(first.write(rows).ok);
        const QString again = first.moveAside(when);
        QCOMPARE(QFileInfo(again).fileName(),
                 QString("recovery-unreadable-2026-03-04-050607-2.kzr"));
        QCOMPARE(fileBytes(aside), cut);

        QVERIFY(first.write(rows).ok);
        QVERIFY(first.remove());
        QVERIFY(!first.hasCopy());
        QVERIFY(first.remove()); // none left is fine
    }
};

ZANTHE_TEST(TestRecoveryFile)
#include "tst_recoveryfile.moc"
