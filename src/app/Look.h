#pragma once

#include <QString>

namespace zanthe {

// The look of every window comes from one application-wide style sheet.
// builtInStyleSheet() is the program's own; a branding skin replaces it
// through applyStyleSheet(), the one place that sets it. The built-in look's
// font is the application font, which applyStyleSheet() sets with the
// built-in sheet and takes back for any other.
QString builtInStyleSheet();
void applyStyleSheet(const QString& sheet);

} // namespace zanthe
