#pragma once

namespace zanthe {

// Which run is under way and whether it was asked to stop. The Stop buttons
// and the close ask this, never a button's caption, so a translated or
// skinned caption cannot change what a click does.
class RunGuard final {
public:
    enum class Run { None, Counts, Suggestions };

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

private:
    Run m_run = Run::None;
    bool m_stopRequested = false;
};

} // namespace zanthe
