#pragma once

#include <QString>
#include <QStringList>

// lexmere [--popup] [--selection] [WORD...], --help and --version.
namespace CommandLine {
inline constexpr char version[] = LEXMERE_VERSION;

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
// Whether the raw command line asks only for --help or --version, which are
// answered without a display.
bool asksForHelpOrVersion(int argc, char **argv);
// The text of the primary selection, or of the clipboard when there is none;
// needs the GUI application object.
QString selectionText();
} // namespace CommandLine
