#include "TestBytes.h"
#include "TestSupport.h"

#include "table/RecoveryFile.h"
#include "table/RecoveryJournal.h"
#include "table/Sorting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;
using zanthe::test::fileBytes;

namespace {

KeywordRow row(const QByteArray& number, const QByteArray& keyword, bool checked,
               const QByteArray& google = {})
{
    return KeywordRow{number, {keyword, "s", google, "1,2", ""}, checked};
}

// Every row's links of every text, as "P T addresses" lines.
QByteArrayList linksOf(const RowStore& rows)
{
    QByteArrayList out;
    for (int i = 0; i < rows.size(); ++i)
        for (int t = 0; t < rows.textCount(); ++t)
            if (!rows.linkIds(i, t).empty())
                out << QByteArray::number(i) + ' ' + QByteArray::number(t) + ' ' +
                           rows.links(i, t).join(' ');
    return out;
}

void compareRows(const RowStore& got, const std::vector<KeywordRow>& want)
{
    QCOMPARE(size_t(got.size()), want.size());
    for (int i = 0; i < got.size(); ++i) {
        const KeywordRow row = got.row(i);
        QCOMPARE(row.caption, want[size_t(i)].caption);
        QCOMPARE(row.texts, want[size_t(i)].texts);
        QCOMPARE(row.checked, want[size_t(i)].checked);
    }
}

std::vector<KeywordRow> rowsOf(const RowStore& store)
{
    std::vector<KeywordRow> rows;
    for (const KeywordRow& r : store)
        rows.push_back(r);
    return rows;
}

std::vector<KeywordRow> rowsOf(const KeywordTableModel& model)
{
    std::vector<KeywordRow> rows;
    for (int i = 0; i < model.count(); ++i)
        rows.push_back(model.row(i));
    return rows;
}

// Runs one step of a script on the model: the ways the window changes rows.
void change(KeywordTableModel& model, const QByteArray& step)
{
    const QByteArrayList w = step.split(':');
    const auto n = [&w](int i) { return w.value(i).toInt(); };
    if (w[0] == "add") {
        for (int i = 0; i < n(1); ++i)
            model.appendRow(
                QByteArray::number(model.count() + 1),
                {"kw" + QByteArray::number((model.count() * 7919) % 1000), "", "", "", ""});
    } else if (w[0] == "import") { // more rows than a change holds: a new base
        RowStore rows;
        for (int i = 0; i < n(1); ++i)
            rows.append(KeywordRow{QByteArray::number(model.count() + i + 1),
                                   {"imported " + QByteArray::number(i % 97), "", "", "", ""},
                                   false});
        model.appendRows(std::move(rows));
    } else if (w[0] == "text") {
        model.setText(n(1), n(2), w.value(3).replace("NL", "\n"));
    } else if (w[0] == "links") { // links:P:T:a.com/x b.com (https:// in front of each)
        QByteArrayList links;
        for (const QByteArray& host : w.value(3).split(' '))
            if (!host.isEmpty())
                links << "https://" + host;
        model.setLinks(n(1), n(2), links);
    } else if (w[0] == "importLinked") { // rows that come with links
        RowStore rows;
        for (int i = 0; i < n(1); ++i) {
            rows.append(
                KeywordRow{"0", {"linked " + QByteArray::number(i), "", "", "", ""}, false});
            rows.setLinks(i, 4, {"http://l.com/" + QByteArray::number(i)});
        }
        model.appendRows(std::move(rows));
    } else if (w[0] == "caption") {
        model.setCaption(n(1), w.value(2));
    } else if (w[0] == "tick") {
        model.setChecked(n(1), true);
    } else if (w[0] == "tickEvery") { // every k-th row, as one change
        std::vector<int> positions;
        for (int i = 0; i < model.count(); i += n(1))
            positions.push_back(i);
        model.setChecked(positions, true);
    } else if (w[0] == "untickAll") {
        model.setAllChecked(false);
    } else if (w[0] == "tickAll") {
        model.setAllChecked(true);
    } else if (w[0] == "deleteChecked") {
        model.removeChecked();
    } else if (w[0] == "delete") {
        model.removeAt(n(1));
    } else if (w[0] == "deleteEvery") {
        std::vector<int> positions;
        for (int i = 0; i < model.count(); i += n(1))
            positions.push_back(i);
        model.removeAt(positions);
    } else if (w[0] == "sort") {
        sortTable(model, n(1), n(2) == 1);
    } else if (w[0] == "clear") {
        model.clear();
    } else {
        qFatal("unknown step %s", step.constData());
    }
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
        // A restore reads the files a piece (1 MiB) at a time: rows across
        // the pieces' edges, and a cell longer than a piece.
        std::vector<KeywordRow> many;
        for (int i = 1; i <= 50000; ++i)
            many.push_back(row(QByteArray::number(i), "k" + QByteArray::number(i), i % 3 == 0));
        QTest::newRow("50,000 rows") << many;
        QTest::newRow("a cell longer than a piece") << std::vector<KeywordRow>{
            row("1", "golf", true), row("2", QByteArray(3 << 20, 'k'), false, "7"),
            row("3", "tee", true)};
    }
    void roundTrip()
    {
        QFETCH(std::vector<KeywordRow>, rows);
        const RecoveryRead read = readRecovery(recoveryBytes(rows));
        QVERIFY2(read.ok, qPrintable(read.error));
        compareRows(read.rows, rows);

        // From the files: as a base, and as rows appended in the change log.
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        QVERIFY(store.write(rows).ok);
        const RecoveryRead base = store.read();
        QVERIFY2(base.ok, qPrintable(base.error));
        compareRows(base.rows, rows);
        QVERIFY(store.write(std::vector<KeywordRow>{}).ok);
        RecoveryChanges appended;
        appended.rowsAppended(base.rows, 0);
        QVERIFY(store.append(appended.bytes()).ok);
        const RecoveryRead replayed = store.read();
        QVERIFY2(replayed.ok, qPrintable(replayed.error));
        compareRows(replayed.rows, rows);
    }

    // A copy written by the first version of the format (a base and a change
    // log with appended rows, texts, numbers, ticks, a sort, a deletion and
    // the main keyword) restores to the table it held.
    void firstVersionCopyRestores()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("copy");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"recovery.kzr", "recovery.kzj"})
            QVERIFY(QFile::copy(QString(ZANTHE_TABLE_FIXTURES "/recovery-v1/") + name,
                                folder + '/' + name));
        RecoveryStore store(folder);
        QVERIFY(store.open());
        const RecoveryRead read = store.read();
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.unreadChanges, 0);
        QCOMPARE(read.mainKeyword, QByteArray("golf"));
        compareRows(read.rows, {{"2", {"golf clubs for women", "120", "15,900", "", "3,100"}, true},
                                {"1", {"golf clubs", "90", "1,811", "2,345", "700"}, false},
                                {"7", {"disc golf", "", "44", "", "9"}, false},
                                {"33", {"Golfschl\xc3\xa4ger", "", "", "", ""}, false},
                                {"x7", {"caf\xe9 golf", "", "0", "12", ""}, false},
                                {"5", {"golf \"pro\", shop", "", "", "", ""}, false}});
    }

    // A copy of the version before links (engines of its own, no links
    // lines; a change log replayed on it) restores, without links.
    void secondVersionCopyRestores()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("copy");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"recovery.kzr", "recovery.kzj"})
            QVERIFY(QFile::copy(QString(ZANTHE_TABLE_FIXTURES "/recovery-v2/") + name,
                                folder + '/' + name));
        RecoveryStore store(folder);
        QVERIFY(store.open());
        const RecoveryRead read = store.read();
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.unreadChanges, 0);
        QCOMPARE(read.mainKeyword, QByteArray("tennis"));
        QCOMPARE(read.columns, ColumnSet::withEngines({"Google", "Yahoo", "Msn", "Bing"}));
        compareRows(read.rows, {{"2", {"tennis balls", "40", "", "", "", "77"}, false},
                                {"1", {"tennis", "90", "12,345", "", "", ""}, true}});
        QVERIFY(read.rows.links().isEmpty());
        // Written again, it is the current version and comes back the same.
        const QByteArray again = recoveryBytes(read.rows, read.columns);
        QVERIFY(again.startsWith("KEYWORD ZANTHE RECOVERY 3\n"));
        compareRows(readRecovery(again).rows, rowsOf(read.rows));
    }

    // Links in the base itself come back; links lines that do not fit the
    // rows refuse the copy.
    void linksInTheBase()
    {
        RowStore rows(5);
        rows.append(KeywordRow{"1", {"a", "", "", "", ""}, false});
        rows.append(KeywordRow{"2", {"b", "", "", "", ""}, false});
        rows.setLinks(1, 3, {"http://y.com/1", "https://www.y.com/2"});
        rows.setLinks(0, 2, {"http://g.com"});
        const QByteArray bytes = recoveryBytes(rows, ColumnSet());
        QVERIFY(bytes.contains("\nlinks 2\n0 2 12\nhttp://g.com\n"));
        const RecoveryRead read = readRecovery(bytes);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(linksOf(read.rows), linksOf(rows));

        for (const QByteArray& lines : {QByteArray("links 1\n2 2 12\nhttp://g.com\n"),
                                        QByteArray("links 1\n0 5 12\nhttp://g.com\n"),
                                        QByteArray("links 2\n0 2 12\nhttp://g.com\n"),
                                        QByteArray("links 1\n0 2 99\nhttp://g.com\n")}) {
            QByteArray damaged =
                "KEYWORD ZANTHE RECOVERY 3\nengines 3\nGoogle\nYahoo\nMsn\nrows 2\n"
                "0 1 1 0 0 0 0\n1a\n0 1 1 0 0 0 0\n2b\n" +
                lines;
            damaged += "end " +
                       QCryptographicHash::hash(damaged, QCryptographicHash::Sha256).toHex() + '\n';
            const RecoveryRead refused = readRecovery(damaged);
            QVERIFY2(!refused.ok, lines.constData());
            QCOMPARE(refused.error, QString("its result links are damaged"));
        }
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
            QVERIFY(read.rows.isEmpty());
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
        QVERIFY(read.rows.isEmpty());
    }

    // Whatever the table goes through, the copy on disk (its base with its
    // change log replayed) is the table, row for row, once the journal has
    // written what it holds.
    void changeLogFollowsTheTable_data()
    {
        QTest::addColumn<QByteArrayList>("steps");
        QTest::newRow("cells and numbers") << QByteArrayList{
            "add:5", "text:2:2:1,234", "text:0:4:a NL b", "caption:3:x 9", "text:4:0:"};
        QTest::newRow("ticks") << QByteArrayList{"add:50",    "tick:3",      "tickEvery:3",
                                                 "untickAll", "tickEvery:7", "tickAll"};
        QTest::newRow("deletes") << QByteArrayList{"add:40",   "tickEvery:4", "deleteChecked",
                                                   "delete:0", "delete:29",   "deleteEvery:5"};
        QTest::newRow("sorts") << QByteArrayList{"add:30",   "text:4:2:900", "text:9:2:1,000",
                                                 "sort:1:1", "sort:3:0",     "tick:0",
                                                 "sort:0:0", "add:2"};
        QTest::newRow("large changes between small ones")
            << QByteArrayList{"add:3",    "import:5000",   "text:4000:1:88", "tickEvery:2",
                              "sort:1:1", "deleteEvery:3", "add:1",          "import:3000"};
        QTest::newRow("emptied, then new rows")
            << QByteArrayList{"add:10", "clear", "add:2", "text:1:2:5"};
        QTest::newRow("links") << QByteArrayList{"add:6",
                                                 "links:1:2:www.a.com/x/ b.com",
                                                 "links:4:4:a.com/x",
                                                 "sort:1:0",
                                                 "delete:0",
                                                 "links:2:2:c.com",
                                                 "importLinked:2",
                                                 "links:3:4:",
                                                 "import:3000",
                                                 "links:0:3:d.com"};
    }
    void changeLogFollowsTheTable()
    {
        QFETCH(QByteArrayList, steps);
        QTemporaryDir dir;
        KeywordTableModel model;
        auto store = std::make_unique<RecoveryStore>(dir.filePath("copy"));
        QVERIFY(store->open());
        const QString base = store->copyPath();
        const QString log = store->changeLogPath();
        RecoveryJournal journal(std::move(store), &model);
        journal.keep();
        for (const QByteArray& step : steps) {
            change(model, step);
            // Some changes wait for the flush, some are written at once.
            if (step.startsWith("add") || step.startsWith("sort"))
                QTest::qWait(RecoveryJournal::FlushIntervalMs + 50);
        }
        journal.sync();
        const RecoveryRead read = readRecovery(fileBytes(base), fileBytes(log));
        QVERIFY2(read.ok, qPrintable(read.error));
        compareRows(read.rows, rowsOf(model));
        QCOMPARE(linksOf(read.rows), linksOf(model.rows()));
    }

    // A change log cut anywhere (a kill during an append) gives the base
    // with the batches that are whole; a byte changed anywhere never loses
    // a change in silence; a log that names another base is ignored.
    void damagedChangeLog()
    {
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        const std::vector<KeywordRow> rows{row("1", "golf", false), row("2", "tee", true)};
        QVERIFY(store.write(rows).ok);
        const QByteArray base = fileBytes(store.copyPath());
        const QByteArray header = fileBytes(store.changeLogPath());
        RecoveryChanges first;
        first.textWritten(0, 2, "12,000");
        RecoveryChanges second;
        second.checksSet({0}, true);
        second.sorted(KeywordTableModel::Keywords, false);
        QVERIFY(store.append(first.bytes(), first.count()).ok);
        const qsizetype firstEnds = fileBytes(store.changeLogPath()).size();
        QVERIFY(store.append(second.bytes(), second.count()).ok);
        const QByteArray log = fileBytes(store.changeLogPath());

        const RecoveryRead whole = readRecovery(base, log);
        QVERIFY2(whole.ok, qPrintable(whole.error));
        QCOMPARE(whole.rows.size(), 2);
        QCOMPARE(whole.rows[0].texts[0], QByteArray("tee"));
        QCOMPARE(whole.rows[1].texts[2], QByteArray("12,000"));
        QVERIFY(whole.rows[1].checked);
        // A batch is whole once its checksum is (its last line end may be
        // missing): the log without its last byte is the whole log.
        QCOMPARE(readRecovery(base, log.chopped(1)).rows[0].texts[0], QByteArray("tee"));
        for (qsizetype cut = 0; cut < log.size() - 1; ++cut) {
            const RecoveryRead read = readRecovery(base, log.first(cut));
            QVERIFY2(read.ok, qPrintable(QString("cut at %1: %2").arg(cut).arg(read.error)));
            QCOMPARE(read.rows[0].texts[2], QByteArray(cut >= firstEnds - 1 ? "12,000" : ""));
            QCOMPARE(read.rows[0].texts[0], QByteArray("golf")); // never half a batch
            QCOMPARE(read.unreadChanges, 0);
        }
        for (qsizetype at = 0; at < log.size(); ++at) {
            for (const char bit : {char(0x01), char(0x20)}) {
                QByteArray changed = log;
                changed[at] = char(changed[at] ^ bit);
                const RecoveryRead read = readRecovery(base, changed);
                const QString where = QString("bit %1 of byte %2").arg(int(bit)).arg(at);
                QVERIFY2(read.ok, qPrintable(where + ": " + read.error));
                QCOMPARE(read.rows.size(), 2);
                const bool complete = read.rows[0].texts[0] == "tee" && read.rows[1].checked;
                QVERIFY2(complete || read.unreadChanges > 0, qPrintable(where));
            }
        }
        QVERIFY(store.write(rows).ok);                // a new base: the old log names the old one
        QVERIFY(fileBytes(store.copyPath()) == base); // same rows, same base
        const RecoveryRead other = readRecovery(recoveryBytes({row("9", "other", false)}), log);
        QVERIFY(other.ok);
        QCOMPARE(other.rows.size(), 1);
        QCOMPARE(other.rows[0].texts[0], QByteArray("other"));
    }

    // Damage in the change log keeps the base and the batches before it, and
    // counts the changes it could not read, those of whole batches after
    // it included; a batch a kill cut short at the end costs nothing to say.
    void changeLogDamage_data()
    {
        QTest::addColumn<QString>("damage"); // what is done to the log
        QTest::addColumn<int>("applied");    // whole batches replayed
        QTest::addColumn<int>("unread");
        QTest::newRow("header: a bit of the base's name") << "flip:header:30" << 0 << 4;
        QTest::newRow("header: its check") << "flip:header:100" << 3 << 0;
        QTest::newRow("first batch: a bit of its changes") << "flip:1:4" << 0 << 4;
        QTest::newRow("first batch: length past the end") << "length:1" << 0 << 4;
        QTest::newRow("second batch: a bit of its changes") << "flip:2:4" << 1 << 3;
        QTest::newRow("second batch: length past the end") << "length:2" << 1 << 3;
        QTest::newRow("last batch: a bit of its changes") << "flip:3:4" << 2 << 1;
        QTest::newRow("last batch: length past the end") << "length:3" << 2 << 1;
        QTest::newRow("last batch cut short") << "cut:3" << 2 << 0;
    }
    void changeLogDamage()
    {
        QFETCH(QString, damage);
        QFETCH(int, applied);
        QFETCH(int, unread);
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        QVERIFY(store.write({row("1", "golf", false), row("2", "tee", false)}).ok);
        // Three batches of 1, 2 and 1 changes, each ticking one more row.
        std::vector<qsizetype> starts{fileBytes(store.changeLogPath()).size()};
        RecoveryChanges batches[3];
        batches[0].textWritten(0, 2, "12,000");
        batches[1].checksSet({0}, true);
        batches[1].textWritten(1, 2, "5");
        batches[2].checksSet({1}, true);
        for (const RecoveryChanges& b : batches) {
            QVERIFY(store.append(b.bytes(), b.count()).ok);
            starts.push_back(fileBytes(store.changeLogPath()).size());
        }
        QByteArray log = fileBytes(store.changeLogPath());
        const QStringList how = damage.split(':');
        const int batch = how.value(1).toInt();
        if (how[0] == "flip") {
            const qsizetype at = how[1] == "header"
                                     ? how[2].toInt()
                                     : starts[size_t(batch - 1)] + how[2].toInt() + 12;
            log[at] = char(log[at] ^ 0x01);
        } else if (how[0] == "length") { // "batch L N": L made a million bytes longer
            log.insert(starts[size_t(batch - 1)] + 6, "1000000");
        } else {
            log.chop(5);
        }
        const RecoveryRead read = readRecovery(fileBytes(store.copyPath()), log);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.unreadChanges, unread);
        QCOMPARE(read.rows[0].texts[2], QByteArray(applied >= 1 ? "12,000" : ""));
        QCOMPARE(read.rows[0].checked, applied >= 2);
        QCOMPARE(read.rows[1].texts[2], QByteArray(applied >= 2 ? "5" : ""));
        QCOMPARE(read.rows[1].checked, applied >= 3);
    }

    // A change that does not fit the rows (a position past the end) refuses
    // the copy rather than guessing.
    void changeThatDoesNotFit_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::newRow("text past the end") << QByteArray("t 2 0 1\nx\n");
        QTest::newRow("text index") << QByteArray("t 0 5 1\nx\n");
        QTest::newRow("length past the end") << QByteArray("t 0 0 99\nx\n");
        QTest::newRow("ranges backwards") << QByteArray("k 1 2\n1 1\n0 0\n");
        QTest::newRow("range past the end") << QByteArray("r 1\n0 2\n");
        QTest::newRow("huge range count") << QByteArray("k 1 999999999999\n0 0\n");
        QTest::newRow("no such column") << QByteArray("s 6 1\n");
        QTest::newRow("unknown change") << QByteArray("z\n");
        QTest::newRow("appended rows missing") << QByteArray("a 3\n0 0 0 0 0 0 0\n\n");
    }
    void changeThatDoesNotFit()
    {
        QFETCH(QByteArray, changes);
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        QVERIFY(store.write({row("1", "golf", false), row("2", "tee", true)}).ok);
        QVERIFY(store.append(changes).ok);
        QVERIFY(store.append("K 1\n").ok); // not the last batch, so not taken for a cut one
        const RecoveryRead read = store.read();
        QVERIFY(!read.ok);
        QVERIFY2(read.error.contains("change log"), qPrintable(read.error));
    }

    // Copies set aside, unreadable or declined, keep only the five newest
    // of their kind, each base with its change log.
    void fiveKeptAside()
    {
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        for (int day = 1; day <= 7; ++day) {
            QVERIFY(store.write({row(QByteArray::number(day), "golf", false)}).ok);
            QVERIFY(store.append("K 1\n").ok);
            QVERIFY(!store.moveAside(QDateTime(QDate(2026, 5, day), QTime(9, 0)), "declined")
                         .isEmpty());
        }
        QVERIFY(store.write({row("8", "golf", false)}).ok);
        QVERIFY(
            !store.moveAside(QDateTime(QDate(2026, 5, 8), QTime(9, 0)), "unreadable").isEmpty());
        QDir folder(dir.filePath("copy"));
        QCOMPARE(folder.entryList({"recovery-declined-*.kzr"}, QDir::Files, QDir::Name),
                 (QStringList{"recovery-declined-2026-05-03-090000.kzr",
                              "recovery-declined-2026-05-04-090000.kzr",
                              "recovery-declined-2026-05-05-090000.kzr",
                              "recovery-declined-2026-05-06-090000.kzr",
                              "recovery-declined-2026-05-07-090000.kzr"}));
        QCOMPARE(folder.entryList({"recovery-declined-*.kzj"}, QDir::Files).size(), 5);
        QCOMPARE(folder.entryList({"recovery-unreadable-*.kzr"}, QDir::Files).size(), 1);
        const RecoveryRead newest =
            readRecovery(fileBytes(folder.filePath("recovery-declined-2026-05-07-090000.kzr")),
                         fileBytes(folder.filePath("recovery-declined-2026-05-07-090000.kzj")));
        QVERIFY(newest.ok);
        QCOMPARE(newest.rows[0].caption, QByteArray("7"));
        QVERIFY(newest.rows[0].checked);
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
