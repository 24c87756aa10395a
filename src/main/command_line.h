#pragma once

#include <QStringList>

// Exit codes of a run without a window.
enum class CommandLineExit { Done = 0, FileFailed = 1, WrongUsage = 2 };

// Whether the arguments ask for a run without a window: an export, the help or the
// version. Such a run needs no display, so it is decided before any window exists.
bool IsCommandLineRun(int argc, char* argv[]);

// Runs the export, help or version that the arguments (the program first) ask for,
// with messages in German on standard error, and returns the exit code. An export
// writes exactly the bytes of the menu command of the same format.
int RunCommandLine(const QStringList& arguments);
