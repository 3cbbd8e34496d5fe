#include "RequestPacing.h"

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
    return delay + (jitter > 0 ? static_cast<int>(m_random.bounded(quint32(jitter) + 1)) : 0);
}

} // namespace zanthe
