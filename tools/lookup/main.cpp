// Terminal lookup on the same engine as the window: the same hits in the
// same order, and the word page as HTML or as plain text.
#include "links/links.h"
#include "page/speech.h"
#include "page/terminaltext.h"
#include "page/userlist.h"
#include "page/wordpage.h"
#include "search/alternatives.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"
#include "store/userstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Statuses a script can branch on. Usage, file and database errors return Failure at once, while a
// lookup that merely comes back empty leaves main's status at NothingFound. The enum is unscoped,
// so its values convert to int without a cast.
enum Exit { Found = 0, NothingFound = 1, Failure = 2 };

// Turns the --mode value into the engine's mode number. The match is exact and case-sensitive, so
// "English" is refused. On a refusal ok is false and the number returned has no meaning, so
// callers test ok before using the mode.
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
    return 0;
}

// One row per hit or listed word: a tab or line feed inside a field is escaped.
void writeRow(QTextStream &out, qint32 dictionaryId, const QString &word, const QString &preview, const QString &link)
{
    // Each row has four tab-separated fields: dictionary name, word, preview, link. Hits and
    // listings share this layout, so a script that splits on tabs can read both; a change to the
    // order affects both outputs.
    out << DictionaryStore::dictionaryName(dictionaryId) << '\t' << TerminalText::escaped(word) << '\t'
        << TerminalText::escaped(preview) << '\t' << TerminalText::escaped(link) << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object has to exist before the parser asks for arguments() or runs
    // process().
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexmere-lookup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Looks words up in the Lexmere dictionaries.\n"
        "Exit status: 0 found, 1 nothing found, 2 error."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file to use."), QStringLiteral("PATH"));
    // The default "all" is what value() returns when --mode is absent, so modeFromName needs no
    // case for a missing option.
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Dictionaries to search: all, english or bulgarian."),
                                        QStringLiteral("MODE"), QStringLiteral("all"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print the hits as one JSON array."));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Print the word page of a word link."), QStringLiteral("LINK"));
    const QCommandLineOption htmlOption(QStringLiteral("html"), QStringLiteral("Print the word page as HTML."));
    const QCommandLineOption historyOption(QStringLiteral("history"),
                                           QStringLiteral("Print the pages viewed in the window, newest first."));
    const QCommandLineOption favouritesOption(QStringLiteral("favourites"),
                                              QStringLiteral("Print the favourite words, newest first."));
    const QCommandLineOption speakOption(QStringLiteral("speak"), QStringLiteral("Say WORD as the window does (with --wav)."),
                                         QStringLiteral("WORD"));
    const QCommandLineOption wavOption(QStringLiteral("wav"), QStringLiteral("The WAV file --speak writes."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption suggestOption(QStringLiteral("suggest"),
                                           QStringLiteral("Print the spelling suggestions for TEXT, best first."));
    const QCommandLineOption fullTextOption(QStringLiteral("full-text"),
                                            QStringLiteral("Find the entries whose meaning holds the words of TEXT, those that hold them all first."));
    parser.addOptions({dbOption, modeOption, jsonOption, pageOption, htmlOption, historyOption, favouritesOption,
                       speakOption, wavOption, suggestOption, fullTextOption});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to look up."));
    // A usage error is an error (2), not "nothing found" (1), which is what
    // process() would exit with.
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "lexmere-lookup: " << parser.errorText() << '\n';
        return int(Failure);
    }
    // The arguments have already parsed cleanly, so what is left for this call is to print the
    // help and exit with 0 if it was asked for.
    parser.process(app); // --help

    // Results go to stdout and messages to stderr, so piped output holds nothing but results.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Prints the message and hands back the status; it does not exit or clean up. The caller has
    // to return its value, and has to close the database first once that is open.
    const auto fail = [&err](const QString &message) {
        // SQLite's messages can quote the file's schema.
        err << "lexmere-lookup: " << TerminalText::escaped(message) << '\n';
        return int(Failure);
    };

    // Speaking is settled before the mode check and the database, so it works with no dictionary
    // file, and the lookup options have no effect on it.
    if (parser.isSet(speakOption)) {
        if (!parser.isSet(wavOption))
            return fail(QStringLiteral("--speak needs --wav FILE"));
        const QString word = parser.value(speakOption);
        QString problem;
        // The sound is made in memory before the file is opened, so a failed synthesis does not
        // truncate an existing file. An empty result is the sign of failure, with the reason in
        // problem.
        const QByteArray wav = Speech::wav(word, Speech::voiceFor(word, QString()), &problem);
        if (wav.isEmpty())
            return fail(problem);
        QFile file(parser.value(wavOption));
        // The order matters: open, then write, then flush. A short write counts as a failure, and
        // because QFile buffers, a full disk may show only at the flush.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wav) != wav.size() || !file.flush())
            return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return int(Found);
    }

    // A listing or a page needs no TEXT. Suggestions and full-text search do, since both options
    // are plain switches that take their text from the positional arguments.
    const bool listWanted = parser.isSet(historyOption) || parser.isSet(favouritesOption);
    const bool pageWanted = parser.isSet(pageOption);
    const QStringList words = parser.positionalArguments();
    if (!pageWanted && !listWanted && words.isEmpty())
        return fail(QStringLiteral("nothing to look up (try --help)"));
    // Lower-cased like the search field's text, so the order matches the window's.
    const QString text = words.join(QLatin1Char(' ')).toLower();
    bool modeOk = false;
    // A bad mode ends the run before the database is opened, even for a listing or a page, which
    // do not use the mode.
    const int mode = modeFromName(parser.value(modeOption), &modeOk);
    if (!modeOk)
        return fail(QStringLiteral("unknown mode '%1': use all, english or bulgarian").arg(parser.value(modeOption)));

    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : DictionaryStore::databasePath();
    // The encoded path is a temporary that lives until the end of this condition, so the pointer
    // is good for this call and no longer.
    if (!DictionaryStore::openDatabase(QFile::encodeName(path).constData()))
        return fail(QStringLiteral("cannot open database %1: %2").arg(path, DictionaryStore::openError()));
    QString problem;
    // An opened file must also pass this check before anything is read from it. From here on, each
    // way out closes the database.
    if (!DictionaryStore::checkDatabase(&problem)) {
        DictionaryStore::closeDatabase();
        return fail(QStringLiteral("cannot read database %1: %2").arg(path, problem));
    }

    // Starts as the pessimistic answer; a branch raises it to Found once it has something to
    // print. When options are combined, the first match wins: listing, then page, then
    // suggestions, then search.
    int status = NothingFound;
    if (listWanted) {
        // Read-only: a listing never creates, repairs or moves the file.
        UserStore user;
        // Only a failed open that comes with a notice is an error. Without a notice the run goes
        // on to the listing, and an empty one ends as NothingFound.
        if (!user.open(UserStore::defaultPath(), true) && !user.notice().isEmpty()) {
            DictionaryStore::closeDatabase();
            return fail(user.notice());
        }
        // With both --history and --favourites given, the history is printed and the favourites
        // are left out.
        const QList<UserStore::Row> rows =
            user.rows(parser.isSet(historyOption) ? UserStore::List::History : UserStore::List::Favourites);
        for (const UserStore::Row &row : rows)
            writeRow(out, row.dictionaryId, row.word, UserList::firstSense(row.link), row.link);
        if (!rows.isEmpty())
            status = Found;
    } else if (pageWanted) {
        // Accepts a link copied from a row or the bare id. The sizeof counts the closing null of
        // the prefix array, hence the minus one: a five-letter prefix has size 6, and mid(5) drops
        // just the prefix. This holds only while wordPrefix is an array and not a pointer.
        QString id = parser.value(pageOption);
        if (id.startsWith(QLatin1String(Links::wordPrefix)))
            id = id.mid(int(sizeof(Links::wordPrefix)) - 1);
        // The HTML escapes the database's markup characters but may carry its
        // control characters; both forms are made safe for the terminal.
        const QString page = parser.isSet(htmlOption) ? WordPage::build(id) : WordPage::text(id);
        // An empty page means there is no such entry to show: nothing is printed and the status
        // stays NothingFound.
        if (!page.isEmpty()) {
            out << TerminalText::escaped(page, TerminalText::LineFeeds::Kept);
            status = Found;
        }
    } else if (parser.isSet(suggestOption)) {
        const QStringList suggestions = Spelling::suggest(text);
        for (const QString &word : suggestions)
            out << TerminalText::escaped(word) << '\n';
        status = suggestions.isEmpty() ? NothingFound : Found;
    } else {
        int rowCount = 0;
        // The mode narrows only the ordinary search; searchMeanings does not take it.
        const QList<SearchHit> hits =
            parser.isSet(fullTextOption) ? searchMeanings(text, rowCount) : searchAsTyped(text, rowCount, mode);
        // Without hits stdout stays empty, with --json too, so a caller should look at the exit
        // status before parsing.
        if (!hits.isEmpty()) {
            status = Found;
            if (parser.isSet(jsonOption)) {
                QJsonArray array;
                for (const SearchHit &hit : hits)
                    array.append(QJsonObject{{QStringLiteral("word"), hit.word},
                                             {QStringLiteral("preview"), hit.preview},
                                             {QStringLiteral("dictionaryId"), hit.dictionaryId},
                                             {QStringLiteral("link"), hit.link}});
                // The escaping works on the finished JSON bytes, so the fields go into the array
                // as they are.
                out << QString::fromUtf8(TerminalText::jsonEscaped(QJsonDocument(array).toJson(QJsonDocument::Indented)));
            } else {
                for (const SearchHit &hit : hits)
                    writeRow(out, hit.dictionaryId, hit.word, hit.preview, hit.link);
            }
        } else if (!parser.isSet(fullTextOption)) {
            // Suggestions here are a hint on stderr and the status stays NothingFound, whereas
            // with --suggest they are the result itself, on stdout, and count as Found.
            const QStringList suggestions = Spelling::suggest(text);
            if (!suggestions.isEmpty())
                err << "did you mean: " << TerminalText::escaped(suggestions.join(QStringLiteral(", "))) << '\n';
        }
    }
    // Pushes out what the stream still buffers before the database is closed and the status
    // returned.
    out.flush();
    DictionaryStore::closeDatabase();
    return status;
}
