// Every run's end comes from the event loop: never inside the call that
// ended it (start() with nothing to ask, stop(), giveUp()), exactly once, and
// not at all from a run deleted before the loop turns.
#include "LoopbackHttp.h"
#include "SuggestPages.h"
#include "TestSupport.h"

#include "research/CountRun.h"
#include "research/RequestQueue.h"
#include "research/SuggestionRun.h"
#include "table/KeywordTableModel.h"
#include "web/HttpSession.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace zanthe;
using namespace zanthe::test;

namespace {

// Which kind of run a row drives.
enum class Subject { Queue, Counts, Suggestions };
// How the run is made to end: with no work, by stop(), or by giving up the challenge.
enum class Ending { NothingToAsk, Stop, GiveUp };

// One run of any kind, driven the same way.
struct Driven {
    // Owns the run, so a row can delete it before the event loop turns.
    std::unique_ptr<QObject> object;
    // Calls bound to the concrete run, so one test body drives every kind of run.
    std::function<void()> start;
    std::function<void()> stop;
    std::function<bool()> running;
};

} // namespace

// Lets the two enums serve as QTest data columns.
Q_DECLARE_METATYPE(Subject)
Q_DECLARE_METATYPE(Ending)

class TestRunContract final : public QObject {
    Q_OBJECT
private slots:
    void endFromEventLoop_data()
    {
        QTest::addColumn<Subject>("subject");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("deleted");
        const struct {
            const char* name;
            Subject subject;
            Ending ending;
        } cases[] = {
            {"queue, nothing to ask", Subject::Queue, Ending::NothingToAsk},
            {"queue, stopped", Subject::Queue, Ending::Stop},
            {"count run, nothing to ask", Subject::Counts, Ending::NothingToAsk},
            {"count run, stopped", Subject::Counts, Ending::Stop},
            {"suggestion run, stopped", Subject::Suggestions, Ending::Stop},
            {"suggestion run, security image given up", Subject::Suggestions, Ending::GiveUp},
        };
        // Each case runs twice: once with the run kept alive, and once with it deleted right after
        // it ends.
        for (const auto& c : cases) {
            QTest::addRow("%s", c.name) << c.subject << c.ending << false;
            QTest::addRow("%s, deleted", c.name) << c.subject << c.ending << true;
        }
    }
    void endFromEventLoop()
    {
        QFETCH(Subject, subject);
        QFETCH(Ending, ending);
        QFETCH(bool, deleted);
        LoopbackHttp server;
        // The GiveUp rows point the suggestion endpoint at this root page and wait for
        // challengeAsked. The other rows ask /page.
        server.page("/", challengePage("r", "s", "/image.png")); // the result-table service
        server.page("/page", "a page");
        auto session = std::make_shared<HttpSession>();
        KeywordTableModel table;
        // With NothingToAsk the table stays empty, so a count run has no row to ask about. Every
        // other ending needs one row so that the run is still busy when stopped.
        if (ending != Ending::NothingToAsk)
            table.appendRow("1", {"golf", {}, {}, {}, {}});

        int ends = 0;
        const auto ended = [&ends] { ++ends; };
        Driven run;
        SuggestionRun* suggestions = nullptr;
        switch (subject) {
        case Subject::Queue: {
            auto* queue = new RequestQueue(session, {});
            run.object.reset(queue);
            if (ending != Ending::NothingToAsk)
                queue->add(server.base() + "/page", 0);
            connect(queue, &RequestQueue::finished, this, ended);
            run.start = [queue] { queue->start(); };
            run.stop = [queue] { queue->stop(); };
            run.running = [queue] { return queue->isRunning(); };
            break;
        }
        case Subject::Counts: {
            ServicesConfig services;
            // The engines at positions 0 to 2 are pointed at the loopback server.
            services.engines[0].url = services.engines[1].url = services.engines[2].url =
                server.base();
            auto* counts = new CountRun(table, session, CountRun::settingsFrom(services, false));
            run.object.reset(counts);
            connect(counts, &CountRun::finished, this, ended);
            run.start = [counts] { counts->start(); };
            run.stop = [counts] { counts->stop(); };
            run.running = [counts] { return counts->isRunning(); };
            break;
        }
        case Subject::Suggestions: {
            ServicesConfig services;
            if (ending == Ending::Stop)
                services.suggest.format = SuggestFormat::OpenSearch;
            Endpoints endpoints;
            endpoints.suggest = server.base() + (ending == Ending::Stop ? "/page" : "");
            suggestions = new SuggestionRun(
                table, session, SuggestionRun::settingsFrom(services, endpoints, "golf"));
            run.object.reset(suggestions);
            connect(suggestions, &SuggestionRun::finished, this, ended);
            run.start = [suggestions] { suggestions->start(); };
            run.stop = [suggestions] { suggestions->stop(); };
            run.running = [suggestions] { return suggestions->isRunning(); };
            break;
        }
        }

        bool gaveUp = false;
        bool endedInside = false;
        bool runningAfter = true;
        // The slot records whether the end had already been signalled inside giveUp() and whether
        // the run still reported running afterwards.
        if (ending == Ending::GiveUp) {
            // As the window and the command line answer: from the event loop.
            connect(
                suggestions, &SuggestionRun::challengeAsked, this,
                [&] {
                    suggestions->giveUp();
                    // Any end counted by now came from inside giveUp() itself.
                    endedInside = ends != 0;
                    runningAfter = suggestions->isRunning();
                    gaveUp = true;
                    // The deleted variant drops the run inside the same slot, before the loop can
                    // deliver its end.
                    if (deleted)
                        run.object.reset();
                },
                Qt::QueuedConnection);
        }
        // start() must not signal the end from inside the call, even when there is nothing to ask.
        run.start();
        QCOMPARE(ends, 0);
        if (ending == Ending::Stop) {
            // The run has work (one row or one queued address), so it is still running when
            // stopped.
            QVERIFY(run.running());
            run.stop();
            QCOMPARE(ends, 0);
        }
        if (ending == Ending::GiveUp) {
            // Waits up to 10 s for the challenge to reach the queued slot.
            QTRY_VERIFY_WITH_TIMEOUT(gaveUp, 10000);
            QVERIFY(!endedInside);
        } else {
            runningAfter = run.running();
        }
        // Over as the call returns; only the telling waits.
        QVERIFY(!runningAfter);
        // Deleting the run before the loop turns must suppress its end. The 100 ms wait gives a
        // queued signal time to arrive.
        if (deleted) {
            run.object.reset();
            QTest::qWait(100);
            QCOMPARE(ends, 0);
            return;
        }
        // The end must arrive, and the extra wait afterwards catches a second delivery.
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 10000);
        QTest::qWait(100);
        QCOMPARE(ends, 1);
    }
};

ZANTHE_TEST(TestRunContract)
#include "tst_runcontract.moc"
