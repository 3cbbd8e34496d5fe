#pragma once

#include "research/RequestQueue.h"
#include "web/HttpSession.h"
#include "web/PageFetcher.h"

#include <QByteArrayList>
#include <QObject>
#include <QTest>

#include <memory>
#include <optional>

// Tests may wait for a fetch; the program never does. These start one on the
// asynchronous path and wait for its end in the test's own event loop.
namespace zanthe::test {

// start() and its fetchEnded(); a refused start() gives the fetcher's failure.
inline FetchResult fetchAndWait(PageFetcher& fetcher, const QByteArray& url, QIODevice* out,
                                int ms = 60000)
{
    std::optional<FetchResult> ended;
    const QMetaObject::Connection c = QObject::connect(&fetcher, &PageFetcher::fetchEnded,
                                                       [&](const FetchResult& r) { ended = r; });
    if (!fetcher.start(url, out)) {
        QObject::disconnect(c);
        FetchResult refused;
        refused.failure = fetcher.failure();
        return refused;
    }
    if (!QTest::qWaitFor([&] { return ended.has_value(); }, ms))
        fetcher.abort(); // ends it, stopped, for the caller to see
    QObject::disconnect(c);
    return ended.value_or(FetchResult{});
}

// How a run of requests on a RequestQueue ended.
struct QueueRun {
    RequestQueue::End end = RequestQueue::End::Stopped;
    bool timedOut = false; // stopped by the wait, not ended on its own
    QByteArrayList pages;  // the answered pages, as page text
    RequestQueue::Failure failure;
    bool done() const { return !timedOut && end == RequestQueue::End::Done; }
};

// The requests as one run asks them, on `session`, without pauses between
// them (perHost 1: in order), no retries; `prepare` may set the queue up (limits, a window's
// display) first.
template <typename Prepare>
QueueRun runQueue(const std::shared_ptr<HttpSession>& session, const QByteArrayList& urls,
                  Prepare&& prepare, int ms = 60000)
{
    RequestPacing pacing;
    pacing.retries = 0;
    RequestQueue queue(session, pacing);
    prepare(queue);
    QueueRun run;
    bool ended = false;
    QObject::connect(
        &queue, &RequestQueue::answered,
        [&](const RequestQueue::Request&, const QByteArray& page) { run.pages << page; });
    QObject::connect(&queue, &RequestQueue::finished, [&](RequestQueue::End end) {
        run.end = end;
        ended = true;
    });
    for (const QByteArray& url : urls)
        queue.add(url, 0);
    queue.start();
    if (!QTest::qWaitFor([&] { return ended; }, ms)) {
        run.timedOut = true;
        queue.stop();
    }
    run.failure = queue.failure();
    return run;
}

inline QueueRun runQueue(const std::shared_ptr<HttpSession>& session, const QByteArrayList& urls)
{
    return runQueue(session, urls, [](RequestQueue&) {});
}

} // namespace zanthe::test
