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
// Null when another copy of the program runs for this user: that is said,
// and nothing is written.
std::unique_ptr<MainWindow> startProgram();

// The whole run once the application object is made: the start, then the
// event loop until the last window has closed. 1 when another copy runs.
int runProgram();

// Loads the saved language (beside the program, or in the data folder of an
// installed one) into the translator or, failing that, the system locale's;
// installs the one that loaded and keeps its name in the settings. False when
// neither loaded: nothing installed, the saved language kept.
bool loadStartLanguage(QTranslator *translator);

#endif
