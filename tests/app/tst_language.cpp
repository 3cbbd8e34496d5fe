/*
 * Checks the window's language handling through Translations. A German locale yields German
 * captions, Qt's message-box buttons in German, and "1.811" for a count the table holds as
 * "1,811"; English and untranslated locales yield English throughout. The translation lasts only
 * as long as the Translations object, as a window built after it is gone shows. Each German window
 * and dialog is also shown to check that every visible caption fits its widget and lies inside the
 * window. A last test follows the language the environment asks for.
 */
#include "ModalScript.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "app/Translations.h"
#include "dialogs/AddKeywordsDialog.h"
#include "dialogs/MainKeywordDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SearchTypeDialog.h"
#include "dialogs/SecurityImageDialog.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zanthe;
using zanthe::test::parts;

namespace {

// The bar's captions, left to right.
QStringList barCaptions(const MainWindow& w)
{
    return {parts(w).mainKeywordButton()->text(), parts(w).gatherKeywordsButton()->text(),
            parts(w).addKeywordsButton()->text(), parts(w).gatherDataButton()->text(),
            parts(w).saveResultsButton()->text(), parts(w).helpButton()->text()};
}

const QStringList EnglishBar{"Main Keyword", "Gather Keywords", "Add Keywords",
                             "Gather Data",  "Save Results",    "Help"};
const QStringList GermanBar{"Haupt-Keyword", "Keywords sammeln",     "Keywords hinzufügen",
                            "Daten sammeln", "Ergebnisse speichern", "Hilfe"};

// The captions of a Delete All question's buttons: Qt's own, translated by
// Qt's catalogue.
QStringList questionButtons(MainWindow& w)
{
    QStringList captions;
    // Records the captions of any message box and rejects every dialog, so deleteAll ends without
    // deleting; the hook is cleared straight after.
    zanthe::setModalHook([&captions](QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d))
            for (QAbstractButton* b : box->buttons())
                captions << b->text();
        d->reject();
    });
    parts(w).tableActions()->deleteAll();
    zanthe::setModalHook({});
    // Sorted so the result does not depend on the order in which the style lays out the buttons.
    captions.sort();
    return captions;
}

} // namespace

// The window speaks the user's language where the program has it, English
// otherwise; Qt's own buttons follow.
class TestLanguage final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir; // no branding files here
private slots:
    void initTestCase() { setProgramFolder(m_dir.path()); }

    void windowInTheLocalesLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("qtButtons");
        QTest::addColumn<QString>("count"); // a cell holding 1,811, as the table shows it
        const QStringList englishButtons{"Cancel", "OK"};
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "de" << GermanBar
                                << QStringList{"Abbrechen", "OK"} << "1.811";
        QTest::newRow("Austrian German") << QLocale(QLocale::German, QLocale::Austria) << "de"
                                         << GermanBar << QStringList{"Abbrechen", "OK"} << "1.811";
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << ""
                                 << EnglishBar << englishButtons << "1,811";
        // The window speaks English, so its numbers do too.
        QTest::newRow("a language without a translation")
            << QLocale(QLocale::Swahili, QLocale::Kenya) << "" << EnglishBar << englishButtons
            << "1,811";
    }
    void windowInTheLocalesLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, language);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, qtButtons);
        QFETCH(QString, count);
        const auto shownCount = [](MainWindow& w) {
            // The model holds the count as "1,811"; the view's model gives it back formatted for
            // the window's language, "1.811" in German.
            parts(w).model()->appendRow("1", {"golf", "1,811", {}, {}, {}});
            const QAbstractItemModel* shown = parts(w).table()->model();
            return shown->data(shown->index(0, KeywordTableModel::Searches)).toString();
        };
        {
            // Kept in this block so it is destroyed before the second window is built.
            const Translations translations(locale);
            // Only the first two letters are compared, so both German and Austrian give "de"; the
            // English and Swahili rows expect an empty result.
            QCOMPARE(translations.language().left(2), language);
            MainWindow w;
            QCOMPARE(barCaptions(w), bar);
            QCOMPARE(questionButtons(w), qtButtons);
            QCOMPARE(shownCount(w), count);
        }
        // Gone with the object: the next window is English again.
        MainWindow after;
        QCOMPARE(barCaptions(after), EnglishBar);
        QCOMPARE(shownCount(after), QString("1,811"));
    }

    // In German, whose texts are longer, every caption of the window and the
    // dialogs still shows whole.
    void germanTextsShowWhole_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* name :
             {"frmMain", "frmMainKeyword", "frmAddKeywords", "frmSelSearch", "frmCaptcha"})
            QTest::newRow(name) << name;
    }
    void germanTextsShowWhole()
    {
        QFETCH(QString, window);
        const Translations german(QLocale(QLocale::German, QLocale::Germany));
        MainWindow main;
        MessageBox* messages = parts(main).messages();
        std::unique_ptr<QWidget> dialog;
        if (window == "frmMainKeyword")
            dialog = std::make_unique<MainKeywordDialog>(messages);
        else if (window == "frmAddKeywords")
            dialog = std::make_unique<AddKeywordsDialog>(messages);
        else if (window == "frmSelSearch")
            dialog = std::make_unique<SearchTypeDialog>();
        else if (window == "frmCaptcha")
            dialog = std::make_unique<SecurityImageDialog>(messages, "http://127.0.0.1:9/");
        QWidget* shown = dialog ? dialog.get() : &main;
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        for (const QWidget* part : shown->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<const QLabel*>(part))
                text = label->text();
            else if (auto* button = qobject_cast<const QAbstractButton*>(part))
                text = button->text();
            // Parts without a caption and parts that are not visible are skipped.
            if (text.isEmpty() || !part->isVisible())
                continue;
            const QString where = part->objectName() + ": " + text;
            // A push button's hint adds the style's own margins; its caption
            // needs only a few pixels each side.
            const int needed = qobject_cast<const QPushButton*>(part)
                                   ? part->fontMetrics().horizontalAdvance(text) + 8
                                   : part->sizeHint().width();
            // The failure message names the part and gives the width it needs and the width it
            // has.
            QVERIFY2(
                needed <= part->width(),
                qPrintable(where + QString(" needs %1, has %2").arg(needed).arg(part->width())));
            // The part's rectangle, mapped into the shown window, must lie inside that window, so
            // its edge does not cut off a caption.
            QVERIFY2(shown->rect().contains(QRect(part->mapTo(shown, QPoint(0, 0)), part->size())),
                     qPrintable(where));
        }
    }

    // The language the environment asks for (LANGUAGE, LC_ALL, LANG): ctest
    // runs this once as it is and once as "app-german" with LANGUAGE=de.
    void windowInTheEnvironmentsLanguage()
    {
        // Whether German is expected comes from the first language the system locale lists.
        const QString first = QLocale::system().uiLanguages().value(0);
        const bool german = QLocale(first).language() == QLocale::German;
        // Built from a default QLocale, so the translation follows the environment rather than a
        // fixed locale.
        const Translations translations{QLocale()};
        MainWindow w;
        QCOMPARE(barCaptions(w), german ? GermanBar : EnglishBar);
        // Under LANGUAGE=de the environment must yield German; if it does not, the failure message
        // shows the first language found.
        if (qEnvironmentVariable("LANGUAGE") == "de")
            QVERIFY2(german, qPrintable(first));
    }
};

ZANTHE_TEST(TestLanguage)

#include "tst_language.moc"
