/*
 * Builds the progress text shown during a run: a done/total count plus a time-left estimate from
 * the average time per row so far, and joins it with a caption for the window title.
 */
#include "RunProgress.h"

#include <cmath>

namespace zanthe {

QString timeLeftText(double secondsLeft)
{
    if (secondsLeft < 60)
        return QStringLiteral("less than a minute left");
    // Rounds to the nearest minute, so 3599 s gives 60 and reads "about 1 h 0 min left".
    const qint64 minutes = std::llround(secondsLeft / 60);
    if (minutes < 60)
        return QStringLiteral("about %1 min left").arg(minutes);
    return QStringLiteral("about %1 h %2 min left").arg(minutes / 60).arg(minutes % 60);
}

QString runProgressText(int rowsDone, int rowCount, qint64 elapsedMs)
{
    const QString counted = QStringLiteral("%1/%2").arg(rowsDone).arg(rowCount);
    if (rowsDone <= 0 || rowsDone >= rowCount || elapsedMs < 0)
        return counted;
    // E.g. 12 rows in 120000 ms is 10 s a row; 2148 rows left is about 5 h 58 min.
    const double secondsPerRow = static_cast<double>(elapsedMs) / 1000.0 / rowsDone;
    return counted + QStringLiteral(" · ") + timeLeftText(secondsPerRow * (rowCount - rowsDone));
}

QString runTitle(const QString& progress, const QString& caption)
{
    return progress + QStringLiteral(" – ") + caption;
}

} // namespace zanthe
