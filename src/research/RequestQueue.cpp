#include "RequestQueue.h"

#include "util/Secrets.h"
#include "web/HttpSession.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace zanthe {

struct RequestQueue::Host {
    QByteArray name;
    std::deque<Pending> waiting; // added requests and retries, asked before the feed's
    Feed feed;
    int feedLeft = 0;
    int inFlight = 0;
    RequestPacer pacer;
    qint64 lastStartMs = -1;
    qint64 lastEndMs = -1;
    int pauseMs = -1;          // before the next request; -1 until drawn
    qint64 blockedUntilMs = 0; // a retry's wait
    QTimer timer;
};

struct RequestQueue::Slot {
    std::unique_ptr<PageFetcher> fetcher;
    ScratchFile scratch; // where the page under way lands
    QByteArray lastText; // the slot's last page: its memory takes the next
    Host* host = nullptr;
    Pending pending;
    bool busy = false;
};

RequestQueue::RequestQueue(std::shared_ptr<HttpSession> session, const RequestPacing& pacing,
                           QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_pacing(pacing)
{
    m_pacing.perHost = std::clamp(m_pacing.perHost, 1, RequestPacing::MaxPerHost);
    m_pacing.retries = std::clamp(m_pacing.retries, 0, RequestPacing::MaxRetries);
}

RequestQueue::~RequestQueue()
{
    dropTransfers();
}

QByteArray RequestQueue::hostOf(const QByteArray& url)
{
    const QUrl address = QUrl::fromEncoded(url);
    const QByteArray host = address.host().toUtf8();
    return address.port() < 0 ? host : host + ':' + QByteArray::number(address.port());
}

bool RequestQueue::worthRetrying(const FetchFailure& failure)
{
    using Kind = FetchFailure::Kind;
    switch (failure.kind) {
    case Kind::Network:
        // A refused certificate or proxy credentials come the same again.
        return !failure.certificateRefused &&
               failure.socketError != QAbstractSocket::ProxyAuthenticationRequiredError;
    case Kind::Protocol:
    case Kind::Cut:
    case Kind::Incomplete:
    case Kind::Stalled:
    case Kind::TimedOut:
        return true;
    case Kind::HttpStatus:
        return failure.httpStatus == 429 || failure.httpStatus >= 500;
    default:
        // The address, the size, the disk, a redirect loop or a coding: the
        // same answer would come again.
        return false;
    }
}

QByteArray runText(const char* sentence)
{
    return QCoreApplication::translate("zanthe::RequestQueue", sentence).toUtf8();
}

QByteArray RequestQueue::Failure::status() const
{
    using Kind = FetchFailure::Kind;
    return fetch.kind == Kind::WriteFailed || fetch.kind == Kind::TooLarge
               ? reason.toUtf8()
               : runText(RunConnectionErrorText);
}

QString RequestQueue::Failure::where() const
{
    const QString asked = tries == 1 ? tr("asked once") : tr("asked %1 times").arg(tries);
    return Secrets::masked(tr("%1 failed (%2; %3)").arg(QString::fromUtf8(host), reason, asked));
}

QString RequestQueue::waitText(const QString& who, qint64 ms, const FetchFailure& failure)
{
    const qint64 seconds = (ms + 999) / 1000;
    const int status = failure.httpStatus;
    if (failure.kind == FetchFailure::Kind::HttpStatus && (status == 429 || status == 503)) {
        const QString answer =
            (QString::number(status) + u' ' + QString::fromLatin1(failure.httpReason)).trimmed();
        return tr("%1 asked to wait %2 s (%3)\u2026").arg(who, QString::number(seconds), answer);
    }
    return Secrets::masked(tr("%1 failed (%2); asking again in %3 s\u2026")
                               .arg(who, describeFetchFailure(failure), QString::number(seconds)));
}

RequestQueue::Host& RequestQueue::hostNamed(const QByteArray& name)
{
    for (const auto& host : m_hosts) {
        if (host->name == name)
            return *host;
    }
    auto host = std::make_unique<Host>();
    host->name = name;
    host->pacer = RequestPacer(m_pacing);
    host->timer.setSingleShot(true);
    host->timer.setTimerType(Qt::PreciseTimer);
    Host* raw = host.get();
    connect(&host->timer, &QTimer::timeout, this, [this, raw] {
        pump(*raw);
        endIfDone(); // its feed may have run dry
    });
    m_hosts.push_back(std::move(host));
    return *raw;
}

void RequestQueue::add(const QByteArray& url, qint64 tag, const QByteArrayList& headers)
{
    if (m_state == State::Ended)
        return;
    Host& host = hostNamed(hostOf(url));
    host.waiting.push_back({{url, tag, headers}, 0});
    ++m_planned;
    if (m_state == State::Running)
        pump(host);
}

void RequestQueue::addFeed(const QByteArray& host, int count, Feed next)
{
    if (m_state != State::Idle || count <= 0)
        return;
    Host& fed = hostNamed(host);
    Q_ASSERT(!fed.feed);
    fed.feed = std::move(next);
    fed.feedLeft = count;
    m_planned += count;
}

int RequestQueue::held() const
{
    qsizetype waiting = 0;
    for (const auto& host : m_hosts)
        waiting += qsizetype(host->waiting.size());
    return int(waiting) + m_inFlight;
}

bool RequestQueue::hasWork(const Host& host) const
{
    return !host.waiting.empty() || host.feedLeft > 0;
}

void RequestQueue::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_clock.start();
    emit progressed(m_done, planned());
    pumpAll();
}

void RequestQueue::pumpAll()
{
    for (std::size_t i = 0; i < m_hosts.size() && m_state == State::Running; ++i)
        pump(*m_hosts[i]);
    endIfDone();
    tellPause();
}

void RequestQueue::hold()
{
    m_held = true;
}

void RequestQueue::release()
{
    m_held = false;
    endIfDone();
}

void RequestQueue::pump(Host& host)
{
    // A request refused at once ends the run: the loop stops there.
    while (m_state == State::Running && host.inFlight < m_pacing.perHost && hasWork(host)) {
        if (host.pauseMs < 0)
            host.pauseMs = host.pacer.nextPauseMs();
        const qint64 now = m_clock.elapsed();
        // One request at a time: the pause runs from the last answer, so the
        // server sees at least the pause between two requests. Several: from
        // the last start.
        const qint64 from =
            m_pacing.perHost == 1 ? std::max(host.lastStartMs, host.lastEndMs) : host.lastStartMs;
        const qint64 due =
            std::max(host.lastStartMs < 0 ? 0 : from + host.pauseMs, host.blockedUntilMs);
        if (now < due) {
            // A timer for exactly the time left; stop() cancels it.
            host.timer.start(int(std::min<qint64>(due - now, RequestPacing::MaxRetryAfterMs)));
            return;
        }
        Pending next;
        if (!host.waiting.empty()) {
            next = std::move(host.waiting.front());
            host.waiting.pop_front();
        } else {
            // Built only now, as it is sent.
            std::optional<Request> fed = host.feed();
            --host.feedLeft;
            if (!fed) {
                // Fewer than it promised: the plan shrinks to what was asked.
                m_planned -= host.feedLeft + 1;
                host.feedLeft = 0;
                emit progressed(m_done, planned());
                continue;
            }
            next.request = std::move(*fed);
        }
        host.lastStartMs = now;
        host.pauseMs = -1;
        launch(host, std::move(next));
    }
}

void RequestQueue::launch(Host& host, Pending pending)
{
    Slot* slot = nullptr;
    for (const auto& candidate : m_slots) {
        if (!candidate->busy) {
            slot = candidate.get();
            break;
        }
    }
    if (!slot) {
        m_slots.push_back(std::make_unique<Slot>());
        slot = m_slots.back().get();
        slot->fetcher = std::make_unique<PageFetcher>(m_session);
        connect(slot->fetcher.get(), &PageFetcher::fetchEnded, this,
                [this, slot](const FetchResult& result) { fetchEnded(*slot, result); });
    }
    slot->fetcher->setSizeLimit(m_sizeLimit);
    slot->fetcher->setStallLimit(m_stallLimitMs);
    // test.html for the user to look into, each page taking the place of the
    // one before whole; a temporary file when the run keeps none.
    slot->scratch = m_keepsScratchCopy ? createScratchFile() : createTemporaryScratchFile();
    slot->scratch.reuseText(std::exchange(slot->lastText, {}));
    slot->host = &host;
    slot->pending = std::move(pending);
    ++slot->pending.tries;
    slot->busy = true;
    ++host.inFlight;
    ++m_inFlight;
    emit requestStarted(Secrets::masked(slot->pending.request.url));
    if (m_state != State::Running) // a handler stopped the run
        return;
    if (!slot->scratch.isOpen()) {
        // A local fault: every next request would fail as well.
        slot->busy = false;
        --host.inFlight;
        --m_inFlight;
        FetchFailure failure;
        failure.kind = FetchFailure::Kind::WriteFailed;
        failure.detail = QString::fromUtf8(slot->scratch.error());
        fail(slot->pending, host, failure, failure.detail);
        return;
    }
    if (!slot->fetcher->start(slot->pending.request.url, slot->scratch.device(),
                              slot->pending.request.headers, slot->pending.request.postBody)) {
        // Not an address the fetcher takes: no try changes that.
        slot->busy = false;
        slot->scratch.discard();
        --host.inFlight;
        --m_inFlight;
        const FetchFailure failure = slot->fetcher->failure();
        fail(slot->pending, host, failure, describeFetchFailure(failure));
    }
}

void RequestQueue::fetchEnded(Slot& slot, const FetchResult& result)
{
    if (!slot.busy)
        return;
    slot.busy = false;
    Host& host = *slot.host;
    --host.inFlight;
    --m_inFlight;
    host.lastEndMs = m_clock.elapsed();
    if (m_state != State::Running) {
        slot.scratch.discard();
        return;
    }
    const Pending pending = slot.pending;
    if (result.ok) {
        // The host's next request goes out first, when its pause allows, so
        // that the server works on it while this page is read.
        ScratchFile scratch = std::move(slot.scratch);
        pump(host);
        if (m_state != State::Running)
            return;
        // A file that cannot be written or read back: a local fault, not
        // the server's.
        PageReadBack page;
        if (scratch.close())
            page = scratch.pageText();
        else
            page.error = scratch.error();
        if (!page.ok) {
            FetchFailure failure;
            failure.kind = FetchFailure::Kind::WriteFailed;
            failure.detail = QString::fromUtf8(page.error);
            fail(pending, host, failure, failure.detail);
            return;
        }
        ++m_done;
        emit answered(pending.request, page.page);
        if (m_state != State::Running)
            return;
        if (ScratchFile::worthReusing(page.page))
            slot.lastText = std::move(page.page); // for the slot's next page but one
        emit progressed(m_done, planned());
        if (m_state != State::Running)
            return;
    } else {
        slot.scratch.discard();
        // A write that failed names the file, as the window always has.
        const QString reason = result.failure.kind == FetchFailure::Kind::WriteFailed
                                   ? QString::fromUtf8(scratchWriteError(slot.scratch.fileName(),
                                                                         result.failure.detail))
                                   : describeFetchFailure(result.failure);
        if (!worthRetrying(result.failure) || pending.tries > m_pacing.retries) {
            fail(pending, host, result.failure, reason);
            return;
        }
        // Asked again first, after the server's wish or a growing delay.
        qint64 waitMs = -1;
        const int status = result.failure.httpStatus;
        if (result.failure.kind == FetchFailure::Kind::HttpStatus &&
            (status == 429 || status == 503) && !result.failure.retryAfter.isEmpty())
            waitMs = retryAfterMs(result.failure.retryAfter, QDateTime::currentDateTimeUtc())
                         .value_or(-1);
        if (waitMs < 0)
            waitMs = host.pacer.retryDelayMs(pending.tries);
        host.blockedUntilMs = m_clock.elapsed() + waitMs;
        host.waiting.push_front(pending);
        emit waiting(pending.request, waitMs, result.failure);
        if (m_state != State::Running)
            return;
        pump(host); // an answered page's host was pumped before it was read
    }
    endIfDone();
    tellPause();
}

void RequestQueue::tellPause()
{
    if (m_state != State::Running || m_inFlight > 0)
        return;
    const Host* soonest = nullptr;
    for (const auto& host : m_hosts) {
        if (host->timer.isActive() &&
            (!soonest || host->timer.remainingTime() < soonest->timer.remainingTime()))
            soonest = host.get();
    }
    // A retry's wait has been told already, with its reason.
    if (soonest && soonest->blockedUntilMs <= m_clock.elapsed())
        emit pausing(soonest->timer.remainingTime());
}

void RequestQueue::fail(const Pending& pending, const Host& host, const FetchFailure& fetch,
                        const QString& reason)
{
    // The reason may quote the address (libcurl's words): shown and noted
    // in cells, it holds no secret.
    const Failure failure{pending.request, host.name, pending.tries, fetch,
                          Secrets::masked(reason)};
    // A local fault (the disk) would fail every next request as well.
    if (!m_skipsFailedRequests || fetch.kind == FetchFailure::Kind::WriteFailed) {
        m_failure = failure;
        end(End::Failed);
        return;
    }
    ++m_done;
    emit skipped(failure.request, failure);
    if (m_state != State::Running)
        return;
    emit progressed(m_done, planned());
    if (m_state != State::Running)
        return;
    // The callers return after a failure: the run goes on from the event loop.
    QMetaObject::invokeMethod(this, &RequestQueue::pumpAll, Qt::QueuedConnection);
}

int RequestQueue::dropWaiting(const std::function<bool(const Request&)>& which)
{
    int dropped = 0;
    for (const auto& host : m_hosts) {
        const auto end = std::remove_if(host->waiting.begin(), host->waiting.end(),
                                        [&which](const Pending& p) { return which(p.request); });
        dropped += int(std::distance(end, host->waiting.end()));
        host->waiting.erase(end, host->waiting.end());
    }
    m_planned -= dropped;
    return dropped;
}

void RequestQueue::endIfDone()
{
    if (m_state != State::Running || m_held || m_inFlight > 0)
        return;
    for (const auto& host : m_hosts) {
        if (hasWork(*host))
            return;
    }
    end(End::Done);
}

void RequestQueue::stop()
{
    if (m_state != State::Running)
        return;
    end(End::Stopped);
}

void RequestQueue::end(End end)
{
    if (m_state != State::Running)
        return;
    m_state = State::Ended;
    dropTransfers();
    // Told from the event loop, never inside the call that ended the run;
    // a queue destroyed meanwhile takes the call with it.
    QMetaObject::invokeMethod(
        this, [this, end] { emit finished(end); }, Qt::QueuedConnection);
}

void RequestQueue::dropTransfers()
{
    for (const auto& host : m_hosts)
        host->timer.stop();
    for (const auto& slot : m_slots) {
        if (slot->busy) {
            slot->busy = false;
            slot->fetcher->abort();
            slot->scratch.discard();
        }
    }
    m_inFlight = 0;
}

} // namespace zanthe
