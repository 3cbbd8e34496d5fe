/*
 * Checks the reading and writing of results files from the outside. resultsFormOf decides from the
 * leading bytes whether input is a results file and in which form. readResults parses a whole file
 * into rows, columns and links, or gives an error naming the line. writeResults saves a
 * KeywordTableModel into a QBuffer. Most cases make a round trip: write a model, read the bytes
 * back, load them into a second model with appendRows and write again, expecting identical bytes.
 */
#include "TestSupport.h"

#include "table/KeywordTableModel.h"
#include "table/ResultsFile.h"

#include <QBuffer>

#include <QTest>

using namespace zanthe;

namespace {
// The header of a results file with the six base column names, each quoted; the tests add line
// ends, extra columns or a byte-order mark to it to build each form.
const QByteArray Quoted = "\"No\",\"Keywords\",\"Searches\",\"Google\",\"Yahoo\",\"Msn\"";
} // namespace

// Each private slot is one QTest function; a slot with a _data partner runs once for every row
// that partner adds, fetching its values with QFETCH.
class TestResultsFile final : public QObject {
    Q_OBJECT
private slots:
    // What counts as a results file: the header line in any of the forms a
    // results file takes, or as a spreadsheet saves it again; anything
    // else is a keyword list.
    void form_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("form"); // -1: a keyword list
        // A CRLF after the header is enough; no data row is needed to recognise the form.
        QTest::newRow("CSV") << Quoted + "\r\n" << int(ResultsForm::Csv);
        // Bare LF line ends and a data row after the header do not change the form.
        QTest::newRow("CSV, LF") << Quoted + "\n\"1\",\"a\",\"\",\"\",\"\",\"\"\n"
                                 << int(ResultsForm::Csv);
        QTest::newRow("header only, no line end") << Quoted << int(ResultsForm::Csv);
        QTest::newRow("unquoted, as a spreadsheet saves it")
            << QByteArray("No,Keywords,Searches,Google,Yahoo,Msn\r\n") << int(ResultsForm::Csv);
        // The same header behind a UTF-8 byte-order mark is the spreadsheet form rather than plain
        // CSV.
        QTest::newRow("Excel") << "\xef\xbb\xbf" + Quoted + "\r\n" << int(ResultsForm::ExcelCsv);
        QTest::newRow("tabs") << QByteArray("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\r\n")
                              << int(ResultsForm::TabSeparated);
        QTest::newRow("a list") << QByteArray("golf clubs\ntennis\n") << -1;
        // Only a whole header counts: a list whose first line is the first column name is still a
        // list.
        QTest::newRow("a list starting with No") << QByteArray("No\nKeywords\n") << -1;
        // One more quoted column after the six is taken as another engine, and the file is still a
        // results file.
        QTest::newRow("header with an engine more") << Quoted + ",\"Bing\"\r\n"
                                                    << int(ResultsForm::Csv);
        // An extra column that repeats an engine name already present is refused, so the bytes are
        // taken for a list.
        QTest::newRow("header with a column more, twice") << Quoted + ",\"Msn\"\r\n" << -1;
        // Column names are matched with their case, so a lower-cased header is no header.
        QTest::newRow("header in another case") << Quoted.toLower() + "\r\n" << -1;
        // Links columns may follow the counts, one per engine.
        QTest::newRow("with links") << Quoted + ",\"Msn Links\",\"Google Links\"\r\n"
                                    << int(ResultsForm::Csv);
        QTest::newRow("links of no engine") << Quoted + ",\"Bing Links\"\r\n"
                                            << int(ResultsForm::Csv); // an engine named so
        // Once a links column has appeared, a later engine column makes the header unrecognised.
        QTest::newRow("an engine after links") << Quoted + ",\"Msn Links\",\"Bing\"\r\n" << -1;
        QTest::newRow("links twice") << Quoted + ",\"Msn Links\",\"Msn Links\"\r\n" << -1;
        // Empty input gives no form, not an error.
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void form()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, form);
        // resultsFormOf returns an empty optional for anything that is not a results header; -1
        // stands for that here.
        const std::optional<ResultsForm> found = resultsFormOf(bytes);
        QCOMPARE(found ? int(*found) : -1, form);
    }

    // Fields as RFC 4180 has them, into the columns they came from.
    void fields()
    {
        // The body mixes CRLF, LF and bare CR line ends, a quoted field holding a comma, doubled
        // quotes and a CRLF, counts written with a comma, a blank and an apostrophe, and two empty
        // lines at the end.
        const ResultsRead read =
            readResults(Quoted + "\r\n"
                                 "\"1\",\"a,\"\"b\"\"\r\nc\",\"1,234\",\"69 762\",\"1'000\",\"\"\n"
                                 "2,plain,,12,,\r"
                                 "\"0\",\"\",\"\",\"\",\"\",\"5\"\r\n"
                                 "\r\n\r\n");
        QVERIFY2(read.ok, qPrintable(read.error));
        // Three rows: the empty lines at the end are dropped, while a blank line between rows is
        // an error, as damage() shows.
        QCOMPARE(read.rows.size(), 3);
        // The first field becomes the caption and the other five go to texts, so texts holds one
        // entry fewer than the line has fields.
        QCOMPARE(read.rows.row(0).caption, QByteArray("1"));
        QCOMPARE(read.rows.row(0).texts,
                 (std::vector<QByteArray>{"a,\"b\"\r\nc", "1,234", "69 762", "1'000", ""}));
        // Unquoted fields and empty fields between commas read the same as quoted ones.
        QCOMPARE(read.rows.row(1).texts, (std::vector<QByteArray>{"plain", "", "12", "", ""}));
        QCOMPARE(read.rows.row(2).caption, QByteArray("0"));
        // Reading sets no check marks.
        QVERIFY(!read.rows.row(0).checked);
    }

    // The spreadsheet form decodes once and only once: a keyword that starts
    // with a byte-order mark keeps it, a Latin-1 one becomes UTF-8, and a
    // second save of what was read back gives the same bytes.
    void excelFormIsStable()
    {
        KeywordTableModel model;
        // A keyword starting with two byte-order marks and a count with a thousands comma; the
        // read-back below shows that both marks are kept and the comma is dropped in this form.
        model.appendRow("1", {"\xef\xbb\xbf\xef\xbb\xbfgolf", "1,234", {}, {}, {}});
        // A keyword that is not valid UTF-8 on its own; after the round trip it is expected in its
        // two-byte UTF-8 form.
        model.appendRow("2", {"caf\xe9", {}, {}, {}, {}});
        QBuffer first;
        first.open(QIODevice::WriteOnly);
        QVERIFY(writeResults(&first, model, ResultsForm::ExcelCsv).ok);
        const ResultsRead read = readResults(first.data());
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rows.row(0).texts[0], QByteArray("\xef\xbb\xbf\xef\xbb\xbfgolf"));
        // The spreadsheet form saves counts without the thousands comma, so 1,234 comes back as
        // 1234.
        QCOMPARE(read.rows.row(0).texts[1], QByteArray("1234"));
        QCOMPARE(read.rows.row(1).texts[0], QByteArray("caf\xc3\xa9"));
        // A second model is loaded from what was read; writing it must give the first file again,
        // so decoding on read and encoding on write must each happen only once.
        KeywordTableModel again;
        again.appendRows(read.rows);
        QBuffer second;
        second.open(QIODevice::WriteOnly);
        QVERIFY(writeResults(&second, again, ResultsForm::ExcelCsv).ok);
        QCOMPARE(second.data(), first.data());
    }

    // Cells a spreadsheet would run as formulas: guarded in the spreadsheet
    // forms, as they are in plain CSV, and every form reads back to the
    // table's bytes and saves again byte for byte.
    void formulaCells_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QByteArray>("rows");
        // Plain CSV writes keywords unchanged, even with a leading =, apostrophe or tab, and keeps
        // 1,234 as written.
        QTest::newRow("CSV") << int(ResultsForm::Csv)
                             << QByteArray("\"1\",\"=1+1\",\"1,234\",\"\",\"\",\"\"\r\n"
                                           "\"2\",\"'-2\",\"\",\"\",\"\",\"\"\r\n"
                                           "\"3\",\"\tx\",\"\",\"\",\"\",\"\"\r\n"
                                           "\"4\",\"'x\",\"\",\"\",\"\",\"\"\r\n");
        // In the Excel form a keyword starting with =, -, a tab, or an apostrophe before one of
        // these gets one more apostrophe in front, as '=1+1 and ''-2 show; 'x stays as it is,
        // because an apostrophe before x guards nothing. Counts lose the thousands comma.
        QTest::newRow("Excel") << int(ResultsForm::ExcelCsv)
                               << QByteArray("\"1\",\"'=1+1\",\"1234\",\"\",\"\",\"\"\r\n"
                                             "\"2\",\"''-2\",\"\",\"\",\"\",\"\"\r\n"
                                             "\"3\",\"'\tx\",\"\",\"\",\"\",\"\"\r\n"
                                             "\"4\",\"'x\",\"\",\"\",\"\",\"\"\r\n");
        // Tab-separated output quotes only the field holding a tab, guards with apostrophes as the
        // Excel form does, and keeps 1,234 with its comma.
        QTest::newRow("tabs") << int(ResultsForm::TabSeparated)
                              << QByteArray("1\t'=1+1\t1,234\t\t\t\r\n"
                                            "2\t''-2\t\t\t\t\r\n"
                                            "3\t\"'\tx\"\t\t\t\t\r\n"
                                            "4\t'x\t\t\t\t\r\n");
    }
    void formulaCells()
    {
        QFETCH(int, form);
        QFETCH(QByteArray, rows);
        KeywordTableModel model;
        // Each keyword starts with a character a spreadsheet may run as a formula, or with an
        // apostrophe before such a character or before a plain letter.
        const QByteArrayList keywords = {"=1+1", "'-2", "\tx", "'x"};
        for (int i = 0; i < keywords.size(); ++i)
            model.appendRow(QByteArray::number(i + 1),
                            {keywords[i], i == 0 ? "1,234" : "", {}, {}, {}});
        QBuffer first;
        first.open(QIODevice::WriteOnly);
        QVERIFY(writeResults(&first, model, ResultsForm(form)).ok);
        // Only the data rows are compared, as a suffix, so the header each form writes does not
        // matter here; on failure the whole output is printed.
        QVERIFY2(first.data().endsWith(rows), first.data().constData());

        const ResultsRead read = readResults(first.data());
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rows.size(), keywords.size());
        // Reading removes the guard, so each keyword comes back as its original bytes in every
        // form.
        for (int i = 0; i < keywords.size(); ++i)
            QCOMPARE(read.rows.text(i, KeywordTableModel::KeywordText),
                     QByteArrayView(keywords[i]));
        KeywordTableModel again;
        again.appendRows(read.rows);
        QBuffer second;
        second.open(QIODevice::WriteOnly);
        QVERIFY(writeResults(&second, again, ResultsForm(form)).ok);
        QCOMPARE(second.data(), first.data());
    }

    // Damage names its line and reads nothing.
    void damage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("too many fields")
            << QByteArray("1,a,,,,,\r\n") << "line 2: it has 7 fields where 6 are expected";
        QTest::newRow("text after a quote")
            << QByteArray("1,\"a\"b,,,,\r\n") << "line 2: text follows a closing quote";
        QTest::newRow("quote never closed")
            << QByteArray("1,a,,,,\r\n2,\"b,,,,\r\n") << "line 3: a quoted field is not closed";
        // A blank line between rows is an error, while blank lines at the end are skipped, as
        // fields() shows.
        QTest::newRow("blank line inside")
            << QByteArray("1,a,,,,\r\n\r\n2,b,,,,\r\n") << "line 3: the line is empty";
        // The row number must be an unsigned integer, so a minus sign makes it invalid.
        QTest::newRow("signed number")
            << QByteArray("-1,a,,,,\r\n") << "line 2: its number \"-1\" is not a number";
        // Counts are checked column by column, and the message names the engine of the column:
        // here the fourth field, Google.
        QTest::newRow("decimal count")
            << QByteArray("1,a,,x1.5,,\r\n") << "line 2: its Google count \"x1.5\" is not a number";
        QTest::newRow("count with words") << QByteArray("1,a,,,About 12,\r\n")
                                          << "line 2: its Yahoo count \"About 12\" is not a number";
        // Every field is held to the 1 MiB of a list line, quoted or not,
        // also where it would be refused for its content anyway.
        const QByteArray over(MaxResultsFieldBytes + 1, 'k');
        const QString tooLong = "line 3: a field is longer than 1 MiB";
        QTest::newRow("keyword over 1 MiB, quoted") << "1,a,,,,\r\n2,\"" + over + "\",,,,\r\n"
                                                    << tooLong;
        QTest::newRow("keyword over 1 MiB, unquoted") << "1,a,,,,\r\n2," + over + ",,,,\r\n"
                                                      << tooLong;
        // Each pair of doubled quotes stands for one quote, so this field decodes to one byte over
        // the limit, and its raw length is twice that; it is refused either way.
        QTest::newRow("quoted field of doubled quotes")
            << "1,a,,,,\r\n2,\"" + QByteArray("\"\"").repeated(MaxResultsFieldBytes + 1) +
                   "\",,,,\r\n"
            << tooLong;
        QTest::newRow("count over 1 MiB") << "1,a,,,,\r\n2,b,," + over + ",,\r\n" << tooLong;
        // A field that ends with the input, with no line end, is measured as well.
        QTest::newRow("last field, no line end") << "1,a,,,,\r\n2,b,,,," + over << tooLong;
    }

    // A field of exactly 1 MiB is read like any other.
    void fieldOfOneMiB()
    {
        const QByteArray mib(MaxResultsFieldBytes, 'k');
        // The keyword of exactly MaxResultsFieldBytes is given quoted in the first row and bare in
        // the second, so both ways a field is read are tried.
        const ResultsRead read =
            readResults(Quoted + "\r\n1,\"" + mib + "\",,,,\r\n2," + mib + ",,,,\r\n");
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.rows.text(0, KeywordTableModel::KeywordText), QByteArrayView(mib));
        QCOMPARE(read.rows.text(1, KeywordTableModel::KeywordText), QByteArrayView(mib));
    }
    void damage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Every body gets the same valid header in front, so only the damage in the body decides
        // the error.
        const ResultsRead read = readResults(Quoted + "\r\n" + body);
        QVERIFY(!read.ok);
        QCOMPARE(read.error, error);
        // A damaged file gives no rows at all, not even the rows before the damage.
        QVERIFY(read.rows.isEmpty());
    }
    // Each engine that gave links gets a links column after the counts, its
    // addresses joined by a blank and quoted and guarded as any cell; the
    // file reads back to the same rows and links in every form. Without
    // links a save is what it was before links existed.
    void linksColumns_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QByteArray>("expected");
        // In CSV the two Google links of row 1 share one cell, joined by a space, with their inner
        // quotes doubled; an engine with no links gets an empty cell, and -tee is not guarded.
        QTest::newRow("CSV") << int(ResultsForm::Csv)
                             << QByteArray(
                                    Quoted +
                                    ",\"Google Links\",\"Msn Links\"\r\n"
                                    "\"1\",\"golf\",\"\",\"12\",\"\",\"\",\"https://a.com/x "
                                    "http://b.com/?q=\"\"1\"\"\",\"\"\r\n"
                                    "\"2\",\"-tee\",\"\",\"\",\"\",\"\",\"\",\"http://m.com\"\r\n");
        // The Excel form differs from CSV only by the leading byte-order mark and the apostrophe
        // before -tee.
        QTest::newRow("Excel")
            << int(ResultsForm::ExcelCsv)
            << QByteArray("\xef\xbb\xbf" + Quoted +
                          ",\"Google Links\",\"Msn Links\"\r\n"
                          "\"1\",\"golf\",\"\",\"12\",\"\",\"\",\"https://a.com/x "
                          "http://b.com/?q=\"\"1\"\"\",\"\"\r\n"
                          "\"2\",\"'-tee\",\"\",\"\",\"\",\"\",\"\",\"http://m.com\"\r\n");
        // Tab-separated output writes the header unquoted and quotes only the links cell, because
        // it contains quotes.
        QTest::newRow("tabs") << int(ResultsForm::TabSeparated)
                              << QByteArray("No\tKeywords\tSearches\tGoogle\tYahoo\tMsn\tGoogle "
                                            "Links\tMsn Links\r\n"
                                            "1\tgolf\t\t12\t\t\t\"https://a.com/x "
                                            "http://b.com/?q=\"\"1\"\"\"\t\r\n"
                                            "2\t'-tee\t\t\t\t\t\thttp://m.com\r\n");
    }
    void linksColumns()
    {
        QFETCH(int, form);
        QFETCH(QByteArray, expected);
        KeywordTableModel model;
        model.appendRow("1", {"golf", "", "12", "", ""});
        model.appendRow("2", {"-tee", "", "", "", ""});
        // Writes the model in this row's form and returns the bytes, or an empty array if writing
        // failed; each call captures the model as it is at that moment.
        const auto written = [&model, form] {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            return writeResults(&out, model, ResultsForm(form)).ok ? out.data() : QByteArray();
        };
        // The save before any links are set, kept to compare with the save after the links are
        // cleared.
        const QByteArray before = written();
        // Links are set per row and engine column; only Google and Msn get any, so only those two
        // links columns appear in the header.
        model.setLinks(0, KeywordTableModel::GoogleText,
                       {"https://a.com/x", "http://b.com/?q=\"1\""});
        model.setLinks(1, KeywordTableModel::MsnText, {"http://m.com"});
        const QByteArray bytes = written();
        QCOMPARE(bytes, expected);

        const ResultsRead read = readResults(bytes);
        QVERIFY2(read.ok, qPrintable(read.error));
        // The columns read from the header, links columns included, must equal the model's column
        // set.
        QCOMPARE(read.columns, model.columns());
        QCOMPARE(read.rows.text(1, 0), QByteArrayView("-tee"));
        QCOMPARE(read.rows.links(0, KeywordTableModel::GoogleText),
                 (QByteArrayList{"https://a.com/x", "http://b.com/?q=\"1\""}));
        QCOMPARE(read.rows.links(1, KeywordTableModel::MsnText), QByteArrayList{"http://m.com"});
        // No Yahoo links column was written, so none exists after reading.
        QVERIFY(!read.rows.links().hasLinks(KeywordTableModel::YahooText));

        // Links cleared again: the save is the one without links, byte for byte.
        model.setLinks(0, KeywordTableModel::GoogleText, {});
        model.setLinks(1, KeywordTableModel::MsnText, {});
        QCOMPARE(written(), before);
        // The save without links has no links column in its header.
        QVERIFY(!before.contains("Links"));
    }
};

ZANTHE_TEST(TestResultsFile)
#include "tst_resultsfile.moc"
