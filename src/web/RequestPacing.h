#pragma once

#include <QRandomGenerator>

namespace zanthe {

// How long a run waits before each of its requests after the first, so that
// a service that blocks quick callers is asked politely. Both zero: back to
// back.
struct RequestPacing {
    int delayMs = 0;
    int jitterMs = 0; // a random 0..jitterMs is added to every pause
};

// The pauses of one run, request by request: none before the first.
class RequestPacer final {
public:
    explicit RequestPacer(const RequestPacing& pacing = {}, quint32 seed = 0);

    // The pause before the next request, in milliseconds.
    int nextPauseMs();

private:
    RequestPacing m_pacing;
    QRandomGenerator m_random;
    int m_requests = 0;
};

} // namespace zanthe
