#pragma once

class QApplication;

namespace zanthe {

// Program start: the application object, the look, the main window, the loop.
int runProgram(int argc, char** argv);

// What the program sets on its application object before the main window
// is built: names, icon, the built-in look. The start-up benchmark calls it
// too, so that it times what the program does.
void prepareApplication(QApplication& app);

} // namespace zanthe
