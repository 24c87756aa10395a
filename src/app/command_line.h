#pragma once

// Exit codes of a run without a window.
enum class CommandLineExit { Done = 0, FileFailed = 1, WrongUsage = 2 };

// Whether the arguments ask for a run without a window: its first argument is an
// option. Such a run needs no display, so it is decided before any window exists;
// otherwise the first argument is the collection the window opens.
bool IsCommandLineRun(int argc, char* argv[]);

// Runs the export, help or version that the arguments (the program first) ask for,
// with messages in German on standard error, and returns the exit code. A wrong call
// (an unknown or repeated option among them) ends with code 2 before Qt starts. File
// names reach the system as the bytes given. An export writes exactly the bytes of
// the menu command of the same format.
int RunCommandLine(int argc, char* argv[]);
