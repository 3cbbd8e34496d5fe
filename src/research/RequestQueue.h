#pragma once

#include "web/PageFetcher.h"
#include "web/RequestPacing.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace zanthe {

class HttpSession;

// The status bar's sentences at the end of a run.
// Marked for translation; translated where shown (runText).
inline constexpr const char* RunCompletedText =
    QT_TRANSLATE_NOOP("zanthe::RequestQueue", "Process completed sucessfull!");
inline constexpr const char* RunAbortedText =
    QT_TRANSLATE_NOOP("zanthe::RequestQueue", "Process aborted!");
inline constexpr const char* RunConnectionErrorText = QT_TRANSLATE_NOOP(
    "zanthe::RequestQueue", "Connection error, check if you are connected and url exists.");
// One of the sentences above in the user's language, as status bytes.
QByteArray runText(const char* sentence);

// The requests of one run, asked politely: each host at its own pace (the
// pause between two of its requests, at most PerHost under way), the hosts
// side by side, a failure worth asking again asked again after a wait (the
// server's Retry-After for 429 and 503, a doubling delay otherwise). The run
// ends when every request is answered, at the first request whose tries are
// spent, or at stop(). No widgets, no nested event loop: everything happens
// in signals.
//
// finished() always comes from the event loop, never inside start(), stop(),
// release() or a handler's call: the run is over (isRunning() false) when
// such a call returns, its end told once the caller is back in the event
// loop, exactly once; a queue destroyed before that tells nothing. A
// handler of any of its signals may stop() the run but not delete the
// queue (deleteLater() does); anywhere else it may go at any time.
class RequestQueue final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray url;
        qint64 tag = 0;           // the caller's own mark (a row and a column, say)
        QByteArrayList headers{}; // "Name: value" lines sent with it
        // Sent as a POST of these bytes; a GET without.
        std::optional<QByteArray> postBody{};
    };
    // Why the run ended at a request.
    struct Failure {
        Request request;
        QByteArray host;
        int tries = 0;
        FetchFailure fetch;
        QString reason; // the sentence for the user
        // The status bar's sentence: a local fault (the disk, the size)
        // names itself; the network's keeps the usual words.
        QByteArray status() const;
        // "search.example:8080 failed (The server answered 503; asked 3 times)"
        QString where() const;
    };
    enum class End { Done, Stopped, Failed };

    RequestQueue(std::shared_ptr<HttpSession> session, const RequestPacing& pacing,
                 QObject* parent = nullptr);
    ~RequestQueue() override;

    // A host's requests read one at a time, each only when the host is
    // about to send it, so that a run of millions of requests never holds
    // them all: `next` yields the next request, `count` says how many it
    // will yield in all.
    using Feed = std::function<std::optional<Request>()>;

    // Adds a request, before start() or during the run (from an answered()
    // handler, say: it is asked in the same run).
    void add(const QByteArray& url, qint64 tag, const QByteArrayList& headers = {});
    // Gives `host` (as hostOf names it) a feed, before start(); one per
    // host. The host's retries still go first; a feed that runs dry early
    // takes its rest out of planned().
    void addFeed(const QByteArray& host, int count, Feed next);
    void start();
    // Drops every transfer and wait at once; finished(Stopped) follows
    // from the event loop. Harmless when the run is not under way.
    void stop();
    // While held, a run that has nothing left to ask waits for more rather
    // than ending (a security image being answered, say).
    void hold();
    void release();

    // A run that adds requests from its answers says its bound here, so
    // progress counts against that from the start.
    void planAtLeast(int requests) { m_plannedAtLeast = requests; }
    // Off (the default): the first request whose tries are spent ends the
    // run. On: it is skipped (skipped() says why) and the run goes on.
    void setSkipsFailedRequests(bool skips) { m_skipsFailedRequests = skips; }
    // Takes the waiting requests `which` picks out of the run (not those
    // under way, nor those a feed has yet to yield); returns how many.
    int dropWaiting(const std::function<bool(const Request&)>& which);

    bool isRunning() const { return m_state == State::Running; }
    int planned() const { return std::max(m_planned, m_plannedAtLeast); }
    int done() const { return m_done; }
    // Requests built and not yet answered: waiting (added or to be asked
    // again) and under way; a feed's are built only as they are sent.
    int held() const;
    const Failure& failure() const { return m_failure; }
    // Each answered page is also written to the scratch file, the last one
    // staying there for a user who looks for a page's markers (on by
    // default).
    void setKeepsScratchCopy(bool keep) { m_keepsScratchCopy = keep; }
    // Limits of each fetch (PageFetcher's), the same as a window's own.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    void setStallLimit(int ms) { m_stallLimitMs = ms; }

    // What pacing is kept per: the host, and its port when the address names one.
    static QByteArray hostOf(const QByteArray& url);
    // Whether a failed fetch may succeed when asked again.
    static bool worthRetrying(const FetchFailure& failure);
    // "Google asked to wait 30 s (429 Too Many Requests)…" when the server
    // asked for the wait, else "Google failed (reason); asking again in 4 s…".
    static QString waitText(const QString& who, qint64 ms, const FetchFailure& failure);

signals:
    // The address with its secrets masked (util/Secrets.h): for showing.
    void requestStarted(const QByteArray& url);
    // A page arrived whole (as page text: CR LF line ends, cut at a NUL).
    void answered(const zanthe::RequestQueue::Request& request, const QByteArray& page);
    // A request failed and is asked again after `ms` (its host waits
    // meanwhile; the others go on).
    void waiting(const zanthe::RequestQueue::Request& request, qint64 ms,
                 const zanthe::FetchFailure& failure);
    void progressed(int done, int planned);
    // With setSkipsFailedRequests: a request's tries are spent, the run goes on.
    void skipped(const zanthe::RequestQueue::Request& request,
                 const zanthe::RequestQueue::Failure& failure);
    // Nothing is under way and the next request waits `ms` for its host's
    // pace.
    void pausing(qint64 ms);
    void finished(zanthe::RequestQueue::End end);

private:
    struct Pending {
        Request request;
        int tries = 0;
    };
    struct Host;
    struct Slot;
    enum class State { Idle, Running, Ended };

    Host& hostNamed(const QByteArray& name);
    bool hasWork(const Host& host) const;
    void pump(Host& host);
    void launch(Host& host, Pending pending);
    void fetchEnded(Slot& slot, const FetchResult& result);
    void fail(const Pending& pending, const Host& host, const FetchFailure& fetch,
              const QString& reason);
    void pumpAll();
    void endIfDone();
    void tellPause();
    void end(End end);
    void dropTransfers();

    std::shared_ptr<HttpSession> m_session;
    RequestPacing m_pacing;
    std::vector<std::unique_ptr<Host>> m_hosts;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QElapsedTimer m_clock;
    State m_state = State::Idle;
    bool m_held = false;
    bool m_keepsScratchCopy = true;
    bool m_skipsFailedRequests = false;
    int m_plannedAtLeast = 0;
    qint64 m_sizeLimit = PageSizeLimit;
    int m_stallLimitMs = StallLimitMs;
    int m_planned = 0;
    int m_done = 0;
    int m_inFlight = 0;
    Failure m_failure;
};

} // namespace zanthe
