// lexmere-bench: times search as you type and word pages on a real database.
// It types words drawn from every dictionary prefix by prefix, as the search
// field would hand them over, and times the bare search statement alongside so
// that the cost of our own code shows as a ratio.

#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> times)
{
    Figures f;
    if (times.empty())
        return f;
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * double(times.size() - 1) + 0.5))]; };
    f.median = at(0.5);
    f.p95 = at(0.95);
    f.max = times.back();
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

// Every timing is the best of a few runs, so that pauses caused by other
// processes on the machine do not count against the code.
constexpr int runs = 3;

double timedSearch(const QString &text, int mode, QList<SearchHit> *hits = nullptr)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        int rowCount = 0;
        const Clock::time_point start = Clock::now();
        QList<SearchHit> result = searchWords(text, rowCount, mode);
        best = std::min(best, millisecondsSince(start));
        if (hits)
            *hits = std::move(result);
    }
    return best;
}

double timedPage(const QString &id)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        const QString html = WordPage::build(id);
        best = std::min(best, millisecondsSince(start));
    }
    return best;
}

// Head words of one dictionary, evenly spread over it.
QStringList sampleWords(int dictionaryId, int count)
{
    QStringList all;
    sqlite3_stmt *raw = nullptr;
    const char *sql = "SELECT words.word FROM links JOIN words ON words._id = links.word_id "
                      "WHERE links.dictionary_id = ?1 ORDER BY links.rowid";
    if (sqlite3_prepare_v2(DictionaryStore::connection(), sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return all;
    }
    DictionaryStore::Statement stmt(raw);
    sqlite3_bind_int(raw, 1, dictionaryId);
    while (stmt.step())
        all.append(DictionaryStore::columnText(raw, 0));
    QStringList picked;
    if (all.isEmpty() || count < 1)
        return picked;
    const double step = double(all.size()) / double(count);
    for (int i = 0; i < count && i < all.size(); ++i)
        picked.append(all.at(qsizetype(double(i) * step)));
    return picked;
}

void printRow(const char *what, const Figures &f)
{
    std::printf("%-34s %9.3f %9.3f %9.3f\n", what, f.median, f.p95, f.max);
}

} // namespace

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
    parser.addOptions({dbOption, wordsOption, modeOption});
    parser.process(app);

    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : DictionaryStore::databasePath();
    if (!QFileInfo(path).isFile() || !DictionaryStore::openDatabase(QFile::encodeName(path).constData())) {
        std::fprintf(stderr, "lexmere-bench: cannot open the database %s\n", path.toUtf8().constData());
        return 2;
    }
    const int mode = parser.value(modeOption).toInt();
    const int perDictionary = std::max(1, parser.value(wordsOption).toInt() / 5);

    QStringList words;
    for (int d = 1; d <= 5; ++d)
        words += sampleWords(d, perDictionary);

    std::vector<std::pair<double, QString>> slowest;
    std::vector<double> keystrokes;
    std::vector<double> bare;
    std::vector<double> pages;
    QSet<QChar> firstLetters;
    // Slowest time seen for each one-letter search, while typing and on its own.
    QMap<QChar, double> oneLetter;
    for (const QString &word : std::as_const(words)) {
        // The window lower-cases the field's text before it searches.
        const QString typed = word.toLower();
        if (!typed.isEmpty() && typed.at(0).isLetter())
            firstLetters.insert(typed.at(0));
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString prefix = typed.left(n);
            QList<SearchHit> hits;
            keystrokes.push_back(timedSearch(prefix, mode, &hits));
            slowest.emplace_back(keystrokes.back(), prefix);
            if (n == 1)
                oneLetter[prefix.at(0)] = std::max(oneLetter.value(prefix.at(0)), keystrokes.back());
            double bareBest = 1e9;
            for (int run = 0; run < runs; ++run)
                bareBest = std::min(bareBest, bareStatementOnce(prefix, mode));
            bare.push_back(bareBest);
            if (n == typed.size() && !hits.isEmpty()) {
                pages.push_back(timedPage(hits.first().link.mid(qsizetype(sizeof "lexmere://word?id=") - 1)));
            }
        }
    }

    // Every one-letter search.
    QList<QChar> letters = firstLetters.values();
    std::sort(letters.begin(), letters.end());
    double worstLetter = 0;
    QChar worst;
    int worstRows = 0;
    std::vector<double> letterTimes;
    for (const QChar letter : std::as_const(letters)) {
        const double time = std::max(oneLetter.value(letter), timedSearch(QString(letter), mode));
        letterTimes.push_back(time);
        if (time > worstLetter) {
            worstLetter = time;
            worst = letter;
        }
    }
    {
        int rows = 0;
        searchWords(QString(worst), rows, mode);
        worstRows = rows;
    }

    const Figures search = figuresOf(keystrokes);
    const Figures statement = figuresOf(bare);
    const Figures page = figuresOf(pages);
    const Figures letter = figuresOf(letterTimes);
    std::printf("Database %s (%.1f MB), mode %d, %lld words typed, %zu keystrokes, %zu pages\n",
                path.toUtf8().constData(), double(QFileInfo(path).size()) / 1048576.0, mode, qlonglong(words.size()),
                keystrokes.size(), pages.size());
    std::printf("%-34s %9s %9s %9s\n", "milliseconds", "median", "p95", "max");
    printRow("searchWords per keystroke", search);
    printRow("bare search statement", statement);
    printRow("one-letter searches", letter);
    printRow("WordPage::build", page);
    std::printf("worst one-letter search: \"%s\" %.3f ms (%d rows)\n", QString(worst).toUtf8().constData(), worstLetter,
                worstRows);
    std::printf("searchWords / bare statement: median %.2f, p95 %.2f\n",
                statement.median > 0 ? search.median / statement.median : 0.0,
                statement.p95 > 0 ? search.p95 / statement.p95 : 0.0);
    std::sort(slowest.begin(), slowest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("slowest keystrokes:");
    for (size_t i = 0; i < slowest.size() && i < 12; ++i)
        std::printf(" \"%s\" %.1f", slowest[i].second.toUtf8().constData(), slowest[i].first);
    std::printf("\n");
    const bool withinBudget = search.median <= 2.0 && search.p95 <= 10.0 && worstLetter <= 50.0 && page.p95 <= 5.0;
    std::printf("budget (median 2 ms, p95 10 ms, one letter 50 ms, page p95 5 ms): %s\n",
                withinBudget ? "met" : "NOT met");
    DictionaryStore::closeDatabase();
    return withinBudget ? 0 : 1;
}
