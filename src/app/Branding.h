#pragma once

namespace zanthe {

class MainWindow;

// Applies "dbconfig.dat" beside the program to the main window: title,
// banner, link labels, skin and icon. Without the file nothing changes.
void applyBranding(MainWindow* form);

} // namespace zanthe
