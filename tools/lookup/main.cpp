// Terminal lookup on the same engine as the window: the same hits in the
// same order, and the word page as HTML or as plain text.
#include "links/links.h"
#include "page/terminaltext.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Parses the command line, opens and checks the database, then prints either one word page or the
// hits of a search to stdout, with the outcome as exit status. Bad arguments end the run before
// the database is touched, and errors go to stderr. The database has to be open and checked before
// a page is built or a search is run, and it is closed again on the paths that got past opening
// it.
enum Exit { Found = 0, NothingFound = 1, Failure = 2 };

// The match is exact and case-sensitive, so "English" is refused. ok must not be null.
int modeFromName(const QString &name, bool *ok)
{
    *ok = true;
    if (name == QLatin1String("all"))
        return int(SearchMode::All);
    if (name == QLatin1String("english"))
        return int(SearchMode::EnglishOnly);
    if (name == QLatin1String("bulgarian"))
        return int(SearchMode::BulgarianRelated);
    *ok = false;
    // This number means nothing by itself: the caller has to test ok first.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexmere-lookup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Looks words up in the Lexmere dictionaries.\n"
        "Exit status: 0 found, 1 nothing found, 2 error."));
    parser.addHelpOption();
    // The last argument, a value name, makes an option take a value; json and html have none and
    // are plain switches.
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file to use."), QStringLiteral("PATH"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Dictionaries to search: all, english or bulgarian."),
                                        QStringLiteral("MODE"), QStringLiteral("all"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print the hits as one JSON array."));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Print the word page of a word link."), QStringLiteral("LINK"));
    const QCommandLineOption htmlOption(QStringLiteral("html"), QStringLiteral("Print the word page as HTML."));
    parser.addOptions({dbOption, modeOption, jsonOption, pageOption, htmlOption});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to look up."));
    // A usage error is an error (2), not "nothing found" (1), which is what
    // process() would exit with.
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "lexmere-lookup: " << parser.errorText() << '\n';
        return int(Failure);
    }
    // parse() only records the options. process() acts on --help by printing the text and ending
    // the program with status 0.
    parser.process(app); // --help

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Hands back the status so that a caller can report and leave in one statement, return
    // fail(...).
    const auto fail = [&err](const QString &message) {
        // SQLite's messages can quote the file's schema.
        err << "lexmere-lookup: " << TerminalText::escaped(message) << '\n';
        return int(Failure);
    };

    // With --page the positional words are ignored, but --mode is still checked below.
    const bool pageWanted = parser.isSet(pageOption);
    const QStringList words = parser.positionalArguments();
    if (!pageWanted && words.isEmpty())
        return fail(QStringLiteral("nothing to look up (try --help)"));
    bool modeOk = false;
    const int mode = modeFromName(parser.value(modeOption), &modeOk);
    if (!modeOk)
        return fail(QStringLiteral("unknown mode '%1': use all, english or bulgarian").arg(parser.value(modeOption)));

    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : DictionaryStore::databasePath();
    // The encoded name is a temporary that lives until this call returns, so its pointer is good
    // for the call only.
    if (!DictionaryStore::openDatabase(QFile::encodeName(path).constData()))
        return fail(QStringLiteral("cannot open database %1: %2").arg(path, DictionaryStore::openError()));
    QString problem;
    if (!DictionaryStore::checkDatabase(&problem)) {
        // This early return skips the close at the end of main; the reason is already held in
        // problem.
        DictionaryStore::closeDatabase();
        return fail(QStringLiteral("cannot read database %1: %2").arg(path, problem));
    }

    // Stays at 1 unless a page or a hit is printed.
    int status = NothingFound;
    if (pageWanted) {
        QString id = parser.value(pageOption);
        // The prefix is optional. sizeof counts the closing zero of the array, hence the - 1: a
        // prefix of 5 characters has size 6 and mid(5) drops just the prefix. This holds only
        // while wordPrefix is an array, not a pointer.
        if (id.startsWith(QLatin1String(Links::wordPrefix)))
            id = id.mid(int(sizeof(Links::wordPrefix)) - 1);
        // The HTML escapes the database's markup characters but may carry its
        // control characters; both forms are made safe for the terminal.
        const QString page = parser.isSet(htmlOption) ? WordPage::build(id) : WordPage::text(id);
        if (!page.isEmpty()) {
            // A page spans several lines, so its line feeds stay, unlike those in the rows of
            // hits.
            out << TerminalText::escaped(page, TerminalText::LineFeeds::Kept);
            status = Found;
        }
    } else {
        // Arguments are joined with one space, so Ice Cream given as two words or as one quoted
        // argument both search for "ice cream".
        int rowCount = 0;
        // Lower-cased like the search field's text, so the order matches the window's.
        const QList<SearchHit> hits = searchWords(words.join(QLatin1Char(' ')).toLower(), rowCount, mode);
        // Without hits nothing is printed, with --json either; only the status tells.
        if (!hits.isEmpty()) {
            status = Found;
            if (parser.isSet(jsonOption)) {
                QJsonArray array;
                for (const SearchHit &hit : hits)
                    array.append(QJsonObject{{QStringLiteral("word"), hit.word},
                                             {QStringLiteral("preview"), hit.preview},
                                             {QStringLiteral("dictionaryId"), hit.dictionaryId},
                                             {QStringLiteral("link"), hit.link}});
                // Escaping the finished JSON text covers all fields in one pass.
                out << QString::fromUtf8(TerminalText::jsonEscaped(QJsonDocument(array).toJson(QJsonDocument::Indented)));
            } else {
                // One row per hit: a tab or line feed inside a field is escaped.
                for (const SearchHit &hit : hits)
                    out << DictionaryStore::dictionaryName(hit.dictionaryId) << '\t'
                        << TerminalText::escaped(hit.word) << '\t' << TerminalText::escaped(hit.preview) << '\t'
                        << hit.link << '\n';
            }
        }
    }
    // Without this the buffered text would go out only when the stream is destroyed, after the
    // database is closed.
    out.flush();
    DictionaryStore::closeDatabase();
    return status;
}
