// lexmere-bench: times search as you type and word pages on a real database,
// measures how well typed forms and head words find their entries, how well the
// search aids (spelling suggestions, the other readings of a typed text, the
// search in the meanings) find the word meant, and compares the search results
// of two databases row for row.
// It types words drawn from every dictionary prefix by prefix, as the search
// field would hand them over, and times the bare search statement alongside so
// that the cost of our own code shows as a ratio. Each figure is the median of
// several passes over the same keystrokes, with its spread over the passes.

#include "probe.h"

#include "page/wordpage.h"
#include "search/alternatives.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Picks the nearest of the sorted values, without interpolating; times comes by value because it
// is sorted here. q runs from 0 to 1. With five values q = 0.95 gives 0.95 * 4 + 0.5 = 4.3, cut to
// index 4, the last one; with four values q = 0.5 gives index 2, the upper of the two in the
// middle. No values give 0.
double quantile(std::vector<double> times, double q)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(q * double(times.size() - 1) + 0.5))];
}

// What one pass boils down to, in milliseconds. The reports then take the median of each figure
// over the passes, so that a single disturbed pass among several doesn't decide the outcome.
struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures figuresOf(const std::vector<double> &times)
{
    Figures f;
    if (times.empty())
        return f;
    f.median = quantile(times, 0.5);
    f.p95 = quantile(times, 0.95);
    f.max = *std::max_element(times.begin(), times.end());
    return f;
}

// The search statement alone: prepared, stepped through its rows, finalised.
double bareStatementOnce(const QString &text, int mode)
{
    const Clock::time_point start = Clock::now();
    const QByteArray match = buildMatchExpression(text);
    DictionaryStore::Statement stmt = DictionaryStore::prepareSearch(match.constData(), mode, 100);
    while (stmt.step()) {
    }
    return millisecondsSince(start);
}

// What the window calls on every keystroke.
double timedSearch(const QString &text, int mode, QList<SearchHit> *hits = nullptr)
{
    int rowCount = 0;
    const Clock::time_point start = Clock::now();
    QList<SearchHit> result = searchAsTyped(text, rowCount, mode);
    // The time is taken before the hits are handed over, so neither the move nor the freeing of
    // the result counts.
    const double time = millisecondsSince(start);
    if (hits)
        *hits = std::move(result);
    return time;
}

double timedPage(const QString &id)
{
    const Clock::time_point start = Clock::now();
    const QString html = WordPage::build(id);
    return millisecondsSince(start);
}

QString keyOf(const QString &link)
{
    return link.mid(qsizetype(sizeof "lexmere://word?id=") - 1);
}

// Runs a statement and returns its first column as text. A dictionaryId other than 0 is bound to
// ?1, so the statement must have that parameter. A statement that cannot be prepared gives an
// empty list, which a caller can't tell from one without rows. The database must be open.
QStringList column(const char *sql, int dictionaryId = 0)
{
    QStringList out;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return out;
    }
    DictionaryStore::Statement stmt(raw);
    if (dictionaryId)
        sqlite3_bind_int(raw, 1, dictionaryId);
    while (stmt.step())
        out.append(DictionaryStore::columnText(raw, 0));
    return out;
}

// Head words of one dictionary, evenly spread over it in the order of their
// text, so that two databases whose ids run in different orders are timed on
// the same words.
QStringList sampleWords(int dictionaryId, int count)
{
    const QStringList all = column("SELECT words.word FROM links JOIN words ON words._id = links.word_id "
                                   "WHERE links.dictionary_id = ?1 ORDER BY words.word, links.rowid",
                                   dictionaryId);
    QStringList picked;
    if (all.isEmpty() || count < 1)
        return picked;
    // Indexes are rounded down from a fractional step, which spreads them without drift: 10 words
    // and a count of 4 give a step of 2.5 and the indexes 0, 2, 5 and 7.
    const double step = double(all.size()) / double(count);
    for (int i = 0; i < count && i < all.size(); ++i)
        picked.append(all.at(qsizetype(double(i) * step)));
    return picked;
}

// field is a pointer to a member, so one function prints whichever figure is asked for: its median
// over the passes, then its smallest and largest value. passes must not be empty, because front()
// and back() need a value; main() sees to that with at least one pass.
void printRow(const char *what, const std::vector<Figures> &passes, double Figures::*field, const char *label)
{
    std::vector<double> values;
    for (const Figures &f : passes)
        values.push_back(f.*field);
    std::sort(values.begin(), values.end());
    std::printf("%-30s %-7s %9.3f   (%.3f to %.3f over %zu passes)\n", what, label, quantile(values, 0.5),
                values.front(), values.back(), values.size());
}

void printFigures(const char *what, const std::vector<Figures> &passes)
{
    printRow(what, passes, &Figures::median, "median");
    printRow(what, passes, &Figures::p95, "p95");
    printRow(what, passes, &Figures::max, "max");
}

double medianOf(std::vector<double> values)
{
    return quantile(std::move(values), 0.5);
}

// The median over the passes of one of their figures.
double medianOver(const std::vector<Figures> &passes, double Figures::*field)
{
    std::vector<double> values;
    for (const Figures &f : passes)
        values.push_back(f.*field);
    return medianOf(values);
}

// --- the speed of search as you type -------------------------------------

struct SpeedTargets {
    // Upper limits in milliseconds. median and p95 are for a keystroke, letter for the slowest
    // one-letter search and page for the p95 of building a page.
    double median, p95, letter, page;
};

// Types each word prefix by prefix and collects the times of one pass in fresh lists, which are
// reduced to Figures at its end. These are what is compared over the passes. Returns whether the
// four targets are met; the bare statement is shown for comparison and has no target.
bool speedBench(const QStringList &words, int mode, int passes, const SpeedTargets &targets)
{
    std::vector<Figures> search, statement, page, letters;
    std::vector<double> worstLetters;
    QString worst;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<double> keystrokes, bare, pages;
        QMap<QChar, double> oneLetter;
        for (const QString &word : words) {
            // The window lower-cases the field's text before it searches.
            const QString typed = word.toLower();
            // The word "cat" makes three keystrokes: c, ca and cat.
            for (qsizetype n = 1; n <= typed.size(); ++n) {
                const QString prefix = typed.left(n);
                QList<SearchHit> hits;
                keystrokes.push_back(timedSearch(prefix, mode, &hits));
                // Many words share a first letter, so the map keeps the slowest time of each
                // letter. Digits and signs are left out.
                if (n == 1 && prefix.at(0).isLetter())
                    oneLetter[prefix.at(0)] = std::max(oneLetter.value(prefix.at(0)), keystrokes.back());
                bare.push_back(bareStatementOnce(prefix, mode));
                // A page is built once a word is complete, for its first hit. A word without hits
                // adds none, so there may be fewer pages than words.
                if (n == typed.size() && !hits.isEmpty())
                    pages.push_back(timedPage(keyOf(hits.first().link)));
            }
        }
        // Every one-letter search on its own too; a letter counts with its slowest time.
        std::vector<double> letterTimes;
        double worstTime = 0;
        for (auto it = oneLetter.begin(); it != oneLetter.end(); ++it) {
            const double time = std::max(it.value(), timedSearch(QString(it.key()), mode));
            letterTimes.push_back(time);
            if (time > worstTime) {
                worstTime = time;
                // worstTime starts at 0 in each pass but worst is kept, so after the loop worst
                // names the slowest letter of the last pass, as the line printed below says.
                worst = QString(it.key());
            }
        }
        search.push_back(figuresOf(keystrokes));
        statement.push_back(figuresOf(bare));
        page.push_back(figuresOf(pages));
        letters.push_back(figuresOf(letterTimes));
        worstLetters.push_back(worstTime);
        if (pass == 0)
            std::printf("Speed: mode %d, %lld words typed, %zu keystrokes and %zu pages per pass\n", mode,
                        qlonglong(words.size()), keystrokes.size(), pages.size());
    }
    std::printf("%-30s %-7s %9s\n", "milliseconds", "", "median");
    printFigures("searchAsTyped per keystroke", search);
    printRow("bare search statement", statement, &Figures::median, "median");
    printRow("bare search statement", statement, &Figures::p95, "p95");
    printRow("one-letter searches", letters, &Figures::median, "median");
    printRow("one-letter searches", letters, &Figures::max, "worst");
    printRow("WordPage::build", page, &Figures::median, "median");
    printRow("WordPage::build", page, &Figures::p95, "p95");
    int rows = 0;
    searchAsTyped(worst, rows, mode);
    std::printf("worst one-letter search (last pass): \"%s\" (%d rows)\n", worst.toUtf8().constData(), rows);

    // Each limit is held against a median over the passes. The letter limit uses the slowest
    // letter of each pass, not the median letter.
    const bool met = medianOver(search, &Figures::median) <= targets.median && medianOver(search, &Figures::p95) <= targets.p95
                     && medianOf(worstLetters) <= targets.letter && medianOver(page, &Figures::p95) <= targets.page;
    std::printf("speed targets (median %.1f ms, p95 %.1f ms, one letter %.1f ms, page p95 %.1f ms): %s\n",
                targets.median, targets.p95, targets.letter, targets.page, met ? "met" : "NOT met");
    return met;
}

// --- forms and head words: do they find their entries? -------------------

struct FormCase {
    QString form;
    QString base;
};

// The tab-separated fields of a sample file's lines, without its comments.
QList<QStringList> readRows(const QString &path, QString *error)
{
    // error is written only when the file can't be opened, so callers pass an empty string and
    // test it afterwards.
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return rows;
    }
    // Lines are split at the line feed alone, and fields are not trimmed: a carriage return would
    // stay in the last field and spoil the comparison.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows.append(QString::fromUtf8(line).split(QLatin1Char('\t')));
    }
    return rows;
}

QList<FormCase> readCases(const QString &path, QString *error)
{
    QList<FormCase> cases;
    for (const QStringList &fields : readRows(path, error)) {
        if (fields.size() >= 2)
            cases.append(FormCase{fields.at(0), fields.at(1)});
    }
    return cases;
}

// Share of the forms whose base word's entry is among the first five hits.
double formHitRate(const QList<FormCase> &cases, QStringList *misses)
{
    int found = 0;
    for (const FormCase &c : cases) {
        int rows = 0;
        const QList<SearchHit> hits = searchWords(c.form.toLower(), rows, 0);
        // Hits are matched through the row numbers that Probe gives, not by their text, so a hit
        // counts when its row is one of those found for the base word.
        const QSet<qint32> entries = Probe::entriesOf(c.base);
        bool reached = false;
        for (qsizetype i = 0; i < hits.size() && i < 5 && !reached; ++i)
            reached = entries.contains(Probe::linkRowOf(hits.at(i)));
        if (reached)
            ++found;
        else
            misses->append(c.form + QStringLiteral("→") + c.base);
    }
    return cases.isEmpty() ? 0 : 100.0 * found / double(cases.size());
}

// Runs two checks: the sample files, then the head words. met can only turn false on the way, so
// one missed target fails the whole, while the printing goes on. A file that can't be read ends
// the bench at once with false, before the head words are tried.
bool formsBench(const QString &dataDir)
{
    struct Sample {
        const char *file;
        const char *what;
        double target;
    };
    const Sample samples[] = {{"common-english.tsv", "300 common English forms", 98},
                              {"common-bulgarian.tsv", "300 common Bulgarian forms", 97},
                              {"random-english.tsv", "2,000 random English forms", 95},
                              {"random-bulgarian.tsv", "2,000 random Bulgarian forms", 95}};
    bool met = true;
    std::printf("\nForms: the base word's entry among the first five hits\n");
    QList<FormCase> random;
    for (const Sample &sample : samples) {
        QString error;
        const QList<FormCase> cases = readCases(dataDir + QLatin1Char('/') + QLatin1String(sample.file), &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "lexmere-bench: %s\n", error.toUtf8().constData());
            return false;
        }
        // A name that starts with "random" puts a sample into the pool, which is measured once
        // more as a whole below.
        if (QByteArray(sample.file).startsWith("random"))
            random += cases;
        QStringList misses;
        const double rate = formHitRate(cases, &misses);
        met = met && rate >= sample.target;
        std::printf("%-30s %6.1f%% of %lld (target %.0f%%)%s %s\n", sample.what, rate, qlonglong(cases.size()),
                    sample.target, misses.isEmpty() ? "" : "; misses:",
                    misses.mid(0, 12).join(QLatin1Char(' ')).toUtf8().constData());
    }
    QStringList misses;
    const double rate = formHitRate(random, &misses);
    met = met && rate >= 95;
    std::printf("%-30s %6.1f%% of %lld (target 95%%)\n", "all random forms", rate, qlonglong(random.size()));

    // Every head word typed in full: a lower-case one among its first five hits,
    // a capitalised one among its hits (it scores 0 against the lower-cased text).
    const QStringList heads = column("SELECT DISTINCT words.word FROM words JOIN links ON links.word_id = words._id "
                                     "ORDER BY words._id");
    int lower = 0, lowerFound = 0, upper = 0, upperFound = 0;
    QStringList lowerMisses, upperMisses;
    for (const QString &word : heads) {
        const bool isLower = word == word.toLower();
        int rows = 0;
        const QList<SearchHit> hits = searchWords(word.toLower(), rows, 0);
        bool found = false;
        // For a lower-case word the loop gives up after five hits; for a capitalised one it may go
        // through the whole list.
        for (qsizetype i = 0; i < hits.size() && (!isLower || i < 5) && !found; ++i)
            found = hits.at(i).word == word;
        (isLower ? lower : upper) += 1;
        (isLower ? lowerFound : upperFound) += found ? 1 : 0;
        if (!found)
            (isLower ? lowerMisses : upperMisses).append(word);
    }
    // std::max avoids a division by zero: without any such words the line reads 0.00% of 0, and
    // the target still counts as met because nothing was missed.
    std::printf("%-30s %6.2f%% of %d (target 100%%)%s %s\n", "lower-case head words", 100.0 * lowerFound / std::max(1, lower),
                lower, lowerMisses.isEmpty() ? "" : "; misses:", lowerMisses.mid(0, 12).join(QLatin1Char(' ')).toUtf8().constData());
    std::printf("%-30s %6.2f%% of %d (target 100%%)%s %s\n", "capitalised head words", 100.0 * upperFound / std::max(1, upper),
                upper, upperMisses.isEmpty() ? "" : "; misses:", upperMisses.mid(0, 12).join(QLatin1Char(' ')).toUtf8().constData());
    // The lists decide, not the printed percentage: 1 miss in 50,000 would print as 100.00%.
    met = met && lowerMisses.isEmpty() && upperMisses.isEmpty();
    std::printf("hit-rate targets: %s\n", met ? "met" : "NOT met");
    return met;
}

// --- the search aids: do they find the word meant? -----------------------

// What the keys of the English letters a to z type on the Bulgarian phonetic and
// BDS layouts (a comma on BDS's q). Written out here rather than taken from the
// application, so that a slip in its table shows as a miss.
const char16_t *const phoneticKeys = u"абцдефгхийклмнопярстужвьъз";
// Both strings are indexed by a letter's distance from a, so each needs exactly 26 entries in the
// order of the alphabet.
const char16_t *const bdsKeys = u"ьфъаеожгстнвпхдз,ияшкэуйщю";

// Turns an English word into what the same keys give on the other layout: "dog" becomes "дог" with
// phoneticKeys, through the indexes 3, 14 and 6. Characters outside a to z, capitals included,
// stay as they are.
QString typedOn(const char16_t *keys, const QString &english)
{
    QString out;
    for (const QChar c : english)
        out += c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(keys[c.unicode() - 'a']) : c;
    return out;
}

// How many of a sample's cases found their word, with the misses and what came
// first instead.
struct Share {
    int found = 0;
    int total = 0;
    QStringList misses;

    double percent() const { return total ? 100.0 * found / total : 0; }
    // what names the case and first holds the words that came first. A miss is kept in a form such
    // as "recieve→receive [relieve, recite]", so that the report shows what took the word's place.
    void count(bool reached, const QString &what, const QStringList &first)
    {
        ++total;
        if (reached)
            ++found;
        else
            misses.append(QStringLiteral("%1 [%2]").arg(what, first.join(QStringLiteral(", "))));
    }
    // Adds the cases themselves, so a pooled percentage weighs each case alike, not each sample.
    Share &operator+=(const Share &other)
    {
        found += other.found;
        total += other.total;
        misses += other.misses;
        return *this;
    }
};

// A negative target is none: the figure is only shown.
bool printShare(const char *what, const Share &share, double target, bool listMisses = true)
{
    // With a negative target this is true whatever the share, so such a sample can't fail the run.
    const bool met = share.percent() >= target;
    if (target < 0)
        std::printf("%-38s %6.1f%% of %d (no target)\n", what, share.percent(), share.total);
    else
        std::printf("%-38s %6.1f%% of %d (target %.0f%%)%s\n", what, share.percent(), share.total, target,
                    met ? "" : "  NOT met");
    if (listMisses && !share.misses.isEmpty())
        std::printf("    misses: %s\n", share.misses.join(QStringLiteral("; ")).toUtf8().constData());
    return met;
}

// Tells whether word is among the first n hits, ignoring case. The loop doesn't stop at a match
// because it also collects up to three leading words for the list of misses.
bool amongFirst(const QList<SearchHit> &hits, const QString &word, int n, QStringList *first)
{
    bool reached = false;
    for (qsizetype i = 0; i < hits.size() && i < n; ++i) {
        reached = reached || hits.at(i).word.compare(word, Qt::CaseInsensitive) == 0;
        if (i < 3)
            first->append(hits.at(i).word);
    }
    return reached;
}

bool aidsBench(const QString &dataDir, int passes)
{
    QString error;
    // After the first failure nothing more is read, so error keeps naming the file that failed,
    // and one test after the last read is enough.
    const auto read = [&](const char *name) {
        return error.isEmpty() ? readRows(dataDir + QLatin1Char('/') + QLatin1String(name), &error) : QList<QStringList>();
    };
    const QList<QStringList> english = read("misspellings-english.tsv");
    const QList<QStringList> bulgarian = read("misspellings-bulgarian.tsv");
    const QList<QStringList> latin = read("latin-bulgarian.tsv");
    const QList<QStringList> layoutWords = read("layouts-english.txt");
    const QList<QStringList> descriptions = read("descriptions.tsv");
    // Written apart from the first set and never tuned on: shows whether a
    // change helps descriptions it was not fitted to.
    const QList<QStringList> heldOut = read("descriptions-held-out.tsv");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "lexmere-bench: %s\n", error.toUtf8().constData());
        return false;
    }
    bool met = true;

    std::printf("\nSpelling suggestions: the word meant among the first 3, and first\n");
    Share allThree, allFirst;
    QStringList nothingListed;
    for (const auto &[sample, what] : {std::pair{&english, "English misspellings"}, std::pair{&bulgarian, "Bulgarian typos"}}) {
        Share three, first;
        for (const QStringList &row : *sample) {
            if (row.size() < 2)
                continue;
            const QString typed = row.at(0).toLower();
            const QStringList suggestions = Spelling::suggest(typed);
            const QString miss = row.at(0) + QStringLiteral("→") + row.at(1);
            // mid() and value() cope with a short or empty list of suggestions. The comparison is
            // exact, so the samples must spell the word as the suggestions do, capitals included.
            three.count(suggestions.mid(0, 3).contains(row.at(1)), miss, suggestions.mid(0, 3));
            first.count(suggestions.value(0) == row.at(1), miss, suggestions.mid(0, 1));
            int rows = 0;
            // A misspelling for which the search lists nothing is kept for the timing further
            // down, which measures suggestions on just these texts.
            if (searchAsTyped(typed, rows, 0).isEmpty())
                nothingListed.append(typed);
        }
        // The result per language is shown but doesn't count: the pooled shares below are what
        // goes into met.
        printShare(QStringLiteral("%1 %2, first 3").arg(three.total).arg(QLatin1String(what)).toUtf8().constData(), three, 95);
        printShare(QStringLiteral("%1 %2, first").arg(first.total).arg(QLatin1String(what)).toUtf8().constData(), first, 80);
        allThree += three;
        allFirst += first;
    }
    // printShare() stands to the left of && so that its line is printed even when an earlier
    // target was missed.
    met = printShare("all misspellings, first 3", allThree, 95, false) && met;
    met = printShare("all misspellings, first", allFirst, 80, false) && met;

    std::printf("\nThe other readings (searchAsTyped, mode 0): the word meant among the first 3 hits\n");
    Share transliterated;
    for (const QStringList &row : latin) {
        if (row.size() < 2)
            continue;
        int rows = 0;
        QStringList first;
        const bool reached = amongFirst(searchAsTyped(row.at(0), rows, 0), row.at(1), 3, &first);
        transliterated.count(reached, row.at(0) + QStringLiteral("→") + row.at(1), first);
    }
    met = printShare(QStringLiteral("%1 Bulgarian words in Latin letters").arg(transliterated.total).toUtf8().constData(),
                     transliterated, 95) && met;
    for (const auto &[keys, what] : {std::pair{phoneticKeys, "phonetic"}, std::pair{bdsKeys, "BDS"}}) {
        Share layout;
        for (const QStringList &row : layoutWords) {
            const QString text = typedOn(keys, row.at(0));
            int rows = 0;
            QStringList first;
            const bool reached = amongFirst(searchAsTyped(text, rows, 0), row.at(0), 3, &first);
            layout.count(reached, text + QStringLiteral("→") + row.at(0), first);
        }
        met = printShare(QStringLiteral("%1 English words on the %2 layout").arg(layout.total).arg(QLatin1String(what))
                             .toUtf8().constData(), layout, 95) && met;
    }

    std::printf("\nSearch in the meanings: the word meant among the first 10 hits\n");
    QStringList meaningTexts;
    for (const auto &[sample, what, target] : {std::tuple{&descriptions, "descriptions in our own words", 80.0},
                                               std::tuple{&heldOut, "held-out descriptions", -1.0}}) {
        Share described;
        for (const QStringList &row : *sample) {
            if (row.size() < 2)
                continue;
            int rows = 0;
            QStringList first;
            const bool reached = amongFirst(searchMeanings(row.at(0), rows), row.at(1), 10, &first);
            described.count(reached, QStringLiteral("\"%1\"→%2").arg(row.at(0), row.at(1)), first);
            // The timings search the first one to four of each description's words.
            const QStringList words = row.at(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // "small round red fruit tree" adds "small", "small round", "small round red" and
            // "small round red fruit". A text that is there already isn't added twice, so shared
            // beginnings are timed once per pass.
            for (qsizetype n = 1; n <= 4 && n <= words.size(); ++n) {
                const QString text = words.mid(0, n).join(QLatin1Char(' '));
                if (!meaningTexts.contains(text))
                    meaningTexts.append(text);
            }
        }
        met = printShare(QStringLiteral("%1 %2").arg(described.total).arg(QLatin1String(what)).toUtf8().constData(),
                         described, target) && met;
    }

    std::vector<Figures> suggesting, meaning;
    QString slowestSuggested, slowestMeaning;
    QStringList overTarget;
    // Relies on times running parallel to texts. With no times the index is 0 and value() returns
    // an empty string instead of failing.
    const auto slowest = [](const QStringList &texts, const std::vector<double> &times) {
        return texts.value(qsizetype(std::max_element(times.begin(), times.end()) - times.begin()));
    };
    // Each pass goes over both lists again and reduces their times to Figures. The slowest texts
    // and overTarget are replaced in each pass, so what is printed comes from the last one.
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<double> times;
        for (const QString &text : std::as_const(nothingListed)) {
            const Clock::time_point start = Clock::now();
            const QStringList suggestions = Spelling::suggest(text);
            times.push_back(millisecondsSince(start));
        }
        suggesting.push_back(figuresOf(times));
        slowestSuggested = slowest(nothingListed, times);
        times.clear();
        for (const QString &text : std::as_const(meaningTexts)) {
            int rows = 0;
            const Clock::time_point start = Clock::now();
            const QList<SearchHit> hits = searchMeanings(text, rows);
            times.push_back(millisecondsSince(start));
        }
        meaning.push_back(figuresOf(times));
        slowestMeaning = slowest(meaningTexts, times);
        overTarget.clear();
        for (size_t i = 0; i < times.size(); ++i) {
            if (times[i] > 30)
                overTarget.append(QStringLiteral("\"%1\" %2 ms").arg(meaningTexts.at(qsizetype(i))).arg(times[i], 0, 'f', 1));
        }
    }
    std::printf("\nSpeed: suggestions for the %lld misspellings that list nothing, the meanings searched for %lld texts "
                "of 1 to 4 words\n",
                qlonglong(nothingListed.size()), qlonglong(meaningTexts.size()));
    std::printf("%-30s %-7s %9s\n", "milliseconds", "", "median");
    printFigures("Spelling::suggest", suggesting);
    printFigures("searchMeanings", meaning);
    std::printf("slowest (last pass): suggestions for \"%s\", meanings of \"%s\"\n", slowestSuggested.toUtf8().constData(),
                slowestMeaning.toUtf8().constData());
    if (!overTarget.isEmpty())
        std::printf("meanings searches over 30 ms (last pass): %s\n", overTarget.join(QStringLiteral(", ")).toUtf8().constData());
    const bool fast = medianOver(suggesting, &Figures::p95) <= 3 && medianOver(suggesting, &Figures::max) <= 10
                      && medianOver(meaning, &Figures::p95) <= 10 && medianOver(meaning, &Figures::max) <= 30;
    std::printf("aid speed targets (suggestions p95 3 ms, max 10 ms; meanings p95 10 ms, max 30 ms): %s\n",
                fast ? "met" : "NOT met");
    met = met && fast;
    std::printf("search-aid targets: %s\n", met ? "met" : "NOT met");
    return met;
}

// --- two databases, row for row ------------------------------------------

// The longest prefix that the database's FTS5 table keeps an index of, as its
// schema declares it (prefix='1 2 ... n'); 7 when it declares none.
int longestIndexedPrefix()
{
    // For a schema with prefix='1 2 3' the group captures "1 2 3" and the result is 3.
    static const QRegularExpression declared(QStringLiteral("prefix\\s*=\\s*'([0-9 ]+)'"));
    int longest = 0;
    const QStringList schema = column("SELECT sql FROM sqlite_master WHERE name = 'words_fts'");
    const QRegularExpressionMatch match = declared.match(schema.value(0));
    for (const QString &length : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longest = std::max(longest, length.toInt());
    return longest > 0 ? longest : 7;
}

// Searches the same prefixes in both databases and compares the lists of rows. The store is used
// with one database at a time, so the first one's rows are collected in full before it is closed
// and the second opened. Call it with path open; after a finished comparison path is opened again.
bool compareBench(const QString &path, const QString &other, int sample)
{
    // Prefixes of the head words as long as the pruned ones: all of one and two
    // characters, the longer ones evenly spread.
    const int longest = longestIndexedPrefix();
    QSet<QString> shortSet, longSet;
    for (const QString &word : column("SELECT word FROM words ORDER BY _id")) {
        const QString typed = word.toLower();
        // With longest at 3, "cats" adds c and ca to the short set and cat to the long one.
        // Prefixes that several words share fall together in the sets.
        for (qsizetype n = 1; n <= longest && n <= typed.size(); ++n)
            (n <= 2 ? shortSet : longSet).insert(typed.left(n));
    }
    QStringList prefixes = shortSet.values();
    QStringList rest = longSet.values();
    // A QSet has no fixed order, and it may differ from run to run. Sorting makes the same
    // database and sample size give the same prefixes each time.
    std::sort(prefixes.begin(), prefixes.end());
    std::sort(rest.begin(), rest.end());
    // 90,000 long prefixes and a sample of 30,000 give a step of 3, so every third is taken; when
    // there are no more than the sample, the step of 1 takes them all.
    const double step = rest.size() > sample ? double(rest.size()) / double(sample) : 1.0;
    for (double i = 0; i < double(rest.size()); i += step)
        prefixes.append(rest.at(qsizetype(i)));

    std::vector<QStringList> first;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode)
            first.push_back(Probe::searchRows(prefix, mode));
    }
    DictionaryStore::closeDatabase();
    if (!DictionaryStore::openDatabase(QFile::encodeName(other).constData())) {
        std::fprintf(stderr, "lexmere-bench: cannot open the database %s\n", other.toUtf8().constData());
        return false;
    }
    qsizetype differ = 0, rows = 0;
    QStringList examples;
    // k runs through first in the order in which it was filled, by prefix and then by mode. Both
    // pairs of loops must keep the same order, or unrelated searches would be compared.
    size_t k = 0;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode, ++k) {
            const QStringList second = Probe::searchRows(prefix, mode);
            rows += second.size();
            // Lists are equal only if their rows stand in the same order, so a change in ranking
            // counts as a difference too.
            if (second != first[k]) {
                ++differ;
                if (examples.size() < 10)
                    examples.append(QStringLiteral("\"%1\" mode %2").arg(prefix).arg(mode));
            }
        }
    }
    DictionaryStore::closeDatabase();
    DictionaryStore::openDatabase(QFile::encodeName(path).constData());
    std::printf("\nCompared with %s: %lld statements (%lld prefixes of 1 to %d characters, 3 modes), %lld rows: "
                "%lld differ%s %s\n",
                other.toUtf8().constData(), qlonglong(first.size()), qlonglong(prefixes.size()), longest, qlonglong(rows),
                qlonglong(differ), examples.isEmpty() ? "" : ":", examples.join(QStringLiteral(", ")).toUtf8().constData());
    return differ == 0;
}

// The first search of a fresh process, open included: what a user waits for
// after starting the application.
double coldOnce(const QString &path)
{
    // The clock starts before the database is opened, so the store must not be open yet. A failed
    // open gives -1.
    const Clock::time_point start = Clock::now();
    if (!DictionaryStore::openDatabase(QFile::encodeName(path).constData()))
        return -1;
    int rows = 0;
    searchWords(QStringLiteral("п"), rows, 0);
    return millisecondsSince(start);
}

} // namespace

// Exits with 0 when the targets of the parts that ran are met, 1 when one is missed and 2 when the
// database can't be opened. The cold starts come first, then speed, forms, aids and the
// comparison.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexmere-bench"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times searches and word pages on a Lexmere database."));
    parser.addHelpOption();
    const QCommandLineOption dbOption("db", "Database file (default: where the application looks).", "path");
    const QCommandLineOption wordsOption("words", "Words to type, spread over the five dictionaries.", "n", "3000");
    const QCommandLineOption modeOption("mode", "Search mode: 0 all, 1 English only, 2 Bulgarian related.", "mode", "0");
    const QCommandLineOption passesOption("passes", "Passes over the keystrokes and cold starts.", "n", "5");
    const QCommandLineOption formsOption("forms", "Directory of the form samples (the hit rates).", "dir",
                                         QStringLiteral(LEXMERE_BENCH_FORMS));
    const QCommandLineOption noFormsOption("no-forms", "Skip the hit rates.");
    const QCommandLineOption aidsOption("aids", "Directory of the search-aid samples (misspellings, other readings, descriptions).",
                                        "dir", QStringLiteral(LEXMERE_BENCH_AIDS));
    const QCommandLineOption noAidsOption("no-aids", "Skip the search aids.");
    const QCommandLineOption compareOption("compare", "A second database whose search rows must equal these.", "path");
    const QCommandLineOption compareSampleOption("compare-sample", "Prefixes of 3 characters up to the longest indexed prefix to compare.", "n",
                                                 "30000");
    const QCommandLineOption coldOption("cold-once", "Print the time of one open and first search, then exit.");
    parser.addOptions({dbOption, wordsOption, modeOption, passesOption, formsOption, noFormsOption, aidsOption,
                       noAidsOption, compareOption,
                       compareSampleOption, coldOption});
    // process() ends the program itself on --help and on an unknown option.
    parser.process(app);

    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : DictionaryStore::databasePath();
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "lexmere-bench: cannot open the database %s\n", path.toUtf8().constData());
        return 2;
    }
    // Handled before anything opens the database, since coldOnce() times the opening. This is the
    // mode in which the loop below starts the program again.
    if (parser.isSet(coldOption)) {
        std::printf("%.3f\n", coldOnce(path));
        return 0;
    }
    // A value that isn't a number reads as 0 and becomes 1, which the reports rely on.
    const int passes = std::max(1, parser.value(passesOption).toInt());
    std::vector<double> cold;
    // Each start is a new process, because this one would be warm after its first search. The
    // child prints its time as a single number; starting the process isn't part of it, as its
    // clock begins in coldOnce(). A child that takes longer than 60 seconds is left out.
    for (int pass = 0; pass < passes; ++pass) {
        QProcess self;
        self.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--db"), path, QStringLiteral("--cold-once")});
        if (self.waitForFinished(60000))
            cold.push_back(self.readAllStandardOutput().trimmed().toDouble());
    }

    if (!DictionaryStore::openDatabase(QFile::encodeName(path).constData())) {
        std::fprintf(stderr, "lexmere-bench: cannot open the database %s\n", path.toUtf8().constData());
        return 2;
    }
    const int mode = parser.value(modeOption).toInt();
    // The default of 3000 gives 600 words for each of the five dictionaries; the division drops a
    // remainder, and small values still give one word.
    const int perDictionary = std::max(1, parser.value(wordsOption).toInt() / 5);
    QStringList words;
    for (int d = 1; d <= 5; ++d)
        words += sampleWords(d, perDictionary);

    std::printf("Database %s: %.1f MB (target 170 MB)\n", path.toUtf8().constData(),
                double(QFileInfo(path).size()) / 1048576.0);
    std::sort(cold.begin(), cold.end());
    if (!cold.empty())
        std::printf("first search of a fresh process, open included: median %.2f ms (%.2f to %.2f over %zu starts)\n",
                    quantile(cold, 0.5), cold.front(), cold.back(), cold.size());
    // In the order of SpeedTargets' fields: 0.1 ms median, 0.5 ms p95, 2 ms for one letter and 0.5
    // ms for a page.
    bool met = speedBench(words, mode, passes, SpeedTargets{0.1, 0.5, 2.0, 0.5});
    // The file's size counts as a target like the others: 170 MB of 1,048,576 bytes each, or
    // 178,257,920 bytes.
    met = QFileInfo(path).size() <= 170LL * 1048576 && met;
    // The bench stands before && met, so it runs even after a missed target. The same holds for
    // the two below.
    if (!parser.isSet(noFormsOption))
        met = formsBench(parser.value(formsOption)) && met;
    if (!parser.isSet(noAidsOption))
        met = aidsBench(parser.value(aidsOption), passes) && met;
    // Comes last, as it closes the database and opens another in between.
    if (parser.isSet(compareOption))
        met = compareBench(path, parser.value(compareOption), parser.value(compareSampleOption).toInt()) && met;
    DictionaryStore::closeDatabase();
    return met ? 0 : 1;
}
