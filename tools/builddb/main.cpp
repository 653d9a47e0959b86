// lexmere-builddb: builds content-all.db from the dictionaries Debian packages.

#include "database.h"
#include "report.h"
#include "sources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Flushes after each line, so that progress still shows as each stage ends when stdout is a pipe
// or a file, where the C library would otherwise hold the text back in its buffer.
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns the exit status 1, so that main can report and leave in one return statement. The loop
// over missing sources ignores that value in order to print each message before leaving.
int failWith(const QString &message)
{
    std::fprintf(stderr, "lexmere-builddb: %s\n", message.toUtf8().constData());
    return 1;
}

// Counts the articles that hold at least one group. An article whose groups are empty adds 0, so
// the result can be lower than the number of articles.
long long entryCount(const Collection &collection, int dictionaryId)
{
    long long n = 0;
    for (const auto &pair : collection.articles(dictionaryId))
        n += pair.second.groups.isEmpty() ? 0 : 1;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexmere-builddb"));

    // The members' initial values serve as the defaults of the options below. An option that is
    // not given reads back as the same path, so the assignments after parsing can overwrite the
    // members without a test.
    SourcePaths paths;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds the Lexmere dictionary database from its source dictionaries."));
    parser.addHelpOption();
    const QCommandLineOption output({"o", "output"}, "Database file to write.", "file", "content-all.db");
    const QCommandLineOption freeDict("freedict", "FreeDict English-Bulgarian, without .index/.dict.dz.", "path", paths.freeDict);
    const QCommandLineOption gcide("gcide", "GCIDE, without .index/.dict.dz.", "path", paths.gcide);
    const QCommandLineOption computerTerms("computer-terms", "Computer terms data file.", "file", paths.computerTerms);
    const QCommandLineOption wordNet("wordnet", "WordNet database directory.", "dir", paths.wordNet);
    const QCommandLineOption englishWords("english-words", "English word list for inflected forms.", "file", paths.englishWords);
    const QCommandLineOption hunspell("hunspell", "Bulgarian hunspell dictionary, without .aff/.dic.", "path", paths.hunspell);
    const QCommandLineOption bulgarianWords("bulgarian-words", "Bulgarian word list for inflected forms.", "file", paths.bulgarianWords);
    const QCommandLineOption thesaurus("thesaurus", "Bulgarian MyThes thesaurus data file.", "file", paths.thesaurus);
    const QCommandLineOption cmuDict("cmudict", "CMUdict pronunciations, in the festival lexicon format.", "file", paths.cmuDict);
    const QCommandLineOption ownEntries("own-entries", "The project's own English / Bulgarian senses.", "file", paths.ownEntries);
    // Has no default value, so without the option the parser hands back an empty string, and that
    // is what goes into paths.espeakData.
    const QCommandLineOption espeakData("espeak-data", "eSpeak NG data directory (default: the library's).", "dir");
    const QCommandLineOption bulgarianForms("bulgarian-forms",
                                            "Bulgarian inflected forms to index: all, common or none.", "which", "all");
    const QCommandLineOption keepShortPrefixes("keep-short-prefixes",
                                               "Keep every row in the short-prefix indexes (to compare against).");
    const QCommandLineOption listForms("list-forms", "Also write every form and its base word, one pair a line.", "file");
    parser.addOptions({bulgarianForms, keepShortPrefixes, listForms, output, freeDict, computerTerms, wordNet, gcide, englishWords, hunspell, bulgarianWords, thesaurus, cmuDict, espeakData, ownEntries});
    // process() ends the program itself for --help and for an unknown option, so the lines below
    // run only with a command line that parsed.
    parser.process(app);

    paths.freeDict = parser.value(freeDict);
    paths.computerTerms = parser.value(computerTerms);
    paths.wordNet = parser.value(wordNet);
    paths.gcide = parser.value(gcide);
    paths.englishWords = parser.value(englishWords);
    paths.hunspell = parser.value(hunspell);
    paths.bulgarianWords = parser.value(bulgarianWords);
    paths.thesaurus = parser.value(thesaurus);
    paths.cmuDict = parser.value(cmuDict);
    paths.espeakData = parser.value(espeakData);
    paths.ownEntries = parser.value(ownEntries);
    const QString target = parser.value(output);
    const QString formsChoice = parser.value(bulgarianForms);
    // Common is the starting value and only the word "common" leaves it in place, since the
    // option's own default is "all". Other words stop the program rather than fall back to a
    // policy.
    BulgarianForms formPolicy = BulgarianForms::Common;
    if (formsChoice == QLatin1String("all"))
        formPolicy = BulgarianForms::All;
    else if (formsChoice == QLatin1String("none"))
        formPolicy = BulgarianForms::None;
    else if (formsChoice != QLatin1String("common"))
        return failWith(QStringLiteral("--bulgarian-forms takes all, common or none, not %1").arg(formsChoice));

    // Checked before the first reader runs, and with all the messages printed together, so that
    // several wrong paths can be corrected after one attempt.
    const QStringList missing = missingSources(paths);
    if (!missing.isEmpty()) {
        for (const QString &message : missing)
            failWith(message);
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    Collection collection;
    QString error;
    // The reader call is an argument, so it has finished before this body starts. On success the
    // reader must have appended its SourceStats to collection.stats, because back() is taken as
    // the record of this stage. The seconds shown count from the start of the program's clock, not
    // from the start of the stage.
    const auto stage = [&](int n, const QString &what, bool ok) {
        if (!ok)
            return false;
        const SourceStats &stats = collection.stats.back();
        say(QStringLiteral("[%1/8] %2: %3 records, %4 malformed (%5 s)")
                .arg(n)
                .arg(what)
                .arg(stats.records)
                .arg(stats.malformed)
                .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
        return true;
    };
    // These two calls fill the collection ahead of the numbered stages, so the readers below can
    // already use what they put there. They take no error pointer and print no progress line.
    readWordFrequencies(paths.wordNet, collection);
    readWordNetSenses(paths.wordNet, collection);
    // The && chain runs the readers strictly from left to right and stops at the first that fails,
    // which leaves its message in `error`. Keep GCIDE after WordNet: by its label it covers only
    // words that WordNet lacks.
    const bool read =
        stage(1, QStringLiteral("FreeDict English-Bulgarian"), readFreeDict(paths.freeDict, collection, &error, paths.ownEntries))
        && stage(2, QStringLiteral("Computer terms"), readComputerTerms(paths.computerTerms, collection, &error))
        && stage(3, QStringLiteral("WordNet and English forms"),
                 readWordNet(paths.wordNet, paths.englishWords, collection, &error))
        && stage(4, QStringLiteral("GCIDE for the common words WordNet lacks"),
                 readGcide(paths.gcide, SourceFiles::commonEnglishWords(), collection, &error))
        && stage(5, QStringLiteral("Bulgarian thesaurus"), readThesaurus(paths.thesaurus, collection, &error))
        && stage(6, QStringLiteral("Bulgarian spelling dictionary and forms"),
                 readBulgarianForms(paths.hunspell, paths.bulgarianWords, formPolicy, collection, &error));
    if (!read)
        return failWith(error);
    // These passes take nothing but the collection, so they must wait until the six readers have
    // filled it. The transcriptions come after them and work on the finished state.
    finishEnglishBulgarian(collection);
    finishBulgarianEnglish(collection);
    addEnglishForms(collection);
    if (!stage(7, QStringLiteral("CMUdict and transcriptions"),
               addTranscriptions(paths.cmuDict, paths.espeakData, collection, &error)))
        return failWith(error);

    if (parser.isSet(listForms)) {
        QFile file(parser.value(listForms));
        // WriteOnly empties an existing file. The list is written before the database, so a path
        // that cannot be opened ends the run with no database written.
        if (!file.open(QIODevice::WriteOnly))
            return failWith(QStringLiteral("cannot write %1").arg(file.fileName()));
        for (const auto &[form, bases] : collection.forms()) {
            for (const QString &base : bases) {
                // A form with two bases gives two lines, and a base that is no head word is left
                // out, so a form may give no line at all.
                if (collection.hasHeadWord(base))
                    file.write((form + QLatin1Char('\t') + base + QLatin1Char('\n')).toUtf8());
            }
        }
    }

    DatabaseReport report;
    DatabaseOptions options;
    // The option is the negative of the setting: giving --keep-short-prefixes turns pruning off.
    options.pruneShortPrefixes = !parser.isSet(keepShortPrefixes);
    if (!writeDatabase(collection, target, options, &report, &error))
        return failWith(error);
    say(QStringLiteral("[8/8] Database written: %1 words, %2 entries, %3 forms in their base word's row, "
                       "%4 short prefixes pruned (%5 s)")
            .arg(report.headWords + report.formRows)
            .arg(report.links)
            .arg(report.formTokens)
            .arg(report.prunedPrefixes)
            .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));

    // Indexed by dictionary id minus one, so the order must follow the ids, and a sixth dictionary
    // would need a sixth name here.
    static const char *const names[] = {"English / Bulgarian", "Bulgarian / English", "Bulgarian Dictionary",
                                        "Bulgarian Thesaurus", "English Dictionary"};
    say(QString());
    // A negative width aligns to the left and a positive one to the right. The title, the rows and
    // the total use the same widths, 26 and 9, and must change together.
    say(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("Dictionary"), -26).arg(QStringLiteral("Entries"), 9)
            .arg(QStringLiteral("Words"), 9).arg(QStringLiteral("Forms"), 9));
    for (int d = 1; d <= Collection::dictionaryCount; ++d) {
        say(QStringLiteral("%1 %2 %3 %4")
                .arg(QStringLiteral("%1 %2").arg(d).arg(QLatin1String(names[d - 1])), -26)
                .arg(report.entries[d - 1], 9)
                .arg(entryCount(collection, d), 9)
                .arg(report.forms[d - 1], 9));
    }
    // The totals come from the report and are not added up from the rows above.
    say(QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("All"), -26).arg(report.links, 9).arg(report.headWords, 9)
            .arg(report.formRows, 9));
    QStringList malformed;
    long long totalMalformed = 0;
    for (const SourceStats &stats : collection.stats) {
        malformed.append(QStringLiteral("%1 %2").arg(stats.name).arg(stats.malformed));
        totalMalformed += stats.malformed;
    }
    say(QStringLiteral("Malformed lines skipped: %1 (%2)").arg(totalMalformed).arg(malformed.join(QStringLiteral(", "))));
    say(QString());
    // 1048576 is 1024 * 1024, so 52428800 bytes are shown as 50.0 MB.
    say(QStringLiteral("Database: %1, %2 MB, built in %3 s")
            .arg(QFileInfo(target).absoluteFilePath())
            .arg(double(report.bytes) / 1048576.0, 0, 'f', 1)
            .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    say(QString());
    for (const QString &line : reportText(contentReport(collection, report)))
        say(line);
    return 0;
}
