/*
 * Formats a run's progress as one line of done/total, percent, pace and time left, and writes it
 * through a caller-given writer in one of three modes. update() stores the latest counts and then,
 * by mode, writes nothing, redraws one terminal line at most every RedrawMs, or appends a line for
 * each new StepPercent step. message(), finish() and draw() share m_lineOpen. A message first
 * erases an open terminal line and then draws it again below itself, and finish() closes that line
 * with a newline.
 */
#include "CliProgress.h"

#include "research/RunProgress.h"

#include <utility>

namespace zanthe {

namespace {

constexpr int StepPercent = 5;
constexpr int RedrawMs = 100;

QString rateText(int done, qint64 elapsedMs, const QString& unit)
{
    // Elapsed time is floored at 1 ms so the division never sees zero; e.g. 120 done in 514286 ms
    // gives about 14.0 per minute, shown as 14.
    const double perMinute = done * 60000.0 / double(qMax<qint64>(elapsedMs, 1));
    // Whole numbers once the rate is large enough for a decimal to be noise.
    return QStringLiteral("%1 %2/min")
        .arg(perMinute >= 10 ? QString::number(qRound64(perMinute))
                             : QString::number(perMinute, 'f', 1),
             unit);
}

} // namespace

QString cliProgressLine(int done, int total, qint64 elapsedMs, const QString& unit)
{
    // Widened to qint64 so done*100 cannot overflow int; a total of zero or less counts as 100%.
    // E.g. 120 of 2000 gives 6.
    const int percent = total > 0 ? int(qint64(done) * 100 / total) : 100;
    QString line = QStringLiteral("%1/%2 %3 (%4%)").arg(done).arg(total).arg(unit).arg(percent);
    if (done <= 0 || elapsedMs <= 0)
        return line;
    line += QStringLiteral(" · ") + rateText(done, elapsedMs, unit);
    if (done < total) {
        // Assumes the pace so far holds: e.g. 120 done in 60000 ms of 2000 gives 0.5 s each, times
        // the 1880 left, so 940 s.
        const double secondsLeft = double(elapsedMs) / 1000.0 / done * (total - done);
        line += QStringLiteral(" · ") + timeLeftText(secondsLeft);
    }
    return line;
}

CliProgress::CliProgress(Mode mode, QString unit, Writer write)
    : m_mode(mode)
    , m_unit(std::move(unit))
    , m_write(std::move(write))
{
    m_clock.start();
}

void CliProgress::update(int done, int total)
{
    m_done = done;
    m_total = total;
    switch (m_mode) {
    case Mode::Quiet:
        return;
    case Mode::Terminal:
        // The first update always draws because m_lastDraw starts invalid. Reaching the total
        // draws regardless of the rate limit, so the final count shows.
        if (!m_lastDraw.isValid() || m_lastDraw.elapsed() >= RedrawMs || done >= total)
            draw();
        return;
    case Mode::Lines: {
        // Steps are whole 5% bands: 120 of 2000 is 6%, step 1. m_lastStep starts at -1, so the
        // first update writes step 0, and a repeated step writes nothing.
        const int step = total > 0 ? int(qint64(done) * 100 / total / StepPercent) : 0;
        if (step <= m_lastStep)
            return;
        m_lastStep = step;
        m_write(cliProgressLine(done, total, m_clock.elapsed(), m_unit).toUtf8() + '\n');
        return;
    }
    }
}

void CliProgress::message(const QString& text, bool always)
{
    if (m_mode == Mode::Quiet && !always)
        return;
    // On a terminal the message takes the progress line's place, which is
    // drawn again below it.
    const bool redraw = m_lineOpen;
    // The carriage return and erase-line escape clear the drawn progress line before the message
    // takes its place.
    if (m_lineOpen)
        m_write("\r\x1b[K");
    m_lineOpen = false;
    m_write(text.toUtf8() + '\n');
    if (redraw)
        draw();
}

void CliProgress::finish()
{
    if (m_mode == Mode::Terminal && m_total > 0)
        draw();
    if (m_lineOpen)
        m_write("\n");
    m_lineOpen = false;
}

void CliProgress::draw()
{
    if (m_mode != Mode::Terminal)
        return;
    // update() measures its rate limit from here, so a redraw caused by message() counts too.
    m_lastDraw.start();
    m_write("\r\x1b[K" + cliProgressLine(m_done, m_total, m_clock.elapsed(), m_unit).toUtf8());
    m_lineOpen = true;
}

} // namespace zanthe
