#pragma once

#include <QElapsedTimer>

#include <array>
#include <functional>

namespace zanthe {

// Which run is under way and whether it was asked to stop. The Stop buttons
// and the close ask this, never a button's caption, so a translated or
// skinned caption cannot change what a click does.
class RunGuard final {
public:
    enum class Run { None, Counts, Suggestions };

    // A click on a run's button that began while it read Stop, or this long
    // after, was meant for the run that just ended: it starts nothing.
    static constexpr qint64 StopEchoMs = 500;
    // Milliseconds, never going back (tests set one they move themselves).
    using Clock = std::function<qint64()>;

    RunGuard() { m_elapsed.start(); }

    Run current() const { return m_run; }
    void begin(Run run)
    {
        m_run = run;
        m_stopRequested = false;
    }
    void end() { m_run = Run::None; }

    // A run ends at its next test of this flag; a fetch outside a run is
    // refused while it is set.
    bool stopRequested() const { return m_stopRequested; }
    void requestStop() { m_stopRequested = true; }
    void clearStop() { m_stopRequested = false; }

    // True while `run` is under way and its Stop has not been used yet:
    // a click on its button then means Stop.
    bool stoppable(Run run) const { return run != Run::None && m_run == run && !m_stopRequested; }

    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }
    // `run`'s button stopped reading Stop: its Stop was used or the run ended.
    void stopShownEnded(Run run) { m_stopEnded[slot(run)] = now(); }
    // `run`'s button went down (mouse, key or shortcut): the moment its
    // click began, whenever the click itself is handled.
    void buttonPressed(Run run) { m_pressed[slot(run)] = now(); }
    // Whether the click on `run`'s button being handled may start a run.
    // The press decides, not the release: a press on Stop whose release
    // comes after the run's end is still a Stop.
    bool clickMayStart(Run run) const
    {
        const qint64 stopEnded = m_stopEnded[slot(run)];
        return stopEnded < 0 || m_pressed[slot(run)] >= stopEnded + StopEchoMs;
    }

private:
    static size_t slot(Run run) { return run == Run::Suggestions ? 1 : 0; }

    Run m_run = Run::None;
    bool m_stopRequested = false;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    std::array<qint64, 2> m_stopEnded{-1, -1}; // never read Stop yet
    std::array<qint64, 2> m_pressed{-1, -1};
};

} // namespace zanthe
