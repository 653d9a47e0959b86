/*
 * Turns the command line into a Request and fetches the text to look up, in steps that mostly run
 * before any application object exists. programArguments() first drops the toolkit's options, then
 * parse() reads what is left, so the parser never meets an option it doesn't know only because it
 * is the toolkit's. hasDisplay() tells whether a GUI application can be made at all.
 * readSelection() runs selectionText() in a child process and takes the text through a pipe, so a
 * stuck selection owner costs the caller a bounded wait.
 */
#include "app/commandline.h"

#include "search/lookuptext.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Parser and options live in one object because isSet() is asked with the same option objects that
// were added; parse() and helpText() each build their own, so both know the same set.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption helpOption{{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits.")};
    QCommandLineOption versionOption{{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits.")};
    QCommandLineOption selectionOption{
        QStringLiteral("selection"),
        QStringLiteral("Looks up the selected text, or the clipboard's when nothing is selected.")};
    QCommandLineOption popupOption{
        QStringLiteral("popup"),
        QStringLiteral("Shows the best hit's page in a small window at the mouse pointer; Return opens it in the "
                       "main window, Escape or a click elsewhere closes it.")};
    QCommandLineOption serviceOption{
        QStringLiteral("service"),
        QStringLiteral("Runs without a window until one is asked for, as the session bus starts Lexmere for the "
                       "desktop's search; ends when idle.")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Offline English and Bulgarian dictionary. Looks the words up in the running "
                           "Lexmere window, or in a new one when none runs."));
        parser.addOption(helpOption);
        parser.addOption(versionOption);
        parser.addOption(selectionOption);
        parser.addOption(popupOption);
        parser.addOption(serviceOption);
        parser.addPositionalArgument(QStringLiteral("WORD"), QStringLiteral("Words to look up, joined by spaces."),
                                     QStringLiteral("[WORD...]"));
    }
};

} // namespace

CommandLine::Request CommandLine::parse(const QStringList &arguments)
{
    Parser p;
    Request request;
    // QCommandLineParser::parse() takes the first element for the program name and reports errors
    // instead of ending the process. An empty list gets a name, so that it reads as a start
    // without arguments.
    request.ok = p.parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("lexmere")} : arguments);
    if (!request.ok)
        request.error = p.parser.errorText();
    // Filled in even when parsing failed: main() looks at help and version before ok.
    request.help = p.parser.isSet(p.helpOption);
    request.version = p.parser.isSet(p.versionOption);
    request.selection = p.parser.isSet(p.selectionOption);
    request.popup = p.parser.isSet(p.popupOption);
    request.service = p.parser.isSet(p.serviceOption);
    request.words = p.parser.positionalArguments();
    return request;
}

QString CommandLine::helpText()
{
    Parser p;
    // The program name in the usage line is always the command's.
    QString text = p.parser.helpText();
    // The marker is 7 characters long, so the name starts at usage + 7 and runs to the next space.
    // In "Usage: /usr/bin/lexmere [options]" usage is 0 and end is 23, and 16 characters are
    // replaced. Without the marker the text stays as it is.
    const qsizetype usage = text.indexOf(QLatin1String("Usage: "));
    if (usage >= 0) {
        const qsizetype end = text.indexOf(QLatin1Char(' '), usage + 7);
        if (end > 0)
            text.replace(usage + 7, end - usage - 7, QStringLiteral("lexmere"));
    }
    return text;
}

QString CommandLine::versionText()
{
    return QStringLiteral("lexmere %1\n").arg(QLatin1String(version));
}

QString CommandLine::selectionText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        // A selection of nothing but white space counts as none. The trimmed copy serves the test
        // alone; the text itself is returned uncleaned.
        const QString selected = clipboard->text(QClipboard::Selection);
        if (!selected.trimmed().isEmpty())
            return selected;
    }
    return clipboard->text(QClipboard::Clipboard);
}

namespace {

// The toolkit's own options (QGuiApplication, QApplication and the X11
// platform): those that take the next argument as their value, and flags.
bool isToolkitOption(const QByteArray &arg, bool *takesValue)
{
    static const char *const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                            "qwindowicon", "icon", "session", "display", "name", "style",
                                            "stylesheet", "visual", "ncols", "cmap"};
    static const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    // Options with their value in the same argument: "-style=x" matches here and consumes nothing
    // more, while a bare "-style" matches withValue and takes the next argument too.
    static const char *const attached[] = {"style=", "stylesheet=", "qmljsdebugger=", "dialogs="};
    if (arg.size() < 2 || arg.at(0) != '-')
        return false;
    // One dash or two are the same to the toolkit. "--" leaves an empty name that matches no
    // entry, so it is kept for the parser.
    const QByteArray name = arg.mid(arg.startsWith("--") ? 2 : 1);
    *takesValue = false;
    for (const char *option : withValue) {
        // An assignment, not a comparison: it sets the caller's flag and returns true.
        if (name == option)
            return *takesValue = true;
    }
    for (const char *option : flags) {
        if (name == option)
            return true;
    }
    for (const char *option : attached) {
        if (name.startsWith(option))
            return true;
    }
    return false;
}

} // namespace

QStringList CommandLine::programArguments(int argc, char **argv)
{
    QStringList arguments;
    bool words = false; // after "--" every argument is a word
    // The program name at index 0 is kept whatever it looks like. "lexmere -platform xcb --popup
    // dog" becomes "lexmere --popup dog". argv itself is not changed, because the GUI application
    // still needs the options dropped here.
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool takesValue = false;
        if (i > 0 && !words && isToolkitOption(arg, &takesValue)) {
            // A value option that comes last moves i to argc, which ends the loop without reading
            // past the arguments.
            if (takesValue)
                ++i;
            continue;
        }
        // Set after the test above, and "--" is itself passed on, so parse() also stops looking
        // for options there.
        words = words || arg == "--";
        arguments << QString::fromLocal8Bit(arg);
    }
    return arguments;
}

bool CommandLine::hasDisplay()
{
    // A variable that is set but empty counts as not set.
    const auto set = [](const char *name) { return !qEnvironmentVariableIsEmpty(name); };
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return set("DISPLAY") || set("WAYLAND_DISPLAY");
    // The toolkit tries the platforms of the list in turn.
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Compared by prefix, so variants such as "wayland-egl" count too. With "wayland;xcb" and
        // only DISPLAY set, the first entry fails and the second returns true.
        if (platform.startsWith(QLatin1String("xcb")) ? set("DISPLAY")
            : platform.startsWith(QLatin1String("wayland")) ? set("WAYLAND_DISPLAY")
                                                            : true) // offscreen, vnc, eglfs: no server needed
            return true;
    }
    return false;
}

QString CommandLine::readSelection(int argc, char **argv, int timeoutMs)
{
    int fds[2];
    // Close-on-exec keeps both ends out of programs started from either process; a stray copy of
    // the write end would hold back the end of file that the reader waits for.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return QString();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return QString();
    }
    if (child == 0) {
        // No thread runs yet, so the child may use the toolkit; it ends with
        // _exit, leaving the parent's files and buffers alone.
        ::close(fds[0]);
        // If the toolkit aborts here, only the child dies. Its end of the pipe closes, and the
        // parent reads an end of file with no text.
        QGuiApplication app(argc, argv);
        const QByteArray text = LookupText::clean(selectionText()).toUtf8();
        qsizetype written = 0;
        // write() may take only part of the text or be interrupted by a signal, so it goes on from
        // what was written.
        while (written < text.size()) {
            const ssize_t n = ::write(fds[1], text.constData() + written, size_t(text.size() - written));
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0)
                written += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // A cleaned text is at most maxLength units: 3 bytes of UTF-8 each.
    constexpr qsizetype maxBytes = 3 * LookupText::maxLength;
    QByteArray text;
    bool complete = false;
    QDeadlineTimer deadline(timeoutMs);
    // Success means end of file within the time and the size limit. It can arrive only because the
    // parent has closed its own write end. A text that grows past maxBytes leaves complete false
    // and is dropped whole.
    while (!complete && !deadline.hasExpired() && text.size() <= maxBytes) {
        pollfd pfd{fds[0], POLLIN, 0};
        // Waits for what is left of the deadline, not the full time, so interruptions and text in
        // small pieces cannot stretch the total.
        const int ready = ::poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[1024];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            complete = n == 0;
        else
            text.append(buffer, n);
    }
    ::close(fds[0]);
    // The child may be stuck in the toolkit; SIGKILL cannot be caught, so the waitpid() below
    // doesn't wait for the selection's owner.
    if (!complete)
        ::kill(child, SIGKILL);
    // Reaps the child so that no zombie stays, asking again when a signal interrupts the wait.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return complete ? LookupText::clean(QString::fromUtf8(text)) : QString();
}
