/*
 * RequestPacer hands out the pauses for one host from its own seeded generator: none before the
 * first request, then the delay plus jitter. It also hands out retry waits that double with each
 * retry. retryAfterMs turns a Retry-After value into a bounded wait.
 */
#include "RequestPacing.h"

#include <QLocale>

#include <algorithm>

namespace zanthe {

RequestPacer::RequestPacer(const RequestPacing& pacing, quint32 seed)
    : m_pacing(pacing)
    , m_random(seed != 0 ? seed : QRandomGenerator::global()->generate())
{}

int RequestPacer::nextPauseMs()
{
    if (m_requests++ == 0)
        return 0;
    const int delay = qMax(0, m_pacing.delayMs);
    const int jitter = qMax(0, m_pacing.jitterMs);
    // bounded(jitter + 1) yields 0..jitter inclusive: a delay of 500 and a jitter of 200 give 500
    // to 700.
    return delay + (jitter > 0 ? static_cast<int>(m_random.bounded(quint32(jitter) + 1)) : 0);
}

qint64 RequestPacer::retryDelayMs(int retry)
{
    const qint64 base = qMax(0, m_pacing.retryDelayMs);
    // Capping the shift at 20 keeps it inside qint64. A base of 2000 at retry 3 gives 8000, and a
    // spread of 2000 makes the wait 8000 to 10000.
    const qint64 doubled = base << std::clamp(retry - 1, 0, 20);
    const qint64 wait = std::min(doubled, RequestPacing::MaxRetryAfterMs);
    const qint64 spread = wait / 4;
    return wait + (spread > 0 ? qint64(m_random.bounded(quint32(spread) + 1)) : 0);
}

std::optional<qint64> retryAfterMs(const QByteArray& value, const QDateTime& now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // More digits than a bounded wait needs still mean "a long time".
        if (text.size() > 9)
            return RequestPacing::MaxRetryAfterMs;
        return std::min(text.toLongLong() * 1000, RequestPacing::MaxRetryAfterMs);
    }
    // The three date forms HTTP allows; only the first is sent today.
    static const char* const forms[] = {"ddd, dd MMM yyyy HH:mm:ss 'GMT'",
                                        "dddd, dd-MMM-yy HH:mm:ss 'GMT'",
                                        "ddd MMM d HH:mm:ss yyyy"};
    const QString asText = QString::fromLatin1(text).simplified();
    for (const char* form : forms) {
        const QDateTime read = QLocale::c().toDateTime(asText, QString::fromLatin1(form));
        if (!read.isValid())
            continue;
        QDateTime when(read.date(), read.time(), Qt::UTC);
        if (when.date().year() < 1970)
            when = when.addYears(100); // a two-digit year of the second form
        // A date already past gives 0.
        return std::clamp(now.msecsTo(when), qint64(0), RequestPacing::MaxRetryAfterMs);
    }
    return std::nullopt;
}

} // namespace zanthe
