#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>

#include <optional>

namespace zanthe {

// How a run asks one host, so that a service that blocks quick callers is
// asked politely: the pause between two requests to the same host, how many
// may be under way at once, and how often a failed request is asked again.
// Different hosts are asked side by side.
struct RequestPacing {
    int delayMs = 0;
    int jitterMs = 0;        // a random 0..jitterMs is added to every pause
    int perHost = 1;         // requests under way at once per host, 1 to MaxPerHost
    int retries = 2;         // asks after the first, for a failure worth asking again
    int retryDelayMs = 2000; // before the first retry; doubles for each next one

    static constexpr int MaxPerHost = 4;
    static constexpr int MaxRetries = 10;
    // The longest wait a Retry-After may ask for.
    static constexpr qint64 MaxRetryAfterMs = 10 * 60 * 1000;
};

// The pauses of one host, request by request: none before the first.
class RequestPacer final {
public:
    explicit RequestPacer(const RequestPacing& pacing = {}, quint32 seed = 0);

    // The pause before the next request, in milliseconds.
    int nextPauseMs();
    // The wait before retry number `retry` (1 for the first): RetryDelayMs
    // doubled for each earlier retry, plus up to a quarter more at random so
    // that callers failed together do not come back together.
    qint64 retryDelayMs(int retry);

private:
    RequestPacing m_pacing;
    QRandomGenerator m_random;
    int m_requests = 0;
};

// A Retry-After header's value as a wait from `now`: whole seconds or an HTTP
// date (a date in the past is no wait). Bounded by MaxRetryAfterMs. None for
// a value that is neither.
std::optional<qint64> retryAfterMs(const QByteArray& value, const QDateTime& now);

} // namespace zanthe
