// WordNet 3.0: every lemma's senses, grouped by part of speech in the order of
// sense frequency, with WordNet's own domain, usage and region labels as
// qualifiers and its antonyms, hypernyms and "see also" pointers after the
// synonyms. Its exception lists and detachment rules, applied to an English
// word list, give the forms.

#include "sources.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace {

struct Pointer {
    QString symbol;
    int partOfSpeech = 0; // index into partsOfSpeech
    qint64 offset = 0;
    int source = 0; // member number from 1, or 0 for the whole synset
    int target = 0;
};

struct Synset {
    QStringList words; // as written in the synset, spaces for underscores
    QString gloss;
    std::vector<Pointer> pointers;
    std::vector<std::pair<int, int>> frames; // verb frame number, member from 1 or 0 for all
    QStringList markers;                     // per member: an adjective's syntactic marker, or empty
};

struct PartOfSpeech {
    const char *file;   // data.X, index.X, X.exc
    const char *marker; // English marker of the meaning markup
};

const PartOfSpeech partsOfSpeech[] = {{"noun", "n."}, {"verb", "v."}, {"adj", "adj."}, {"adv", "adv."}};

// The pointer's part of speech letter; adjective satellites live in the adjective file.
int partOfSpeechIndex(const QString &letter)
{
    static const QHash<QString, int> letters = {{"n", 0}, {"v", 1}, {"a", 2}, {"s", 2}, {"r", 3}};
    return letters.value(letter, -1);
}

// The relations shown after the synonyms, in this order, each as " — name: words".
struct Relation {
    const char *symbol;
    const char *name;
    int count; // index into WordNetCounts::relations
};
const Relation relations[] = {{"!", "antonyms", 0}, {"@", "a kind of", 1}, {"@i", "an instance of", 2}, {"^", "see also", 3}};

// The other pointer types, shown after those, the same way. A long list (the
// kinds of a bird, the terms of a domain) names its first few and counts the rest.
struct MoreRelation {
    const char *symbol;
    const char *name;
    int partOfSpeech; // of the sense that points, or -1 for any
    int shown;        // how many target synsets are named, or 0 for all
};
constexpr int longListShown = 8;
const MoreRelation moreRelations[] = {
    {"+", "related forms", -1, 0},
    {"&", "similar to", -1, 0},
    {"\\", "pertains to", 2, 0},
    {"\\", "derived from", 3, 0},
    {"<", "participle of", -1, 0},
    {"=", "attribute", -1, 0},
    {"$", "verb group", -1, 0},
    {"*", "entails", -1, 0},
    {">", "causes", -1, 0},
    {"~", "kinds", -1, longListShown},
    {"~i", "instances", -1, longListShown},
    {"#m", "member of", -1, 0},
    {"#p", "part of", -1, 0},
    {"#s", "substance of", -1, 0},
    {"%m", "members", -1, longListShown},
    {"%p", "parts", -1, longListShown},
    {"%s", "substances", -1, longListShown},
    {"-c", "terms of this topic", -1, longListShown},
    {"-r", "terms of this region", -1, longListShown},
    {"-u", "terms of this usage", -1, longListShown},
};

// The syntactic markers of adjectives, "big(a)", shown as labels.
QString adjectiveMarkerName(const QString &marker)
{
    if (marker == QLatin1String("(a)"))
        return QStringLiteral("attributive");
    if (marker == QLatin1String("(p)"))
        return QStringLiteral("predicative");
    if (marker == QLatin1String("(ip)"))
        return QStringLiteral("postnominal");
    return QString();
}

} // namespace

// WordNet's generic verb frames ("Somebody ----s something"), by number, from its library.
extern "C" char *frametext[];
constexpr int lastFrame = 35; // frametext[0] is empty

namespace {

// The labels: domain of topic, of usage, of region.
const char *const labelSymbols[] = {";c", ";u", ";r"};

QString spaced(QString word)
{
    return word.replace(QLatin1Char('_'), QLatin1Char(' '));
}

constexpr qsizetype qualifierLength = 24;

// The text inside the parenthesis a gloss opens with, or empty.
QString openingParenthesis(const QString &gloss)
{
    if (!gloss.startsWith(QLatin1Char('(')))
        return QString();
    int depth = 0;
    for (qsizetype i = 0; i < gloss.size(); ++i) {
        depth += gloss.at(i) == QLatin1Char('(') ? 1 : gloss.at(i) == QLatin1Char(')') ? -1 : 0;
        if (depth == 0)
            return gloss.mid(1, i - 1);
    }
    return QString();
}

// True when phrase stands in text as whole words, whatever their case.
bool containsPhrase(const QString &text, const QString &phrase)
{
    for (qsizetype at = text.indexOf(phrase, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(phrase, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + phrase.size();
        if ((at == 0 || !text.at(at - 1).isLetterOrNumber()) && (end == text.size() || !text.at(end).isLetterOrNumber()))
            return true;
    }
    return false;
}

// A label names its domain synset by the first of its words that fits a qualifier
// ("African American Vernacular English" is shown as "AAVE").
QString labelName(const Synset &domain, int member)
{
    if (member >= 1 && member <= domain.words.size())
        return domain.words.at(member - 1);
    for (const QString &word : domain.words) {
        if (word.size() <= qualifierLength)
            return word;
    }
    return domain.words.value(0);
}

// A gloss with an odd number of straight quotes would turn all that follows into
// an example. Each "; "-separated part with an odd count is mended: its quotes at
// the ends go, and in the examples it is quoted again; a quote left inside closes
// one example and opens the next between two phrases, and is an apostrophe in a
// word (I"m).
QString balancedQuotes(const QString &gloss, bool *mended)
{
    *mended = false;
    if (gloss.count(QLatin1Char('"')) % 2 == 0)
        return gloss;
    QStringList parts = gloss.split(QStringLiteral("; "));
    bool inExamples = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString &part = parts[i];
        const bool odd = part.count(QLatin1Char('"')) % 2 != 0;
        // An example that lost its opening quote still ends with the closing one.
        if (part.startsWith(QLatin1Char('"')) || (odd && i > 0 && part.endsWith(QLatin1Char('"'))))
            inExamples = true;
        if (!odd)
            continue;
        QString text = part.trimmed();
        while (text.startsWith(QLatin1Char('"')))
            text.remove(0, 1);
        while (text.endsWith(QLatin1Char('"')))
            text.chop(1);
        QStringList pieces = text.split(QLatin1Char('"'));
        QString joined = pieces.takeFirst();
        for (const QString &piece : std::as_const(pieces)) {
            const bool phrases = joined.count(QLatin1Char(' ')) >= 2 && piece.count(QLatin1Char(' ')) >= 2;
            joined += (phrases && inExamples ? QStringLiteral("\"; \"") : QStringLiteral("'")) + piece;
        }
        part = inExamples ? QLatin1Char('"') + joined.trimmed() + QLatin1Char('"') : joined;
        *mended = true;
    }
    return parts.join(QStringLiteral("; "));
}

bool applies(const Pointer &pointer, int member)
{
    return pointer.source == 0 || pointer.source == member;
}

struct Rule {
    const char *suffix;
    const char *ending;
};
const Rule nounRules[] = {{"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
const Rule verbRules[] = {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}};
const Rule adjRules[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};

} // namespace

bool readWordNet(const QString &directory, const QString &englishWords, Collection &collection, QString *error)
{
    SourceStats stats;
    stats.name = QStringLiteral("WordNet 3.0");
    WordNetCounts &counts = collection.counts.wordNet;
    static const QRegularExpression adjectiveMarker(QStringLiteral("\\((a|p|ip)\\)$"));

    // Every synset first: pointers lead across the parts of speech.
    std::unordered_map<qint64, Synset> synsets[4];
    for (int p = 0; p < 4; ++p) {
        QByteArray data;
        if (!SourceFiles::readAll(directory + QStringLiteral("/data.") + QLatin1String(partsOfSpeech[p].file), &data, error))
            return false;
        for (const QString &line : SourceFiles::lines(data)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
                continue; // licence text
            const qsizetype bar = line.indexOf(QStringLiteral(" | "));
            const QStringList fields = line.left(bar < 0 ? line.size() : bar).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = fields.size() >= 4;
            const qint64 offset = ok ? fields.at(0).toLongLong(&ok) : 0;
            bool countOk = false;
            const int count = ok ? fields.at(3).toInt(&countOk, 16) : 0;
            qsizetype at = 4 + 2 * qsizetype(count);
            bool pointersOk = false;
            const int pointerCount = countOk && count >= 1 && fields.size() > at ? fields.at(at).toInt(&pointersOk) : 0;
            if (!ok || !countOk || count < 1 || !pointersOk || pointerCount < 0 || fields.size() < at + 1 + 4 * pointerCount) {
                ++stats.malformed;
                continue;
            }
            Synset synset;
            for (int w = 0; w < count; ++w) {
                QString word = spaced(fields.at(4 + 2 * w));
                const QRegularExpressionMatch marker = adjectiveMarker.match(word);
                synset.markers.append(marker.hasMatch() ? marker.captured(0) : QString());
                counts.markers[0] += marker.hasMatch() ? 1 : 0;
                synset.words.append(word.remove(adjectiveMarker));
            }
            ++at;
            for (int k = 0; k < pointerCount; ++k, at += 4) {
                Pointer pointer;
                pointer.symbol = fields.at(at);
                bool offsetOk = false;
                bool wordsOk = false;
                pointer.offset = fields.at(at + 1).toLongLong(&offsetOk);
                pointer.partOfSpeech = partOfSpeechIndex(fields.at(at + 2));
                const int sourceTarget = fields.at(at + 3).toInt(&wordsOk, 16);
                if (!offsetOk || !wordsOk || pointer.partOfSpeech < 0 || fields.at(at + 3).size() != 4) {
                    ++counts.malformedPointers;
                    continue;
                }
                pointer.source = sourceTarget >> 8;
                pointer.target = sourceTarget & 0xff;
                for (int l = 0; l < 3; ++l)
                    counts.labels[l] += pointer.symbol == QLatin1String(labelSymbols[l]) ? 1 : 0;
                for (const Relation &relation : relations)
                    counts.relations[relation.count] += pointer.symbol == QLatin1String(relation.symbol) ? 1 : 0;
                ++counts.pointerTypes[pointer.symbol].first;
                synset.pointers.push_back(pointer);
            }
            // Verbs: "f_cnt + f_num w_num ...", the frames and the members they fit.
            if (p == 1 && fields.size() > at) {
                bool framesOk = false;
                const int frameCount = fields.at(at).toInt(&framesOk);
                for (int f = 0; framesOk && f < frameCount; ++f) {
                    const qsizetype i = at + 1 + 3 * qsizetype(f);
                    bool numberOk = false;
                    bool memberOk = false;
                    const int number = fields.value(i + 1).toInt(&numberOk);
                    const int member = fields.value(i + 2).toInt(&memberOk, 16);
                    if (fields.value(i) != QLatin1String("+") || !numberOk || !memberOk || number < 1
                        || number > lastFrame) {
                        ++stats.malformed;
                        break;
                    }
                    synset.frames.emplace_back(number, member);
                    ++counts.frames[0];
                }
            }
            bool mended = false;
            synset.gloss = bar < 0 ? QString() : balancedQuotes(Text::oneLine(line.mid(bar + 3)), &mended);
            counts.mendedQuotes += mended ? 1 : 0;
            counts.unbalancedQuotes += synset.gloss.count(QLatin1Char('"')) % 2;
            synsets[p].emplace(offset, std::move(synset));
        }
    }

    // Each label and relation pointer that some written sense shows, by synset and pointer.
    std::set<std::tuple<int, qint64, size_t>> labelsShown;
    std::set<std::tuple<int, qint64, size_t>> relationsShown;
    std::set<std::tuple<int, qint64, size_t>> moreShown; // the other pointer types
    std::set<std::pair<qint64, size_t>> framesShown;
    std::set<std::pair<qint64, int>> markersShown;
    const auto target = [&synsets](const Pointer &pointer) -> const Synset * {
        const auto it = synsets[pointer.partOfSpeech].find(pointer.offset);
        return it == synsets[pointer.partOfSpeech].end() ? nullptr : &it->second;
    };

    // Every index first: a relation may name the head word in another part of speech.
    // lemma and synset -> the sense's number, and how many senses the lemma has, per part of speech
    QByteArray indexes[4];
    QHash<QPair<QString, qint64>, int> senseNumbers[4];
    QHash<QString, int> senseCounts[4];
    for (int p = 0; p < 4; ++p) {
        if (!SourceFiles::readAll(directory + QStringLiteral("/index.") + QLatin1String(partsOfSpeech[p].file), &indexes[p], error))
            return false;
        for (const QString &line : SourceFiles::lines(indexes[p])) {
            QString field;
            QStringList offsets;
            if (!SourceFiles::wordNetIndexLine(line, &field, &offsets))
                continue;
            const QString lemma = spaced(field);
            senseCounts[p].insert(lemma, int(offsets.size()));
            for (int s = 0; s < offsets.size(); ++s)
                senseNumbers[p].insert(qMakePair(lemma, offsets.at(s).toLongLong()), s + 1);
        }
    }
    // A relation's word as shown on the page of `lemma`: the head word itself says
    // which of its senses is meant, and in another part of speech, which part.
    const auto relationWord = [&](const QString &word, const QString &lemma, int p, const Pointer &pointer) {
        if (word.toLower() != lemma)
            return word;
        const int number = senseNumbers[pointer.partOfSpeech].value(qMakePair(lemma, pointer.offset));
        const bool several = senseCounts[pointer.partOfSpeech].value(lemma) > 1 && number > 0;
        if (pointer.partOfSpeech == p)
            return several ? word + QStringLiteral(" (sense %1)").arg(number) : word;
        const QString part = QLatin1String(partsOfSpeech[pointer.partOfSpeech].marker);
        return word + QStringLiteral(" (") + part + (several ? QStringLiteral(", sense %1)").arg(number) : QStringLiteral(")"));
    };

    // lower-case lemma -> head words as written, per part of speech
    QHash<QString, QStringList> lemmas[4];
    std::map<std::pair<QString, int>, long long> tagCounts;
    for (int p = 0; p < 4; ++p) {
        const PartOfSpeech &pos = partsOfSpeech[p];
        for (const QString &line : SourceFiles::lines(indexes[p])) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
                continue;
            QString field;
            QStringList offsets;
            if (!SourceFiles::wordNetIndexLine(line, &field, &offsets)) {
                ++stats.malformed;
                continue;
            }
            const qsizetype senseCount = offsets.size();
            const QString lemma = spaced(field);
            // How often the head word's senses in this part of speech were tagged
            // in WordNet's corpus (cntlist): it decides which part of speech comes first.
            const std::vector<WordNetSenseTable::Sense> &counted = collection.wordNetSenses.of(lemma, p);
            for (qsizetype s = 0; s < senseCount; ++s) {
                const qint64 offset = offsets.at(s).toLongLong();
                const auto it = synsets[p].find(offset);
                if (it == synsets[p].end()) {
                    ++stats.malformed;
                    continue;
                }
                const Synset &synset = it->second;
                QString headWord = lemma;
                int member = 0;
                QStringList synonyms;
                for (qsizetype w = 0; w < synset.words.size(); ++w) {
                    const QString &word = synset.words.at(w);
                    if (word.toLower() == lemma && member == 0) {
                        headWord = word;
                        member = int(w + 1);
                    } else if (word.toLower() != lemma && !synonyms.contains(word)) {
                        synonyms.append(word);
                    }
                }
                // The lemma may be in the synset twice, by case (Earth, earth): the
                // pointers of both are the head word's.
                std::set<int> members;
                for (qsizetype w = 0; w < synset.words.size(); ++w) {
                    if (synset.words.at(w).toLower() == lemma)
                        members.insert(int(w + 1));
                }
                if (!Text::usableHeadWord(headWord)) {
                    ++stats.malformed;
                    continue;
                }

                QStringList labels;
                const QString marker = member > 0 ? adjectiveMarkerName(synset.markers.value(member - 1)) : QString();
                if (!marker.isEmpty()) {
                    labels.append(marker);
                    markersShown.emplace(offset, member);
                }
                QStringList related[std::size(relations)];
                QStringList more[std::size(moreRelations)];
                for (size_t k = 0; k < synset.pointers.size(); ++k) {
                    const Pointer &pointer = synset.pointers[k];
                    const Synset *other = applies(pointer, member) || members.count(pointer.source) ? target(pointer) : nullptr;
                    if (!other)
                        continue;
                    for (const char *symbol : labelSymbols) {
                        if (pointer.symbol != QLatin1String(symbol))
                            continue;
                        const QString name = labelName(*other, pointer.target);
                        if (!name.isEmpty() && !labels.contains(name))
                            labels.append(name);
                        labelsShown.emplace(p, offset, k);
                    }
                    for (size_t r = 0; r < std::size(relations); ++r) {
                        if (pointer.symbol != QLatin1String(relations[r].symbol))
                            continue;
                        // One synset's words by commas, synsets by semicolons.
                        QStringList names;
                        for (qsizetype w = 0; w < other->words.size(); ++w) {
                            if (pointer.target == 0 || pointer.target == w + 1)
                                names.append(relationWord(other->words.at(w), lemma, p, pointer));
                        }
                        const QString group = names.join(QStringLiteral(", "));
                        if (!related[r].contains(group))
                            related[r].append(group);
                        relationsShown.emplace(p, offset, k);
                    }
                    for (size_t r = 0; r < std::size(moreRelations); ++r) {
                        const MoreRelation &relation = moreRelations[r];
                        if (pointer.symbol != QLatin1String(relation.symbol)
                            || (relation.partOfSpeech >= 0 && relation.partOfSpeech != p))
                            continue;
                        QStringList names;
                        for (qsizetype w = 0; w < other->words.size(); ++w) {
                            if (pointer.target == 0 || pointer.target == w + 1)
                                names.append(relationWord(other->words.at(w), lemma, p, pointer));
                        }
                        const QString group = names.join(QStringLiteral(", "));
                        if (!more[r].contains(group))
                            more[r].append(group);
                        moreShown.emplace(p, offset, k);
                    }
                }
                QStringList frames;
                for (size_t f = 0; f < synset.frames.size(); ++f) {
                    const auto &[number, frameMember] = synset.frames[f];
                    if (frameMember != 0 && !members.count(frameMember))
                        continue;
                    const QString frame = QString::fromLatin1(frametext[number]);
                    if (!frame.isEmpty() && !frames.contains(frame))
                        frames.append(frame);
                    framesShown.emplace(offset, f);
                }

                // A label that the gloss's opening parenthesis says in its own words
                // ("(often used as a combining form)") is not put before it again.
                const QString said = openingParenthesis(synset.gloss);
                counts.labelsInGloss += labels.removeIf([&said](const QString &label) {
                    return said.compare(label, Qt::CaseInsensitive) != 0 && containsPhrase(said, label);
                }) > 0 ? 1 : 0;
                // As many labels as fit the qualifier; the rest open the text in parentheses.
                Sense sense;
                QStringList rest;
                for (const QString &label : std::as_const(labels)) {
                    const QString longer = sense.qualifier.isEmpty() ? label : sense.qualifier + QStringLiteral(", ") + label;
                    if (rest.isEmpty() && longer.size() <= qualifierLength)
                        sense.qualifier = longer;
                    else
                        rest.append(label);
                }
                // Some glosses open with their domain in parentheses: "(chess) a piece that…".
                QString text = synset.gloss;
                for (const QString &label : std::as_const(labels)) {
                    const QString opening = QLatin1Char('(') + label + QStringLiteral(") ");
                    if (text.startsWith(opening, Qt::CaseInsensitive))
                        text.remove(0, opening.size());
                }
                if (!rest.isEmpty())
                    text = QLatin1Char('(') + rest.join(QStringLiteral(", ")) + QStringLiteral(") ") + text;
                if (!synonyms.isEmpty())
                    text += QStringLiteral(" — synonyms: ") + synonyms.join(QStringLiteral(", "));
                for (size_t r = 0; r < std::size(relations); ++r) {
                    if (!related[r].isEmpty())
                        text += QStringLiteral(" — ") + QLatin1String(relations[r].name) + QStringLiteral(": ")
                                + related[r].join(QStringLiteral("; "));
                }
                for (size_t r = 0; r < std::size(moreRelations); ++r) {
                    QStringList &list = more[r];
                    if (list.isEmpty())
                        continue;
                    const int shown = moreRelations[r].shown;
                    if (shown > 0 && list.size() > shown + 1) {
                        const qsizetype rest = list.size() - shown;
                        list.erase(list.begin() + shown, list.end());
                        list.append(QStringLiteral("and %1 more").arg(rest));
                    }
                    text += QStringLiteral(" — ") + QLatin1String(moreRelations[r].name) + QStringLiteral(": ")
                            + list.join(QStringLiteral("; "));
                }
                if (!frames.isEmpty())
                    text += QStringLiteral(" — frames: ") + frames.join(QStringLiteral("; "));
                sense.text = text;
                collection.article(5, headWord).addSense(QLatin1String(pos.marker), sense);
                const size_t number = size_t(s);
                if (counted.size() == size_t(senseCount))
                    tagCounts[std::make_pair(headWord, p)] += counted[number].tagged;
                QStringList &written = lemmas[p][lemma];
                if (!written.contains(headWord))
                    written.append(headWord);
                ++stats.records;
            }
        }
    }
    for (const auto &[p, offset, k] : labelsShown) {
        const QString &symbol = synsets[p].at(offset).pointers[k].symbol;
        for (int l = 0; l < 3; ++l)
            counts.labelsShown[l] += symbol == QLatin1String(labelSymbols[l]) ? 1 : 0;
    }
    for (const auto &[p, offset, k] : relationsShown) {
        const QString &symbol = synsets[p].at(offset).pointers[k].symbol;
        for (const Relation &relation : relations)
            counts.relationsShown[relation.count] += symbol == QLatin1String(relation.symbol) ? 1 : 0;
    }
    for (const auto *shown : {&labelsShown, &relationsShown, &moreShown}) {
        for (const auto &[p, offset, k] : *shown)
            ++counts.pointerTypes[synsets[p].at(offset).pointers[k].symbol].second;
    }
    counts.frames[1] = qint64(framesShown.size());
    counts.markers[1] = qint64(markersShown.size());

    collection.headWordCounts = tagCounts;
    // The most used part of speech first ("go" is a verb before it is a noun); the
    // English / Bulgarian entry of the same word follows the same order.
    const auto markerIndex = [](const QString &marker) {
        for (int p = 0; p < 4; ++p) {
            if (marker == QLatin1String(partsOfSpeech[p].marker))
                return p;
        }
        return 4;
    };
    for (const auto &[word, article] : collection.articles(5)) {
        if (article.groups.size() < 2)
            continue;
        Article &sorted = collection.article(5, word);
        std::stable_sort(sorted.groups.begin(), sorted.groups.end(), [&](const PosGroup &a, const PosGroup &b) {
            const auto ta = tagCounts.find({word, markerIndex(a.marker)});
            const auto tb = tagCounts.find({word, markerIndex(b.marker)});
            return (ta == tagCounts.end() ? 0 : ta->second) > (tb == tagCounts.end() ? 0 : tb->second);
        });
        const auto english = collection.articles(1).find(word);
        if (english == collection.articles(1).end() || english->second.groups.size() < 2)
            continue;
        QStringList order;
        for (const PosGroup &group : sorted.groups)
            order.append(group.marker);
        Article &bilingual = collection.article(1, word);
        std::stable_sort(bilingual.groups.begin(), bilingual.groups.end(), [&](const PosGroup &a, const PosGroup &b) {
            const qsizetype ia = order.contains(a.marker) ? order.indexOf(a.marker) : order.size();
            const qsizetype ib = order.contains(b.marker) ? order.indexOf(b.marker) : order.size();
            return ia < ib;
        });
    }

    // The head word of a lower-case lemma, when it is written in lower case: a form
    // never leads to an abbreviation or a name only by its case (has is no form of HA).
    const auto baseWord = [&lemmas](int p, const QString &lemma) -> QString {
        const auto it = lemmas[p].constFind(lemma);
        if (it == lemmas[p].constEnd())
            return QString();
        return it->contains(lemma) ? lemma : QString();
    };

    // base head word -> part of speech -> its irregular forms
    std::map<QString, std::map<int, QStringList>> irregular;
    for (int p = 0; p < 4; ++p) {
        QByteArray exceptions;
        const QString path = directory + QLatin1Char('/') + QLatin1String(partsOfSpeech[p].file) + QStringLiteral(".exc");
        if (!SourceFiles::readAll(path, &exceptions, error))
            return false;
        for (const QString &line : SourceFiles::lines(exceptions)) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (fields.isEmpty())
                continue;
            if (fields.size() < 2) {
                ++stats.malformed;
                continue;
            }
            const QString form = spaced(fields.at(0));
            for (qsizetype b = 1; b < fields.size(); ++b) {
                const QString base = baseWord(p, spaced(fields.at(b)));
                if (!base.isEmpty() && Text::usableHeadWord(form)) {
                    collection.addForm(form, base);
                    QStringList &forms = irregular[base][p];
                    if (form != base && !forms.contains(form))
                        forms.append(form);
                }
            }
        }
    }
    // The forms beside the head word, in a learner's order: the lists are
    // alphabetical, so a past participle in -n (taken) and an -ing form follow
    // the past tense, and a superlative (best) the comparative.
    for (auto &[base, byPos] : irregular) {
        QStringList all;
        for (auto &[p, forms] : byPos) {
            if (forms.isEmpty())
                continue;
            const auto rank = [p = p](const QString &form) {
                if (p == 1)
                    return form.endsWith(QLatin1String("ing")) ? 2 : form.endsWith(QLatin1Char('n')) || form.endsWith(QLatin1String("ne")) ? 1 : 0;
                return p >= 2 && form.endsWith(QLatin1String("st")) ? 1 : 0;
            };
            std::stable_sort(forms.begin(), forms.end(), [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
            collection.englishForms[base][p] = forms;
            all += forms;
        }
        if (!all.isEmpty())
            collection.counts.englishIrregular[base] = all;
    }

    QByteArray words;
    if (!SourceFiles::readAll(englishWords, &words, error))
        return false;
    static const QRegularExpression plainWord(QStringLiteral("^[a-z]+$"));
    const struct {
        const Rule *rules;
        size_t count;
    } ruleSets[3] = {{nounRules, std::size(nounRules)}, {verbRules, std::size(verbRules)}, {adjRules, std::size(adjRules)}};
    for (const QString &word : SourceFiles::lines(words)) {
        // A form that is a head word of its own (years, played) keeps its entries
        // and reaches its base as well.
        if (!plainWord.match(word).hasMatch())
            continue;
        for (int p = 0; p < 3; ++p) {
            for (size_t r = 0; r < ruleSets[p].count; ++r) {
                const Rule &rule = ruleSets[p].rules[r];
                const QLatin1String suffix(rule.suffix);
                if (word.size() <= suffix.size() + 1 || !word.endsWith(suffix))
                    continue;
                const QString base = baseWord(p, word.left(word.size() - suffix.size()) + QLatin1String(rule.ending));
                if (!base.isEmpty())
                    collection.addForm(word, base);
            }
        }
    }
    collection.stats.push_back(stats);
    return true;
}

void addEnglishForms(Collection &collection)
{
    for (const auto &[base, byPos] : collection.englishForms) {
        for (const int d : {5, 1}) {
            const auto it = collection.articles(d).find(base);
            if (it == collection.articles(d).end() || it->second.groups.isEmpty())
                continue;
            // The page's parts of speech set the order; a part it lacks goes last.
            std::vector<int> order;
            for (const PosGroup &group : it->second.groups) {
                for (const auto &[p, forms] : byPos) {
                    if (group.marker == QLatin1String(partsOfSpeech[p].marker)
                        && std::find(order.begin(), order.end(), p) == order.end())
                        order.push_back(p);
                }
            }
            for (const auto &[p, forms] : byPos) {
                if (std::find(order.begin(), order.end(), p) == order.end())
                    order.push_back(p);
            }
            QStringList parts;
            for (const int p : order) {
                const QString forms = byPos.at(p).join(QStringLiteral(", "));
                // Several parts of speech say which forms are whose.
                parts.append(order.size() > 1 ? QLatin1String(partsOfSpeech[p].marker) + QLatin1Char(' ') + forms : forms);
            }
            collection.article(d, base).lead = Sense{QStringLiteral("forms"), parts.join(QStringLiteral("; "))};
        }
    }
}
