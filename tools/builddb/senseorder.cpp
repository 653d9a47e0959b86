// What puts the English / Bulgarian senses in the order of use: WordNet's senses
// with their tag counts, read before every other source; the match of a
// source's sense to the WordNet sense it names; and the last pass over the
// entries once every source is merged.

#include "sources.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <cmath>

namespace {

const char *const wordNetFiles[] = {"noun", "verb", "adj", "adv"};

bool stopWord(const QString &word)
{
    static const QSet<QString> words = {
        "a", "an", "the", "to", "of", "or", "and", "in", "on", "at", "for", "from", "with", "by", "as", "be",
        "is", "are", "was", "been", "it", "its", "that", "this", "which", "who", "what", "one", "someone",
        "something", "somebody", "some", "any", "other", "into", "out", "up", "about", "than", "very", "more",
        "most", "not", "no", "do", "have", "has", "such", "etc", "e", "g", "i", "especially", "usually", "often",
        "s", "your", "their", "his", "her", "you", "they", "he", "she", "we", "so", "used", "being", "way"};
    return words.contains(word);
}

// A crude stem, enough to meet "walking" and "walks" at "walk".
QString stem(QString word)
{
    if (word.size() > 5 && word.endsWith(QLatin1String("ing")))
        word.chop(3);
    else if (word.size() > 4 && (word.endsWith(QLatin1String("ed")) || word.endsWith(QLatin1String("ly"))))
        word.chop(2);
    else if (word.size() > 4 && word.endsWith(QLatin1String("es")))
        word.chop(2);
    else if (word.size() > 3 && word.endsWith(QLatin1Char('s')) && !word.endsWith(QLatin1String("ss")))
        word.chop(1);
    if (word.size() > 4 && word.endsWith(QLatin1Char('e')))
        word.chop(1);
    // FreeDict spells British, WordNet American: "colour" is "color".
    if (word.size() > 4 && word.endsWith(QLatin1String("our")))
        word.remove(word.size() - 2, 1);
    return word;
}

} // namespace

QStringList SenseOrder::contentStems(const QString &text)
{
    static const QRegularExpression nonLetters(QStringLiteral("[^a-z]+"));
    QStringList stems;
    for (const QString &word : text.toLower().split(nonLetters, Qt::SkipEmptyParts)) {
        if (!stopWord(word))
            stems.append(stem(word));
    }
    return stems;
}

namespace {

using SenseOrder::contentStems;

void addTokens(const QString &text, QHash<QString, int> &ids, std::vector<int> &tokens)
{
    for (const QString &s : contentStems(text)) {
        const auto it = ids.constFind(s);
        tokens.push_back(it == ids.constEnd() ? int(ids.size()) : *it);
        if (it == ids.constEnd())
            ids.insert(s, int(ids.size()));
    }
}

QString spacedLower(const QString &word)
{
    static const QRegularExpression adjectiveMarker(QStringLiteral("\\((a|p|ip)\\)$"));
    return QString(word).replace(QLatin1Char('_'), QLatin1Char(' ')).remove(adjectiveMarker).toLower();
}

// "въвеждане (на данни)" and "въвеждам" are one translation each; commas and
// semicolons outside parentheses part them.
QStringList translationParts(const QString &text)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QLatin1Char(',');
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            parts.append(text.mid(start, i - start + (i < text.size() ? 1 : 0)));
            start = i + 1;
        }
    }
    return parts;
}

QString translationKey(const QString &part)
{
    static const QRegularExpression notes(QStringLiteral("\\([^)]*\\)"));
    QString key = Text::withoutStress(QString(part).remove(notes)).toLower();
    while (key.endsWith(QLatin1Char(',')) || key.endsWith(QLatin1Char(';')))
        key.chop(1);
    return Text::oneLine(key);
}

} // namespace

void readWordNetSenses(const QString &directory, Collection &collection)
{
    WordNetSenseTable &table = collection.wordNetSenses;
    table = WordNetSenseTable();
    // "want%2:37:00:: 1 389": lemma, satellite adjectives (5) among the adjectives,
    // the sense's number in the index, times tagged.
    QHash<QString, long long> tagged;
    QByteArray data;
    QString ignored;
    if (SourceFiles::readAll(directory + QStringLiteral("/cntlist.rev"), &data, &ignored)) {
        static const int partOfType[] = {-1, 0, 1, 2, 3, 2};
        for (const QString &line : SourceFiles::lines(data)) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const qsizetype percent = fields.isEmpty() ? -1 : fields.first().indexOf(QLatin1Char('%'));
            if (fields.size() != 3 || percent <= 0 || percent + 1 >= fields.first().size())
                continue;
            const int type = fields.first().at(percent + 1).digitValue();
            bool ok = false;
            bool numberOk = false;
            const long long count = fields.at(2).toLongLong(&ok);
            const int number = fields.at(1).toInt(&numberOk);
            if (type < 1 || type > 5 || !ok || !numberOk || count < 0)
                continue;
            tagged[spacedLower(fields.first().left(percent)) + QLatin1Char('\t') + QString::number(partOfType[type])
                   + QLatin1Char('\t') + QString::number(number)] += count;
        }
    }

    for (int p = 0; p < 4; ++p) {
        if (!SourceFiles::readAll(directory + QStringLiteral("/data.") + QLatin1String(wordNetFiles[p]), &data, &ignored))
            continue;
        QHash<qint64, int> synsetAt;
        std::vector<std::pair<int, qint64>> hypernyms;
        std::vector<std::pair<int, qint64>> antonyms;
        for (const QString &line : SourceFiles::lines(data)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
                continue;
            const qsizetype bar = line.indexOf(QStringLiteral(" | "));
            const QStringList fields = line.left(bar < 0 ? line.size() : bar).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = fields.size() >= 4;
            const qint64 offset = ok ? fields.at(0).toLongLong(&ok) : 0;
            const int count = ok ? fields.at(3).toInt(&ok, 16) : 0;
            const qsizetype at = 4 + 2 * qsizetype(count);
            const int pointers = ok && fields.size() > at ? fields.at(at).toInt(&ok) : 0;
            if (!ok || count < 1 || pointers < 0 || fields.size() < at + 1 + 4 * pointers)
                continue;
            const int index = int(table.words.size());
            synsetAt.insert(offset, index);
            QStringList words;
            for (int w = 0; w < count; ++w)
                words.append(spacedLower(fields.at(4 + 2 * w)));
            for (int k = 0; k < pointers; ++k) {
                const QString &symbol = fields.at(at + 1 + 4 * k);
                if (symbol == QLatin1String("@") || symbol == QLatin1String("@i"))
                    hypernyms.emplace_back(index, fields.at(at + 2 + 4 * k).toLongLong());
                else if (symbol == QLatin1String("!") && p == 2)
                    antonyms.emplace_back(index, fields.at(at + 2 + 4 * k).toLongLong());
            }
            // A gloss that says its words are informal ones: "an informal term for a
            // youth or man" (guy), "informal terms for dogs". Not "(informal)" before
            // a gloss, which is said of some of the synset's words only: fiddling
            // and piffling, not little and trivial.
            static const QRegularExpression informal(
                QStringLiteral("^(an? )?(british )?informal (british )?(term|word|name)s?\\b"),
                QRegularExpression::CaseInsensitiveOption);
            if (bar >= 0 && informal.match(line.mid(bar + 3)).hasMatch())
                table.informal.insert(index);
            std::vector<int> tokens;
            addTokens((bar < 0 ? QString() : line.mid(bar + 3)) + QLatin1Char(' ') + words.join(QLatin1Char(' ')),
                      table.tokenIds, tokens);
            table.words.push_back(words);
            table.tokens.push_back(std::move(tokens));
        }
        for (const auto &[index, offset] : antonyms) {
            const auto it = synsetAt.constFind(offset);
            if (it != synsetAt.constEnd())
                table.opposites[index] += table.words[size_t(*it)];
        }
        // Two levels up: a chair is a seat, and a seat is furniture.
        std::multimap<int, int> up;
        for (const auto &[index, offset] : hypernyms) {
            const auto it = synsetAt.constFind(offset);
            if (it != synsetAt.constEnd())
                up.emplace(index, *it);
        }
        for (const auto &[index, parent] : up) {
            addTokens(table.words[size_t(parent)].join(QLatin1Char(' ')), table.tokenIds, table.tokens[size_t(index)]);
            const auto [from, to] = up.equal_range(parent);
            for (auto it = from; it != to; ++it)
                addTokens(table.words[size_t(it->second)].join(QLatin1Char(' ')), table.tokenIds, table.tokens[size_t(index)]);
        }

        if (!SourceFiles::readAll(directory + QStringLiteral("/index.") + QLatin1String(wordNetFiles[p]), &data, &ignored))
            continue;
        for (const QString &line : SourceFiles::lines(data)) {
            QString field;
            QStringList offsets;
            if (!SourceFiles::wordNetIndexLine(line, &field, &offsets))
                continue;
            const QString lemma = spacedLower(field);
            std::vector<WordNetSenseTable::Sense> &senses = table.senses[{lemma, p}];
            for (int s = 0; s < offsets.size(); ++s) {
                const auto it = synsetAt.constFind(offsets.at(s).toLongLong());
                if (it == synsetAt.constEnd())
                    continue;
                senses.push_back({tagged.value(lemma + QLatin1Char('\t') + QString::number(p) + QLatin1Char('\t')
                                               + QString::number(s + 1)),
                                  *it});
            }
        }
    }
    table.synsetsWith.assign(size_t(table.tokenIds.size()), 0);
    for (std::vector<int> &tokens : table.tokens) {
        std::sort(tokens.begin(), tokens.end());
        tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
        for (const int token : tokens)
            ++table.synsetsWith[size_t(token)];
    }
}

namespace SenseOrder {

int wordNetSenseOf(const Collection &collection, const QString &word, int partOfSpeech, const QString &gloss,
                   const QStringList &backWords, double *strength)
{
    const WordNetSenseTable &table = collection.wordNetSenses;
    const std::vector<WordNetSenseTable::Sense> &senses = table.of(word, partOfSpeech);
    if (strength)
        *strength = 0;
    if (senses.empty())
        return -1;
    const QStringList own = contentStems(word);
    std::vector<int> wanted;
    for (const QString &s : contentStems(gloss)) {
        const auto it = table.tokenIds.constFind(s);
        if (it != table.tokenIds.constEnd() && !own.contains(s))
            wanted.push_back(*it);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const QString lower = word.toLower();
    // A word that many synsets use ("part", "act") says less than a rare one.
    const double synsets = double(table.tokens.size());
    // An adjective glossed by its opposite: small is "not large".
    static const QRegularExpression negated(QStringLiteral("\\bnot ([a-z]+)"));
    QStringList opposites;
    for (auto m = negated.globalMatch(gloss.toLower()); m.hasNext();)
        opposites.append(m.next().captured(1));
    std::vector<double> scores(senses.size(), 0.0);
    for (size_t s = 0; s < senses.size(); ++s) {
        const std::vector<int> &tokens = table.tokens[size_t(senses[s].synset)];
        double score = 0;
        const auto opposite = table.opposites.find(senses[s].synset);
        if (opposite != table.opposites.end()) {
            for (const QString &word : std::as_const(opposites))
                score += opposite->second.contains(word) ? 3.0 : 0.0;
        }
        for (const int token : wanted) {
            if (std::binary_search(tokens.begin(), tokens.end(), token))
                score += std::log(synsets / double(std::max(1, table.synsetsWith[size_t(token)])));
        }
        // The translations alone name no sense: every sense of a verb like
        // "become" leads back to "go" somewhere.
        if (score == 0)
            continue;
        // A synonym that a translation leads back to says more than a shared word.
        for (const QString &synonym : table.words[size_t(senses[s].synset)]) {
            if (synonym != lower && backWords.contains(synonym))
                score += 3.0;
        }
        scores[s] = score;
    }
    // FreeDict's glosses are rough: of the senses that match about as well as
    // the best, the commoner (WordNet's earlier) one is meant.
    const double bestScore = *std::max_element(scores.begin(), scores.end());
    if (bestScore <= 0)
        return -1;
    for (size_t s = 0; s < scores.size(); ++s) {
        if (scores[s] >= bestScore / 2) {
            if (strength)
                *strength = scores[s];
            return int(s);
        }
    }
    return -1;
}

int wordNetPartOfSpeech(const QString &marker)
{
    static const QStringList markers = {"n.", "v.", "adj.", "adv."};
    return int(markers.indexOf(marker));
}

QStringList translationKeys(const QString &senseText)
{
    QStringList keys;
    for (const QString &part : translationParts(senseText)) {
        const QString key = translationKey(part);
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

long long mergeRepeatedTranslations(Article &article)
{
    // The prepositions в and с have a long form before their own sound (във, със),
    // which is the same word: it joins the sense where the short one stands
    // rather than make a sense of its own (with: "с, със", not "с" and "със").
    const auto shortForm = [](const QString &key) {
        return key.size() == 3 && key.at(1) == QChar(0x044A) && key.at(0) == key.at(2) ? key.left(1) : QString();
    };
    long long dropped = 0;
    QHash<QString, std::pair<qsizetype, qsizetype>> keptAt; // key -> group and sense that give it
    for (qsizetype g = 0; g < article.groups.size(); ++g) {
        PosGroup &group = article.groups[g];
        QList<Sense> kept;
        for (Sense sense : std::as_const(group.senses)) {
            QStringList parts;
            Sense *joinedTo = nullptr; // the sense a long form of this one went to
            for (const QString &part : translationParts(sense.text)) {
                const QString key = translationKey(part);
                if (!key.isEmpty() && keptAt.contains(key)) {
                    ++dropped;
                    continue;
                }
                const QString shorter = shortForm(key);
                const auto base = shorter.isEmpty() ? keptAt.constEnd() : keptAt.constFind(shorter);
                if (base != keptAt.constEnd() && !(base->first == g && base->second == kept.size())) {
                    Sense &there = base->first == g ? kept[base->second] : article.groups[base->first].senses[base->second];
                    QString form = part.trimmed();
                    while (form.endsWith(QLatin1Char(',')) || form.endsWith(QLatin1Char(';')))
                        form.chop(1);
                    there.text += QStringLiteral(", ") + form;
                    keptAt.insert(key, *base);
                    joinedTo = &there;
                    continue;
                }
                keptAt.insert(key, {g, kept.size()});
                parts.append(part);
            }
            // A sense whose translations all went to the short form's sense
            // takes its explanations there (with: "in the company of").
            if (parts.isEmpty() && joinedTo && !sense.gloss.isEmpty() && !joinedTo->gloss.contains(sense.gloss))
                joinedTo->gloss += (joinedTo->gloss.isEmpty() ? QString() : QStringLiteral("; ")) + sense.gloss;
            if (parts.isEmpty())
                continue;
            QString text = Text::oneLine(parts.join(QString()));
            while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(';')))
                text.chop(1);
            sense.text = text;
            kept.append(sense);
        }
        group.senses = kept;
    }
    return dropped;
}

void orderPartsOfSpeech(const Collection &collection, const QString &word, Article &article)
{
    // Parts of speech WordNet does not count keep their place after the counted
    // ones. But it has no prepositions or conjunctions: those come before a use
    // of the word that its texts show only a few times ("after" as an adverb, 5).
    const auto count = [&](const PosGroup &group) -> long long {
        const int p = wordNetPartOfSpeech(group.marker);
        if (p < 0)
            return group.marker == QLatin1String("prep.") || group.marker == QLatin1String("conj.") ? 10 : -1;
        return collection.wordNetSenses.count(word, p);
    };
    std::stable_sort(article.groups.begin(), article.groups.end(),
                     [&](const PosGroup &a, const PosGroup &b) { return count(a) > count(b); });
}

} // namespace SenseOrder
