#pragma once

class QApplication;
class QString;

namespace zanthe {

class MainWindow;

// Program start: the application object, the look, the main window, the loop.
int runProgram(int argc, char** argv);

// What the program sets on its application object before the main window
// is built: names and the built-in look. The start-up benchmark calls it
// too, so that it times what the program does.
void prepareApplication(QApplication& app);

// Shows the main window as the program does at start: shown, keeping its
// recovery copy in `recoveryFolder` (offering to restore one a crash left),
// and, once the window has been painted, with the installed theme icon as
// the program's icon unless branding gave it one. The start-up benchmark
// calls it too.
void showMainWindow(MainWindow& window, const QString& recoveryFolder);

} // namespace zanthe
