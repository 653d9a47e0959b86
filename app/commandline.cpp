#include "app/commandline.h"

#include <QClipboard>
#include <QCommandLineParser>
#include <QGuiApplication>

namespace {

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
    QCommandLineOption serviceOption{QStringLiteral("service")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Offline English and Bulgarian dictionary. Looks the words up in the running "
                           "Lexmere window, or in a new one when none runs."));
        serviceOption.setFlags(QCommandLineOption::HiddenFromHelp);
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
    request.ok = p.parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("lexmere")} : arguments);
    if (!request.ok)
        request.error = p.parser.errorText();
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

bool CommandLine::asksForHelpOrVersion(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            return false;
        if (arg == "-h" || arg == "--help" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

QString CommandLine::selectionText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        const QString selected = clipboard->text(QClipboard::Selection);
        if (!selected.trimmed().isEmpty())
            return selected;
    }
    return clipboard->text(QClipboard::Clipboard);
}
