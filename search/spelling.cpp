#include "search/spelling.h"

#include "search/keyboard.h"
#include "store/dictionarystore.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sqlite3.h>

namespace {

// The costs of the slips a typist makes most; anything else costs 1.
constexpr double confusedCost = 0.3;   // ъ/а, я/е, й/и, щ/шт
constexpr double doubledCost = 0.3;    // a letter doubled or a double one typed once
constexpr double neighbourCost = 0.6;  // the key next to the right one
constexpr double swappedCost = 0.6;    // two letters the wrong way round
constexpr double missingCost = 0.8;    // a letter left out, more usual than one too many or a wrong one
// Farther than this is no suggestion; a short word allows less.
constexpr double maxDistance = 2.0;
constexpr double maxShortDistance = 1.0;
constexpr int shortWord = 4;
// Keys of these lengths are also tried with two slips: for 16 characters, 120
// with two dropped and 255 swapped, which three statements read in about 1 ms.
constexpr int minTwoSlipKey = 5;
constexpr int maxTwoSlipKey = 16;
// How much a common word may make up for its distance: the weight runs from 0
// to about 20, so the commonest words gain up to 1.0.
constexpr double weightGain = 0.05;

enum class Script { None, Latin, Cyrillic, Mixed };

Script scriptOf(const QString &text)
{
    Script script = Script::None;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        const Script s = c.script() == QChar::Script_Cyrillic ? Script::Cyrillic
                         : c.script() == QChar::Script_Latin  ? Script::Latin
                                                              : Script::Mixed;
        if (script == Script::None)
            script = s;
        else if (script != s)
            return Script::Mixed;
    }
    return script;
}

// Lower case without stress marks or other combining marks.
QString plain(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower()) {
        if (!c.isMark())
            out += c;
    }
    return out;
}

bool confused(QChar a, QChar b)
{
    static const char16_t pairs[][2] = {{u'ъ', u'а'}, {u'я', u'е'}, {u'й', u'и'}};
    for (const auto &p : pairs) {
        if ((a == QChar(p[0]) && b == QChar(p[1])) || (a == QChar(p[1]) && b == QChar(p[0])))
            return true;
    }
    return false;
}

double substitution(QChar a, QChar b)
{
    if (a == b)
        return 0;
    if (confused(a, b))
        return confusedCost;
    if (Keyboard::neighbours(a, b))
        return neighbourCost;
    return 1;
}

quint32 fnv1a(const QString &text)
{
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h = (h ^ (c.unicode() & 0xff)) * 16777619u;
        h = (h ^ (c.unicode() >> 8)) * 16777619u;
    }
    return h;
}

qint64 hashOf(const QString &key)
{
    return qint64(fnv1a(key));
}

} // namespace

namespace Spelling {

bool indexable(const QString &word)
{
    if (word.size() < 2 || word.size() > 24)
        return false;
    const Script script = scriptOf(word);
    if (script != Script::Latin && script != Script::Cyrillic)
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        const bool inner = i > 0 && i + 1 < word.size();
        if (!(c.isLetter() || c.isMark() || (inner && (c == QLatin1Char('-') || c == QLatin1Char('\'')))))
            return false;
    }
    return true;
}

QString key(const QString &text, KeyFolds folds)
{
    QString folded;
    for (const QChar c : plain(text)) {
        if (!c.isLetter())
            continue;
        switch (c.unicode()) {
        case u'ъ': folded += QChar(u'а'); break;
        case u'я': folded += QChar(u'е'); break;
        case u'й': folded += QChar(u'и'); break;
        case u'щ': folded += folds & FoldSht ? QStringLiteral("шт") : QStringLiteral("щ"); break;
        default: folded += c;
        }
    }
    if (!(folds & FoldDoubles))
        return folded;
    QString key;
    for (const QChar c : folded) {
        if (key.isEmpty() || key.back() != c)
            key += c;
    }
    return key;
}

namespace {

void addKeyAndDrops(QList<qint64> &hashes, const QString &k)
{
    if (k.isEmpty())
        return;
    hashes.append(hashOf(k));
    if (k.size() > 1) {
        for (qsizetype i = 0; i < k.size(); ++i)
            hashes.append(hashOf(QString(k).remove(i, 1)));
    }
}

void sortUnique(QList<qint64> &hashes)
{
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

} // namespace

QList<qint64> keyHashes(const QString &text)
{
    QList<qint64> hashes;
    addKeyAndDrops(hashes, key(text));
    // With щ kept as one letter too: a щ left out (баа for баща) is then one
    // drop away, where шт would be two.
    if (plain(text).contains(QChar(u'щ')))
        addKeyAndDrops(hashes, key(text, KeyFolds(FoldDoubles)));
    sortUnique(hashes);
    return hashes;
}

QList<qint64> typedKeyHashes(const QString &typed)
{
    QList<qint64> hashes = keyHashes(typed);
    // A letter typed twice may stand for two letters with one left out between
    // them (маа for маса): the text's key with its doubled letters kept meets
    // the word's key with that one dropped.
    addKeyAndDrops(hashes, key(typed, KeyFolds(FoldSht)));
    addKeyAndDrops(hashes, key(typed, KeyFolds(0)));
    // A longer text may hold two slips. Its keys with two characters dropped
    // meet a word's keys with one dropped: a letter too many besides another
    // slip. Its keys with two neighbours swapped, and those with a character
    // dropped, meet a word's own keys: two letters the wrong way round besides
    // another slip (lanauge: language).
    const QString k = key(typed);
    if (k.size() >= minTwoSlipKey && k.size() <= maxTwoSlipKey) {
        for (qsizetype i = 0; i < k.size(); ++i) {
            for (qsizetype j = i + 1; j < k.size(); ++j)
                hashes.append(hashOf(QString(k).remove(j, 1).remove(i, 1)));
            if (i + 1 < k.size() && k.at(i) != k.at(i + 1)) {
                QString swapped = k;
                std::swap(swapped[i], swapped[i + 1]);
                addKeyAndDrops(hashes, swapped);
            }
        }
    }
    sortUnique(hashes);
    return hashes;
}

double distance(const QString &typed, const QString &word)
{
    const QString a = plain(typed);
    const QString b = plain(word);
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<double> d(size_t((n + 1) * (m + 1)));
    const auto at = [&](qsizetype i, qsizetype j) -> double & { return d[size_t(i * (m + 1) + j)]; };
    // Dropping or adding a letter costs less beside the same letter.
    const auto indel = [](const QString &s, qsizetype i, double otherwise) {
        const QChar c = s.at(i);
        const bool doubled = (i > 0 && s.at(i - 1) == c) || (i + 1 < s.size() && s.at(i + 1) == c);
        return doubled ? doubledCost : otherwise;
    };
    for (qsizetype i = 0; i <= n; ++i) {
        for (qsizetype j = 0; j <= m; ++j) {
            if (i == 0 && j == 0) {
                at(i, j) = 0;
                continue;
            }
            double best = 1e9;
            if (i > 0)
                best = std::min(best, at(i - 1, j) + indel(a, i - 1, 1.0));
            if (j > 0)
                best = std::min(best, at(i, j - 1) + indel(b, j - 1, missingCost));
            if (i > 0 && j > 0)
                best = std::min(best, at(i - 1, j - 1) + substitution(a.at(i - 1), b.at(j - 1)));
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1) && a.at(i - 1) != a.at(i - 2))
                best = std::min(best, at(i - 2, j - 2) + swappedCost);
            // щ written as шт, or the other way round.
            if (i > 0 && j > 1 && a.at(i - 1) == QChar(u'щ') && b.at(j - 2) == QChar(u'ш') && b.at(j - 1) == QChar(u'т'))
                best = std::min(best, at(i - 1, j - 2) + confusedCost);
            if (i > 1 && j > 0 && b.at(j - 1) == QChar(u'щ') && a.at(i - 2) == QChar(u'ш') && a.at(i - 1) == QChar(u'т'))
                best = std::min(best, at(i - 2, j - 1) + confusedCost);
            at(i, j) = best;
        }
    }
    return at(n, m);
}

bool available()
{
    return DictionaryStore::hasSpelling();
}

QStringList suggest(const QString &text)
{
    const QString typed = plain(text.trimmed());
    const Script script = scriptOf(typed);
    if (typed.size() < 2 || typed.size() > maxTextLength || (script != Script::Latin && script != Script::Cyrillic)
        || typed.contains(QLatin1Char(' ')))
        return {};
    const QList<qint64> hashes = typedKeyHashes(typed);
    struct Candidate {
        QString word;
        double score;
    };
    std::vector<Candidate> candidates;
    QSet<QString> seen;
    const double limit = typed.size() <= shortWord ? maxShortDistance : maxDistance;
    for (qsizetype from = 0; from < hashes.size(); from += DictionaryStore::spellingKeysPerStatement) {
        DictionaryStore::Statement stmt =
            DictionaryStore::prepareSpelling(hashes.mid(from, DictionaryStore::spellingKeysPerStatement));
        while (stmt.step()) {
            const QString word = DictionaryStore::columnText(stmt.get(), 0, DictionaryStore::headWordLength);
            const int weight = sqlite3_column_int(stmt.get(), 1);
            if (word.isEmpty() || seen.contains(word) || scriptOf(word) != script)
                continue;
            seen.insert(word);
            const double d = distance(typed, word);
            if (d == 0 || d > limit)
                continue;
            candidates.push_back({word, d - weightGain * std::clamp(weight, 0, 20)});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &x, const Candidate &y) {
        return x.score < y.score || (x.score == y.score && x.word < y.word);
    });
    QStringList words;
    for (const Candidate &c : candidates) {
        if (words.size() == maxSuggestions)
            break;
        words.append(c.word);
    }
    return words;
}

} // namespace Spelling
