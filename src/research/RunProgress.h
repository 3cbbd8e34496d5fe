#pragma once

#include <QString>

namespace zanthe {

// How far a count run is and how long the rest will take at the pace so far:
// "12/2160 · about 25 min left". No estimate before the first row is done or
// once the last is; under a minute reads "less than a minute left", from an
// hour on "about 2 h 5 min left".
QString runProgressText(int rowsDone, int rowCount, qint64 elapsedMs);

// The time-left part of it: "less than a minute left", "about 25 min left".
QString timeLeftText(double secondsLeft);

// The window title during a run: the progress or step, then the caption.
QString runTitle(const QString& progress, const QString& caption);

} // namespace zanthe
