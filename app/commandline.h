#pragma once

#include <QString>
#include <QStringList>

// lexmere [--popup] [--selection] [WORD...], --help and --version.
namespace CommandLine {
inline constexpr char version[] = LEXMERE_VERSION;

// How long a start waits for the owner of the selection, and for the bus.
inline constexpr int waitMs = 1500;

struct Request {
    bool ok = true;
    QString error;      // when not ok
    bool help = false;
    bool version = false;
    bool selection = false;
    bool popup = false; // a small window at the pointer instead of the main one
    bool service = false; // started by the session bus
    QStringList words;
};

// arguments as the application object leaves them (first: the program).
Request parse(const QStringList &arguments);
QString helpText();
QString versionText();
// The text of the primary selection, or of the clipboard when there is none;
// needs the GUI application object.
QString selectionText();
// selectionText(), cleaned, read by a child process with a GUI application
// object of its own, given up after timeoutMs (an owner that is stopped
// would keep the toolkit waiting for seconds per request). Call it before
// any application object exists; empty when nothing came in time.
QString readSelection(int argc, char **argv, int timeoutMs = waitMs);
// Whether the toolkit has a display to open a window on: without one it
// aborts the program when the GUI application object is made.
bool hasDisplay();
// The command line as the program sees it, without the options that the
// toolkit's GUI application object takes for itself (-platform, -display,
// -style and the rest).
QStringList programArguments(int argc, char **argv);
} // namespace CommandLine
