// The table's columns described once: a further engine is a column of the
// model, of every save form, of the recovery copy and of a results file read
// back, and the built-in set stays what files have always held.
#include "TestSupport.h"

#include "table/ColumnSet.h"
#include "table/CsvExport.h"
#include "table/KeywordTableModel.h"
#include "table/RecoveryFile.h"
#include "table/ResultsFile.h"
#include "table/Sorting.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace zanthe;

Q_DECLARE_METATYPE(zanthe::ResultsForm)

namespace {

const QByteArrayList FourEngines{"Google", "Yahoo", "Msn", "Bing"};

// A table with a Bing column after the built-in engines.
void fillFourEngines(KeywordTableModel& model)
{
    model.setColumns(ColumnSet::withEngines(FourEngines));
    model.appendRow("1", {"golf clubs", "90", "1,811", "2,345", "700", "4,400"});
    model.appendRow("2", {"=cmd|' /C calc'!A0", "", "15", "", "3", ""});
    model.appendRow("3", {"caf\xe9 golf", "", "", "12", "", "7"});
}

QByteArray written(const KeywordTableModel& model, ResultsForm form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const CsvWriteResult result = writeResults(&buffer, model, form);
    return result.ok ? buffer.data() : QByteArray();
}

QList<QByteArrayList> rowsOf(const RowStore& rows)
{
    QList<QByteArrayList> out;
    for (const KeywordRow& r : rows) {
        QByteArrayList cells{r.caption};
        for (const QByteArray& t : r.texts)
            cells << t;
        out << cells;
    }
    return out;
}

} // namespace

class TestColumnSet final : public QObject {
    Q_OBJECT
private slots:
    // Engine names: kept in order, each once whatever its letter case, at
    // most eight, never a fixed column's name.
    void engineNames_data()
    {
        QTest::addColumn<QByteArrayList>("given");
        QTest::addColumn<QByteArrayList>("engines");
        QTest::newRow("built-in") << ColumnSet::builtInEngines() << ColumnSet::builtInEngines();
        QTest::newRow("one more") << FourEngines << FourEngines;
        QTest::newRow("repeated, another case")
            << QByteArrayList{"Google", "google", "Bing"} << QByteArrayList{"Google", "Bing"};
        QTest::newRow("a fixed column's name")
            << QByteArrayList{"Searches", "Bing"} << QByteArrayList{"Bing"};
        QTest::newRow("empty name") << QByteArrayList{"", "Bing"} << QByteArrayList{"Bing"};
        QByteArrayList ten;
        for (int i = 0; i < 10; ++i)
            ten << "E" + QByteArray::number(i);
        QTest::newRow("more than eight") << ten << ten.mid(0, ColumnSet::MaxEngines);
    }
    void engineNames()
    {
        QFETCH(QByteArrayList, given);
        QFETCH(QByteArrayList, engines);
        const ColumnSet set = ColumnSet::withEngines(given);
        QCOMPARE(set.engineNames(), engines);
        QCOMPARE(set.textCount(), 2 + engines.size());
        QCOMPARE(set.headers().mid(0, 3), (QByteArrayList{"No", "Keywords", "Searches"}));
    }

    // The model shows the set's columns; taking another set keeps each
    // row's texts by header and drops the others, as a model should tell
    // its views.
    void modelTakesAnotherSet()
    {
        KeywordTableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fillFourEngines(model);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QString("Bing"));
        QCOMPARE(model.data(model.index(0, 6)).toString(), QString("4,400"));
        sortTable(model, 6, false);
        QCOMPARE(model.text(0, 5), QByteArray("4,400"));
        QCOMPARE(model.text(1, 5), QByteArray("7"));

        model.setColumns(ColumnSet::withEngines({"Bing", "Google"}));
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.row(0).texts,
                 (std::vector<QByteArray>{"golf clubs", "90", "4,400", "1,811"}));
        model.setColumns(ColumnSet());
        QCOMPARE(model.row(0).texts,
                 (std::vector<QByteArray>{"golf clubs", "90", "1,811", "", ""}));
    }

    // Rows of a file with an engine the table lacks bring its column along;
    // the table's own engines keep their place.
    void rowsWithAnotherEngineKeepTheirCounts()
    {
        KeywordTableModel model;
        model.appendRow("1", {"tee", "", "5", "6", "7"});
        const ColumnSet fileColumns = ColumnSet::withEngines({"Bing", "Msn"});
        RowStore rows(fileColumns.textCount());
        rows.append(KeywordRow{"2", {"ball", "3", "40", "8"}, false});
        model.appendRows(std::move(rows), fileColumns);
        QCOMPARE(model.columns().engineNames(), FourEngines);
        QCOMPARE(model.row(0).texts, (std::vector<QByteArray>{"tee", "", "5", "6", "7", ""}));
        QCOMPARE(model.row(1).texts, (std::vector<QByteArray>{"ball", "3", "", "", "8", "40"}));
    }

    // Every save form writes the fourth engine after the others and reads it
    // back as it was written.
    void savedAndReadBack_data()
    {
        QTest::addColumn<ResultsForm>("form");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("CSV") << ResultsForm::Csv
                             << QByteArray("\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\","
                                           "\"Msn\",\"Bing\"\r\n");
        QTest::newRow("CSV for Excel")
            << ResultsForm::ExcelCsv
            << QByteArray("\xef\xbb\xbf\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\","
                          "\"Msn\",\"Bing\"\r\n");
        QTest::newRow("tab-separated")
            << ResultsForm::TabSeparated
            << QByteArray("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\tBing\r\n");
    }
    void savedAndReadBack()
    {
        QFETCH(ResultsForm, form);
        QFETCH(QByteArray, header);
        KeywordTableModel model;
        fillFourEngines(model);
        const QByteArray bytes = written(model, form);
        QVERIFY(bytes.startsWith(header));
        QCOMPARE(resultsFormOf(bytes), std::optional<ResultsForm>(form));
        const ResultsRead read = readResults(bytes);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.columns, model.columns());
        if (form == ResultsForm::ExcelCsv) { // counts as plain digits, the rest as it was
            QCOMPARE(read.rows.row(0).texts[5], QByteArray("4400"));
            QCOMPARE(read.rows.row(1).texts[0], model.text(1, 0));
        } else {
            QCOMPARE(rowsOf(read.rows), rowsOf(model.rows()));
        }
        // A count column that holds words is named by its header.
        const QByteArray bad = header + "\"1\",\"x\",\"\",\"\",\"\",\"\",\"many\"\r\n";
        if (form == ResultsForm::Csv)
            QVERIFY(readResults(bad).error.contains("its Bing count \"many\""));
    }

    // An engine whose name opens a formula is guarded in the header like any
    // cell, and read back by its own name.
    void engineNamedLikeAFormula_data()
    {
        QTest::addColumn<ResultsForm>("form");
        QTest::newRow("CSV") << ResultsForm::Csv;
        QTest::newRow("CSV for Excel") << ResultsForm::ExcelCsv;
        QTest::newRow("tab-separated") << ResultsForm::TabSeparated;
    }
    void engineNamedLikeAFormula()
    {
        QFETCH(ResultsForm, form);
        KeywordTableModel model;
        model.setColumns(ColumnSet::withEngines({"Google", "=Bing", "'-x"}));
        model.appendRow("1", {"tee", "", "5", "6", "7"});
        const ResultsRead read = readResults(written(model, form));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.columns, model.columns());
        // Two names that are one once unguarded are one engine twice.
        const QByteArray twice = "No\tKeywords\tSearches\t=x\t'=x\r\n1\tk\t\t1\t2\r\n";
        QVERIFY(!resultsFormOf(twice));
        QVERIFY(!readResults(twice).ok);
    }

    // Headers that are not the results header stay keyword lists.
    void notAResultsHeader_data()
    {
        QTest::addColumn<QByteArrayList>("header");
        QTest::newRow("an engine twice")
            << QByteArrayList{"No", "Keywords", "Searches", "Bing", "bing"};
        QTest::newRow("an empty engine")
            << QByteArrayList{"No", "Keywords", "Searches", "Google", ""};
        QTest::newRow("no Searches") << QByteArrayList{"No", "Keywords", "Google"};
        QByteArrayList nine{"No", "Keywords", "Searches"};
        for (int i = 0; i < 9; ++i)
            nine << "E" + QByteArray::number(i);
        QTest::newRow("nine engines") << nine;
    }
    void notAResultsHeader()
    {
        QFETCH(QByteArrayList, header);
        QVERIFY(!resultsColumnsOf(header));
        QVERIFY(!resultsFormOf(csvLine(header)));
    }

    // The recovery copy names its engines; one of the first version (the
    // built-in engines) is read, and the next base names them.
    void recoveryCopyNamesItsEngines()
    {
        KeywordTableModel model;
        fillFourEngines(model);
        QTemporaryDir dir;
        RecoveryStore store(dir.filePath("copy"));
        QVERIFY(store.open());
        QVERIFY(store.write(model.rows(), "golf", model.columns()).ok);
        RecoveryChanges changes;
        changes.textWritten(2, 5, "99");
        changes.sorted(6, true);
        QVERIFY(store.append(changes.bytes(), changes.count()).ok);
        model.setText(2, 5, "99");
        sortTable(model, 6, true);
        const RecoveryRead read = store.read();
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.columns, model.columns());
        QCOMPARE(rowsOf(read.rows), rowsOf(model.rows()));

        const QByteArray v2 = recoveryBytes(model.rows(), model.columns());
        QVERIFY(v2.startsWith("KEYWORD ZANTHE RECOVERY 3\nengines 4\nGoogle\nYahoo\nMsn\nBing\n"));
        QVERIFY(readRecovery(v2).ok);
        // Another count of engines than its rows hold is damage.
        QByteArray lying = v2;
        lying.replace("engines 4\nGoogle\nYahoo\nMsn\nBing\n", "engines 3\nGoogle\nYahoo\nMsn\n");
        lying.truncate(lying.lastIndexOf("end "));
        lying +=
            "end " + QCryptographicHash::hash(lying, QCryptographicHash::Sha256).toHex() + '\n';
        QVERIFY(!readRecovery(lying).ok);
    }
};

ZANTHE_TEST(TestColumnSet)
#include "tst_columnset.moc"
