#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace zanthe {

// "120/2000 rows (6%) · 14 rows/min · about 2 h 12 min left": how far a run
// is, its pace so far and the time the rest will take at that pace. No pace
// before the first unit is done, no time left once the last is.
QString cliProgressLine(int done, int total, qint64 elapsedMs, const QString& unit);

// Progress of a run on stderr. On a terminal one line is redrawn in place
// (at most ten times a second, and at the end); elsewhere (a log, a pipe) a
// line is written each time another 5% is done, so a log of a long run stays
// short. Messages (waits, failures) go on lines of their own in either case.
class CliProgress final {
public:
    enum class Mode { Quiet, Terminal, Lines };
    using Writer = std::function<void(const QByteArray&)>;

    CliProgress(Mode mode, QString unit, Writer write);

    void update(int done, int total);
    // A line of its own; shown also when quiet when `always`.
    void message(const QString& text, bool always = false);
    // Ends the updating line.
    void finish();

private:
    void draw();

    Mode m_mode;
    QString m_unit;
    Writer m_write;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastDraw;
    int m_done = 0;
    int m_total = 0;
    int m_lastStep = -1; // Lines: the last 5% step written
    bool m_lineOpen = false;
};

} // namespace zanthe
