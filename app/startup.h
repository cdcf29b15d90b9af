#ifndef STARTUP_H
#define STARTUP_H

#include <memory>

class MainWindow;
class QTranslator;

// The program's start, in its order; main only hands over to these.

// Before the application object exists: high-DPI scaling and the Fusion style.
void prepareApplication();

// With the application object made: its font and names, the settings (which
// take the names), the saved language, the two-second wait, and the main
// window, shown. The window is the caller's until the event loop has ended.
std::unique_ptr<MainWindow> startProgram();

// Loads the saved language (beside the program, or in the data folder of an
// installed one) into the translator or, failing that, the system locale's;
// installs the one that loaded and keeps its name in the settings. False when
// neither loaded: nothing installed, the saved language kept.
bool loadStartLanguage(QTranslator *translator);

#endif
