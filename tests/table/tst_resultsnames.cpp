/*
 * Tests the naming and status-text helpers. suggestedResultsName builds a file name from the main
 * keyword, a date and the chosen form. withFormEnding replaces the ending of a shown name when
 * another form is picked. savedText and readText build the messages, with the row count formatted
 * by a given QLocale. Each test is data-driven, one row per case.
 */
#include "TestSupport.h"

#include "table/CsvExport.h"

#include <QLocale>
#include <QTest>

using namespace zanthe;

// Registers ResultsForm as a meta-type so that QTest::addColumn and QFETCH can carry it in test
// data.
Q_DECLARE_METATYPE(ResultsForm)

// The names Save Results suggests and the texts that tell what was saved
// or read.
class TestResultsNames final : public QObject {
    Q_OBJECT
private slots:
    // Each form its own name, so that saving the table in two forms keeps
    // both files.
    void suggestedNamePerForm_data()
    {
        QTest::addColumn<QByteArray>("mainKeyword");
        QTest::addColumn<ResultsForm>("form");
        QTest::addColumn<QString>("name");
        // The suggestion joins the keyword and the date, written year-month-day, with one space,
        // and ends in .csv for plain CSV.
        QTest::newRow("CSV") << QByteArray("golf") << ResultsForm::Csv << "golf 2024-03-12.csv";
        // The Excel form shares .csv with plain CSV, so it adds (Excel) before the ending to keep
        // the two files apart.
        QTest::newRow("Excel") << QByteArray("golf") << ResultsForm::ExcelCsv
                               << "golf 2024-03-12 (Excel).csv";
        QTest::newRow("tab-separated")
            << QByteArray("golf") << ResultsForm::TabSeparated << "golf 2024-03-12.tsv";
        // With no main keyword, the word keywords takes its place.
        QTest::newRow("no main keyword, Excel")
            << QByteArray() << ResultsForm::ExcelCsv << "keywords 2024-03-12 (Excel).csv";
    }
    void suggestedNamePerForm()
    {
        QFETCH(QByteArray, mainKeyword);
        QFETCH(ResultsForm, form);
        QFETCH(QString, name);
        QCOMPARE(suggestedResultsName(mainKeyword, QDate(2024, 3, 12), form), name);
    }

    // Picking another form in the chooser puts that form's ending on the
    // name shown, whatever form's ending it had.
    void endingFollowsTheForm_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<ResultsForm>("form");
        QTest::addColumn<QString>("name");
        QTest::newRow("CSV to Excel") << "golf.csv" << ResultsForm::ExcelCsv << "golf (Excel).csv";
        QTest::newRow("Excel to CSV") << "golf (Excel).csv" << ResultsForm::Csv << "golf.csv";
        QTest::newRow("Excel to tab")
            << "golf (Excel).csv" << ResultsForm::TabSeparated << "golf.tsv";
        QTest::newRow("tab to Excel") << "golf.tsv" << ResultsForm::ExcelCsv << "golf (Excel).csv";
        // A .TXT ending is replaced as well, matched regardless of case.
        QTest::newRow(".txt to CSV") << "golf.TXT" << ResultsForm::Csv << "golf.csv";
        QTest::newRow("Excel stays Excel")
            << "golf (Excel).csv" << ResultsForm::ExcelCsv << "golf (Excel).csv";
        QTest::newRow("no ending") << "golf" << ResultsForm::TabSeparated << "golf.tsv";
        // An ending the function does not know is kept, and the form's ending is added after it.
        QTest::newRow("other ending kept") << "golf.bak" << ResultsForm::Csv << "golf.bak.csv";
        // An empty name gets no ending, so an empty field stays empty.
        QTest::newRow("empty stays empty") << "" << ResultsForm::ExcelCsv << "";
    }
    void endingFollowsTheForm()
    {
        QFETCH(QString, shown);
        QFETCH(ResultsForm, form);
        QFETCH(QString, name);
        QCOMPARE(withFormEnding(shown, form), name);
    }

    // The row count in the grouping of the language the window speaks.
    void savedAndReadTexts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QLocale>("numbers");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("read");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // A count of one takes the singular word row; every other count here is plural.
        QTest::newRow("one") << 1 << english << "Saved 1 row to r.csv"
                             << "Read 1 row from r.csv";
        QTest::newRow("52") << 52 << german << "Saved 52 rows to r.csv"
                            << "Read 52 rows from r.csv";
        // The locale passed in picks the group separator, not the system one: a comma in English,
        // a dot in German.
        QTest::newRow("English grouping") << 1234567 << english << "Saved 1,234,567 rows to r.csv"
                                          << "Read 1,234,567 rows from r.csv";
        QTest::newRow("German grouping") << 1811 << german << "Saved 1.811 rows to r.csv"
                                         << "Read 1.811 rows from r.csv";
    }
    void savedAndReadTexts()
    {
        QFETCH(int, rows);
        QFETCH(QLocale, numbers);
        QFETCH(QString, saved);
        QFETCH(QString, read);
        QCOMPARE(savedText(rows, "r.csv", numbers), saved);
        QCOMPARE(readText(rows, "r.csv", numbers), read);
    }
};

ZANTHE_TEST(TestResultsNames)
#include "tst_resultsnames.moc"
