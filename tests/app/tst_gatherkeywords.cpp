/*
 * Drives Gather Keywords in a shown MainWindow against a local SuggestServer whose pages are
 * queued per test. Each test checks the requests sent, the rows added, the dialogs shown and the
 * state of the controls after the run. RunDriver answers each modal dialog from two scripts, one
 * for security-image dialogs and one for message boxes, and records what each dialog showed. init
 * builds a fresh server and window for every test, points the window at the server through an
 * environment variable that is read while the window is built, and replaces the run buttons' clock
 * with m_now. click advances that clock, presses the button and requires finishRun to succeed
 * before a test reads the results.
 */
#include "DialogWidgets.h"
#include "SuggestServer.h"
#include "TestSupport.h"
#include "WindowParts.h"

#include "app/MainWindow.h"
#include "dialogs/ImageView.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ModalSeam.h"
#include "dialogs/SecurityImageDialog.h"
#include "table/KeywordTableModel.h"
#include "web/ProgramFolder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// The first request of each run for the main keyword "golf clubs" set in init, with the space sent
// as '+'.
const QByteArray SuggestTarget = "/?seed=golf+clubs&adult_filter=remove_offensive&suggest=Hit+Me";
// Script entry that makes RunDriver press Cancel instead of typing an answer; it is also what an
// empty script falls back to.
const QString CancelDialog = "<cancel>";
// Marks a page in a list given to pagesOf that the server answers with status 404 and an empty
// body.
const QByteArray FailedPage = "<404>";

QByteArray answerTarget(const QByteArray& query)
{
    // The query is passed already escaped, so it reads as the server must receive it. For example,
    // answer "ab cd", random "r 1&x" and seed "golf clubs" give
    // "ab+cd&random=r+1%26x&seed=golf+clubs".
    return "/keyword-suggestion-tool.html?password=" + query;
}

// True when every control that changes the table or starts the other run
// is off, the header does not sort, and the run's own button is its Stop.
// Save Results stays on: it saves the table as it stands.
bool controlsOff(const MainWindow& w)
{
    if (!parts(w).saveResultsButton()->isEnabled())
        return false;
    for (QPushButton* b : {parts(w).mainKeywordButton(), parts(w).addKeywordsButton(),
                           parts(w).gatherDataButton(), parts(w).checkUpdatesButton(),
                           parts(w).deleteCheckedButton(), parts(w).deleteAllButton()})
        if (b->isEnabled())
            return false;
    return parts(w).gatherKeywordsButton()->isEnabled() &&
           parts(w).gatherKeywordsButton()->text() == "Stop" &&
           parts(w).table()->horizontalHeader()->sectionsClickable(); // sorting stays
}

bool controlsOn(const MainWindow& w)
{
    // All eight buttons must be on, and the run button must read Gather Keywords again rather than
    // Stop.
    for (QPushButton* b : {parts(w).mainKeywordButton(), parts(w).gatherKeywordsButton(),
                           parts(w).addKeywordsButton(), parts(w).gatherDataButton(),
                           parts(w).saveResultsButton(), parts(w).checkUpdatesButton(),
                           parts(w).deleteCheckedButton(), parts(w).deleteAllButton()})
        if (!b->isEnabled())
            return false;
    return parts(w).gatherKeywordsButton()->text() == "Gather Keywords" &&
           parts(w).table()->horizontalHeader()->sectionsClickable();
}

QList<SuggestServer::Page> pagesOf(const QByteArrayList& bodies)
{
    QList<SuggestServer::Page> pages;
    for (const QByteArray& b : bodies)
        pages.append(b == FailedPage ? SuggestServer::Page{"", 404} : SuggestServer::Page{b});
    return pages;
}

// Answers the run's dialogs by using their real widgets: the security-image
// dialogs from one script (a text to type and "Ok", or CancelDialog), the
// message boxes from another (true: OK). Records what each dialog showed.
class RunDriver final {
public:
    // What one security-image dialog held when it was answered: its random and seed values, the
    // image view's state, and whether controlsOff held for the window at that moment.
    struct Seen {
        QByteArray random;
        QByteArray seed;
        ImageView::State image;
        bool controlsOff;
    };

    explicit RunDriver(MainWindow& w)
        : m_w(w)
    {
        // Registers answer through setModalHook for the life of the driver; the destructor passes
        // an empty function so no later test meets this driver's hook.
        setModalHook([this](QDialog* d) { answer(d); });
    }
    ~RunDriver() { setModalHook({}); }

    // Consumed front first, one entry per security-image dialog; each entry is either the text to
    // type or CancelDialog.
    std::deque<QString> dialogAnswers;
    // Runs in each security-image dialog before it is answered.
    std::function<void()> beforeAnswer;
    // Consumed front first by message boxes other than the stop notice: true presses OK, false
    // presses Cancel.
    std::deque<bool> questionAnswers;
    // When set, answer waits up to 5000 ms for the image to leave Loading before recording its
    // state, so a test can expect Shown.
    bool waitForImage = false;

    QList<Seen> dialogs;
    QStringList messages;
    // Counts dialogs the scripts did not cover: a security-image dialog or a question that arrives
    // with its script empty, or a dialog of any other type. Each test expects zero.
    int unexpected = 0;

private:
    void answer(QDialog* d)
    {
        if (auto* c = qobject_cast<SecurityImageDialog*>(d)) {
            if (waitForImage)
                (void)QTest::qWaitFor(
                    [c] { return widgets(*c).imageView()->state() != ImageView::State::Loading; },
                    5000);
            // The record is taken before beforeAnswer runs, so controlsOff reflects the window as
            // the dialog opened, not after a hook such as one that closes the window.
            dialogs.append({c->randomValue(), c->seedValue(), widgets(*c).imageView()->state(),
                            controlsOff(m_w)});
            if (beforeAnswer)
                beforeAnswer();
            // An exhausted script counts as unexpected and falls back to cancelling, so a run that
            // asks more than was scripted still ends.
            if (dialogAnswers.empty())
                ++unexpected;
            const QString text = dialogAnswers.empty() ? CancelDialog : dialogAnswers.front();
            if (!dialogAnswers.empty())
                dialogAnswers.pop_front();
            if (text == CancelDialog) {
                QTest::mouseClick(widgets(*c).cancelButton(), Qt::LeftButton);
            } else {
                // Types into the real answer field and presses Ok, so the dialog's own widgets
                // produce the answer the run sends.
                QTest::keyClicks(widgets(*c).answerEdit(), text);
                QTest::mouseClick(widgets(*c).okButton(), Qt::LeftButton);
            }
            return;
        }
        // The stop notice is handled before the general case, so it takes no entry from
        // questionAnswers and never counts as unexpected. endsWithoutRows counts it as one extra
        // message per failed request.
        if (auto* box = qobject_cast<QMessageBox*>(d);
            box && box->text().startsWith("Gather Keywords stopped")) {
            messages << box->text(); // a failed run says where and why
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            messages << box->text();
            bool ok = true;
            if (questionAnswers.empty())
                ++unexpected;
            else {
                ok = questionAnswers.front();
                questionAnswers.pop_front();
            }
            // A box without a Cancel button, such as a plain notice, gets OK even when the script
            // says false.
            QAbstractButton* b = box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel);
            QTest::mouseClick(b ? b : box->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        // Any other dialog is rejected so the run is not left waiting on it.
        ++unexpected;
        d->reject();
    }

    MainWindow& m_w;
};

} // namespace

class TestGatherKeywords final : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir; // program folder: the scratch page lands here
    std::unique_ptr<SuggestServer> m_server;
    std::unique_ptr<MainWindow> m_w;

    qint64 m_now = 0; // the run buttons' clock (RunGuard)

    MainWindow& window() { return *m_w; }
    // Each click well after the last run's Stop.
    void click()
    {
        // Advances the clock the window reads, installed by setRunClock in init, instead of
        // sleeping, so consecutive clicks stay StopEchoMs apart without real delay.
        m_now += RunGuard::StopEchoMs;
        QTest::mouseClick(parts(*m_w).gatherKeywordsButton(), Qt::LeftButton);
        // The checks that follow a click read the table and the server only once finishRun has
        // succeeded.
        QVERIFY(finishRun(*m_w));
    }
    void addRows(int n)
    {
        // Rows are captioned 1 to n with keyword "old", so a run's new rows are numbered from n +
        // 1.
        for (int i = 1; i <= n; ++i)
            parts(*m_w).model()->appendRow(QByteArray::number(i), {"old", "1", "2", "3", "4"});
    }
    QByteArrayList keywords(int from) const
    {
        QByteArrayList out;
        for (int i = from; i < parts(*m_w).model()->count(); ++i) {
            const KeywordRow& r = parts(*m_w).model()->row(i);
            // Each row reads caption|keyword|searches| followed by the last three texts joined
            // with no separator. A row whose last three texts are empty ends in "|", e.g. "3|golf
            // clubs|1,234|".
            out << r.caption + "|" + r.texts[0] + "|" + r.texts[1] + "|" + r.texts[2] + r.texts[3] +
                       r.texts[4];
        }
        return out;
    }

private slots:
    void initTestCase() { setProgramFolder(m_dir.path()); }
    void init()
    {
        // A new server for each test, so no queued pages or recorded targets carry over from the
        // previous test.
        m_server = std::make_unique<SuggestServer>();
        m_server->setImage(pngBytes(200, 60));
        // The address is in the environment only while the window is built;
        // serviceAddressFromEnvironment shows that the window keeps it without the trailing '/'.
        qputenv("ZANTHE_SUGGEST_URL", m_server->base() + "/");
        m_w = std::make_unique<MainWindow>();
        qunsetenv("ZANTHE_SUGGEST_URL");
        m_w->setMainKeyword("golf clubs");
        // The run buttons read m_now instead of real time; click advances it.
        WindowParts::setRunClock(*m_w, [this] { return m_now; });
        m_w->show();
    }
    void cleanup()
    {
        m_w.reset();
        m_server.reset();
    }

    void serviceAddressFromEnvironment()
    {
        QCOMPARE(window().endpoints().suggest, m_server->base());
    }

    void emptyMainKeyword()
    {
        RunDriver driver(window());
        // The refusal comes as a message box, which this script answers with OK.
        driver.questionAnswers = {true};
        window().setMainKeyword({});
        // A stop requested before the click is cleared even though the run refuses to start, as
        // the later stopRequested check shows.
        window().requestStop();
        addRows(2);
        click();
        QCOMPARE(driver.messages,
                 QStringList{"Please enter a main keyword before gather keywords."});
        QCOMPARE(parts(window()).messages()->history().first().buttons, MessageBox::Buttons::Ok);
        QVERIFY(!window().stopRequested());
        // With no main keyword, no request goes out and the two rows stay.
        QVERIFY(m_server->pageTargets().isEmpty());
        QCOMPARE(parts(window()).model()->count(), 2);
        QVERIFY(controlsOn(window()));
        QCOMPARE(driver.unexpected, 0);
    }

    // Results at once: no dialog, rows numbered on after the table's rows.
    // The run starts by clearing a stop left by an earlier run, and holds the
    // controls while the page is on its way.
    void directResults()
    {
        RunDriver driver(window());
        addRows(2);
        // Left pending on purpose: the run must clear it before fetching.
        window().requestStop();
        m_server->setPages({resultsPage({{"<b>1,234</b>", "golf clubs"},
                                         {"85", "cheap golf clubs"},
                                         {"7", "golf clubs &amp; bags"}})});
        // The page is held for 400 ms, so the timer at 150 ms fires while the request is still
        // out.
        m_server->setPageDelay(400);
        bool offDuringFetch = false;
        QTimer::singleShot(150, m_w.get(), [&] {
            // (A click on the button now is a Stop: tst_fetchfaults.)
            offDuringFetch = controlsOff(window());
        });
        click();

        QVERIFY(offDuringFetch);
        QVERIFY(controlsOn(window()));
        QCOMPARE(m_server->pageTargets(), QByteArrayList{SuggestTarget});
        QVERIFY(driver.dialogs.isEmpty());
        QVERIFY(driver.messages.isEmpty());
        // With two rows already in the table, the new rows are captioned 3 to 5; the count loses
        // its bold tags and "&amp;" is decoded to "&".
        QCOMPARE(keywords(2), (QByteArrayList{"3|golf clubs|1,234|", "4|cheap golf clubs|85|",
                                              "5|golf clubs & bags|7|"}));
        QCOMPARE(parts(window()).itemCountText()->text(), QString("5 items listed"));
        QVERIFY(!window().stopRequested());
        QCOMPARE(driver.unexpected, 0);
    }

    // A challenge, shown with its image; the answer goes back with the
    // hidden values, each escaped; then the results.
    void challengeThenResults()
    {
        RunDriver driver(window());
        driver.waitForImage = true;
        driver.dialogAnswers = {"ab cd"};
        // The random value holds a space and '&' so that the escaping of the answer request is
        // exercised. The image link's "&amp;" must be decoded before the image is fetched, as
        // imageTargets shows.
        m_server->setPages({challengePage("r 1&x", "golf clubs", "/image?id=7&amp;v=1"),
                            resultsPage({{"40", "golf"}, {"12", "clubs"}})});
        QStringList titles;
        connect(m_w.get(), &QWidget::windowTitleChanged, this,
                [&](const QString& title) { titles << title; });
        click();

        // The title counts the requests and names the steps between them;
        // the caption comes back at the end. A count that a step follows
        // within the display's interval gives way to the step.
        titles.removeAll("1/1 – Keyword Zanthe");
        QCOMPARE(titles, (QStringList{"0/1 – Keyword Zanthe", "security image – Keyword Zanthe",
                                      "waiting for the service – Keyword Zanthe",
                                      "2/2 – Keyword Zanthe", "Keyword Zanthe"}));

        QCOMPARE(driver.dialogs.size(), 1);
        QCOMPARE(driver.dialogs[0].random, QByteArray("r 1&x"));
        QCOMPARE(driver.dialogs[0].seed, QByteArray("golf clubs"));
        QCOMPARE(driver.dialogs[0].image, ImageView::State::Shown);
        QVERIFY(driver.dialogs[0].controlsOff);
        QCOMPARE(m_server->imageTargets(), QByteArrayList{"/image?id=7&v=1"});
        QCOMPARE(
            m_server->pageTargets(),
            (QByteArrayList{SuggestTarget, answerTarget("ab+cd&random=r+1%26x&seed=golf+clubs")}));
        QCOMPARE(keywords(0), (QByteArrayList{"1|golf|40|", "2|clubs|12|"}));
        QCOMPARE(parts(window()).itemCountText()->text(), QString("2 items listed"));
        QVERIFY(driver.messages.isEmpty());
        QVERIFY(controlsOn(window()));
        QCOMPARE(driver.unexpected, 0);
    }

    // Each wrong answer asks whether to go on; every pass gets a fresh dialog
    // on the latest challenge page.
    void twoWrongAnswersThenRight()
    {
        RunDriver driver(window());
        driver.dialogAnswers = {"aaa", "bbb", "ccc"};
        driver.questionAnswers = {true, true};
        // Each challenge page that follows an answer marks that answer wrong; the fourth page
        // holds the results.
        m_server->setPages({challengePage("r1", "s1", "/image"),
                            challengePage("r2", "s2", "/image"),
                            challengePage("r3", "s3", "/image"), resultsPage({{"9", "golf"}})});
        click();

        QCOMPARE(driver.dialogs.size(), 3);
        QCOMPARE(driver.dialogs[0].random, QByteArray("r1"));
        QCOMPARE(driver.dialogs[1].random, QByteArray("r2"));
        QCOMPARE(driver.dialogs[2].random, QByteArray("r3"));
        const QString question = "Wrong password. Do you want try again?";
        QCOMPARE(driver.messages, (QStringList{question, question}));
        QCOMPARE(parts(window()).messages()->history().first().buttons,
                 MessageBox::Buttons::OkCancel);
        QCOMPARE(m_server->pageTargets(),
                 (QByteArrayList{SuggestTarget, answerTarget("aaa&random=r1&seed=s1"),
                                 answerTarget("bbb&random=r2&seed=s2"),
                                 answerTarget("ccc&random=r3&seed=s3")}));
        QCOMPARE(keywords(0), QByteArrayList{"1|golf|9|"});
        QVERIFY(controlsOn(window()));
        QCOMPARE(driver.unexpected, 0);
    }

    // Every way a run can end without results leaves the table as it was and
    // gives the controls back.
    void endsWithoutRows_data()
    {
        // pages are the server's replies in order; requests is the number of page requests the run
        // must make; dialogs is the number of security-image dialogs it must show.
        QTest::addColumn<QByteArrayList>("pages");
        QTest::addColumn<QStringList>("dialogAnswers");
        QTest::addColumn<QList<bool>>("questionAnswers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("dialogs");

        const QByteArray c1 = challengePage("r1", "s1", "/image");
        const QByteArray c2 = challengePage("r2", "s2", "/image");
        const QByteArray c3 = challengePage("r3", "s3", "/image");
        const QByteArray results = resultsPage({{"9", "golf"}});
        QTest::newRow("cancel in the first dialog")
            << QByteArrayList{c1, results} << QStringList{CancelDialog} << QList<bool>{} << 1 << 1;
        QTest::newRow("cancel in the second dialog")
            << QByteArrayList{c1, c2, results} << QStringList{"a", CancelDialog}
            << QList<bool>{true} << 2 << 2;
        // Answers a and b are both wrong and the second question is declined. The third challenge
        // page is therefore fetched but gets no dialog, giving three requests and two dialogs.
        QTest::newRow("cancel on the second question")
            << QByteArrayList{c1, c2, c3, results} << QStringList{"a", "b"}
            << QList<bool>{true, false} << 3 << 2;
        QTest::newRow("cancel on the first question")
            << QByteArrayList{c1, c2, results} << QStringList{"a"} << QList<bool>{false} << 2 << 1;
        // The run stops at the failed request, so the results page queued behind it is never
        // fetched.
        QTest::newRow("suggestion request fails")
            << QByteArrayList{FailedPage, results} << QStringList{} << QList<bool>{} << 1 << 0;
        QTest::newRow("answer request fails") << QByteArrayList{c1, FailedPage, results}
                                              << QStringList{"a"} << QList<bool>{} << 2 << 1;
        // An unrecognised page ends the run with no dialog and, going by the message count below,
        // no message.
        QTest::newRow("neither challenge nor results")
            << QByteArrayList{"<html>down for maintenance</html>"} << QStringList{} << QList<bool>{}
            << 1 << 0;
    }
    void endsWithoutRows()
    {
        QFETCH(QByteArrayList, pages);
        QFETCH(QStringList, dialogAnswers);
        QFETCH(QList<bool>, questionAnswers);
        QFETCH(int, requests);
        QFETCH(int, dialogs);

        RunDriver driver(window());
        // The QList columns are copied into RunDriver's deques.
        driver.dialogAnswers.assign(dialogAnswers.begin(), dialogAnswers.end());
        driver.questionAnswers.assign(questionAnswers.begin(), questionAnswers.end());
        m_server->setPages(pagesOf(pages));
        addRows(3);
        // Recorded before the run, so the check after it can require the text to be unchanged.
        const QString countText = parts(window()).itemCountText()->text();
        click();

        QCOMPARE(m_server->pageTargets().size(), requests);
        QCOMPARE(driver.dialogs.size(), dialogs);
        // A failed request ends the run with a message saying where and why.
        QCOMPARE(driver.messages.size(),
                 questionAnswers.size() + (pages.contains(FailedPage) ? 1 : 0));
        QCOMPARE(parts(window()).model()->count(), 3);
        QCOMPARE(parts(window()).itemCountText()->text(), countText);
        QVERIFY(controlsOn(window()));
        QCOMPARE(driver.unexpected, 0);
    }

    // Closing the window while the dialog is up stops the run: the answer is
    // not sent, nothing is asked again, and the window closes once the run
    // has returned.
    void closeDuringChallenge()
    {
        RunDriver driver(window());
        driver.dialogAnswers = {"abc"};
        // Closes the window while the dialog is still open; the driver then still types abc and
        // presses Ok.
        driver.beforeAnswer = [this] { m_w->close(); };
        m_server->setPages({challengePage("r1", "s1", "/image"), resultsPage({{"5", "golf"}})});
        click();

        QCOMPARE(driver.dialogs.size(), 1);
        QVERIFY(driver.messages.isEmpty());
        // Only the first request goes out: the answer typed after the close is not sent.
        QCOMPARE(m_server->pageTargets(), QByteArrayList{SuggestTarget});
        QCOMPARE(parts(window()).model()->count(), 0);
        QVERIFY(controlsOn(window()));
        // The window hides only once the run has returned, so this polls instead of checking once.
        QTRY_VERIFY(!window().isVisible());
        QCOMPARE(driver.unexpected, 0);
    }

    // The next run starts clean after a failed one.
    void runAfterFailedRun()
    {
        RunDriver driver(window());
        // The two pages are served one per click: the first run gets the 404, the second gets the
        // results.
        m_server->setPages(pagesOf({FailedPage, resultsPage({{"5", "golf"}})}));
        click();
        QCOMPARE(parts(window()).model()->count(), 0);
        click();
        QCOMPARE(keywords(0), QByteArrayList{"1|golf|5|"});
        // Both runs send the same first request; nothing from the failed run carries into the
        // second.
        QCOMPARE(m_server->pageTargets(), (QByteArrayList{SuggestTarget, SuggestTarget}));
        QCOMPARE(driver.unexpected, 0);
    }
};

ZANTHE_TEST(TestGatherKeywords)
#include "tst_gatherkeywords.moc"
