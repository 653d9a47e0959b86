// WordNet 3.0: every lemma's senses, grouped by part of speech in the order of
// sense frequency, with the lexicographer category as qualifier. Its exception
// lists and detachment rules, applied to an English word list, give the forms.

#include "sources.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

struct Synset {
    int lexFile = 0;
    QStringList words; // as written in the synset, spaces for underscores
    QString gloss;
};

struct PartOfSpeech {
    const char *file;   // data.X, index.X, X.exc
    const char *marker; // English marker of the meaning markup
};

const PartOfSpeech partsOfSpeech[] = {{"noun", "n."}, {"verb", "v."}, {"adj", "adj."}, {"adv", "adv."}};

// The lexicographer files of WordNet 3.0, by number; their part after the dot is the qualifier.
const char *const lexFiles[] = {
    "adj.all", "adj.pert", "adv.all", "noun.Tops", "noun.act", "noun.animal", "noun.artifact",
    "noun.attribute", "noun.body", "noun.cognition", "noun.communication", "noun.event", "noun.feeling",
    "noun.food", "noun.group", "noun.location", "noun.motive", "noun.object", "noun.person",
    "noun.phenomenon", "noun.plant", "noun.possession", "noun.process", "noun.quantity", "noun.relation",
    "noun.shape", "noun.state", "noun.substance", "noun.time", "verb.body", "verb.change", "verb.cognition",
    "verb.communication", "verb.competition", "verb.consumption", "verb.contact", "verb.creation",
    "verb.emotion", "verb.motion", "verb.perception", "verb.possession", "verb.social", "verb.stative",
    "verb.weather", "adj.ppl"};

QString qualifierOf(int lexFile)
{
    if (lexFile < 0 || lexFile >= int(sizeof lexFiles / sizeof lexFiles[0]))
        return QString();
    const QString name = QString::fromLatin1(lexFiles[lexFile]).section(QLatin1Char('.'), 1);
    if (name == QLatin1String("Tops") || name == QLatin1String("all") || name == QLatin1String("pert")
        || name == QLatin1String("ppl"))
        return QString();
    return name;
}

QString spaced(QString word)
{
    return word.replace(QLatin1Char('_'), QLatin1Char(' '));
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
    static const QRegularExpression adjectiveMarker(QStringLiteral("\\((a|p|ip)\\)$"));

    // lower-case lemma -> head words as written, per part of speech
    QHash<QString, QStringList> lemmas[4];
    std::map<std::pair<QString, int>, int> tagCounts;
    for (int p = 0; p < 4; ++p) {
        const PartOfSpeech &pos = partsOfSpeech[p];
        QByteArray data;
        QByteArray index;
        if (!SourceFiles::readAll(directory + QStringLiteral("/data.") + QLatin1String(pos.file), &data, error)
            || !SourceFiles::readAll(directory + QStringLiteral("/index.") + QLatin1String(pos.file), &index, error))
            return false;

        std::unordered_map<qint64, Synset> synsets;
        for (const QString &line : SourceFiles::lines(data)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
                continue; // licence text
            const qsizetype bar = line.indexOf(QStringLiteral(" | "));
            const QStringList fields = line.left(bar < 0 ? line.size() : bar).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = fields.size() >= 4;
            const qint64 offset = ok ? fields.at(0).toLongLong(&ok) : 0;
            bool lexOk = false;
            bool countOk = false;
            Synset synset;
            synset.lexFile = ok ? fields.at(1).toInt(&lexOk) : 0;
            const int count = ok ? fields.at(3).toInt(&countOk, 16) : 0;
            if (!ok || !lexOk || !countOk || count < 1 || fields.size() < 4 + 2 * count) {
                ++stats.malformed;
                continue;
            }
            for (int w = 0; w < count; ++w)
                synset.words.append(spaced(fields.at(4 + 2 * w)).remove(adjectiveMarker));
            synset.gloss = bar < 0 ? QString() : Text::oneLine(line.mid(bar + 3));
            synsets.emplace(offset, std::move(synset));
        }

        for (const QString &line : SourceFiles::lines(index)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
                continue;
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = fields.size() >= 4;
            const int senseCount = ok ? fields.at(2).toInt(&ok) : 0;
            if (!ok || senseCount < 1 || fields.size() < 4 + senseCount) {
                ++stats.malformed;
                continue;
            }
            const QString lemma = spaced(fields.at(0));
            // How often the lemma's senses in this part of speech were tagged in
            // WordNet's corpus: it decides which part of speech comes first.
            const int pointerCount = fields.at(3).toInt();
            const int tagged = fields.value(4 + pointerCount + 1).toInt();
            for (qsizetype s = fields.size() - senseCount; s < fields.size(); ++s) {
                const auto it = synsets.find(fields.at(s).toLongLong());
                if (it == synsets.end()) {
                    ++stats.malformed;
                    continue;
                }
                const Synset &synset = it->second;
                QString headWord = lemma;
                QStringList synonyms;
                for (const QString &member : synset.words) {
                    if (member.toLower() == lemma && headWord == lemma)
                        headWord = member;
                    else if (member.toLower() != lemma && !synonyms.contains(member))
                        synonyms.append(member);
                }
                if (!Text::usableHeadWord(headWord)) {
                    ++stats.malformed;
                    continue;
                }
                QString text = synset.gloss;
                if (!synonyms.isEmpty())
                    text += QStringLiteral(" — synonyms: ") + synonyms.join(QStringLiteral(", "));
                collection.article(5, headWord).addSense(QLatin1String(pos.marker), Sense{qualifierOf(synset.lexFile), text});
                if (s == fields.size() - senseCount)
                    tagCounts[std::make_pair(headWord, p)] += tagged;
                QStringList &written = lemmas[p][lemma];
                if (!written.contains(headWord))
                    written.append(headWord);
                ++stats.records;
            }
        }
    }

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
                if (!base.isEmpty() && Text::usableHeadWord(form))
                    collection.addForm(form, base);
            }
        }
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
