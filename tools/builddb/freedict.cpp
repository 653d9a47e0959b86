// FreeDict English-Bulgarian (dictd format): each entry feeds the English /
// Bulgarian dictionary, and each of its Bulgarian translations becomes a head
// word of the Bulgarian / English dictionary.

#include "pronunciation.h"
#include "sources.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

struct PosNames {
    const char *english;
    const char *bulgarian;
    // For a part of speech without a marker: named as a qualifier instead.
    const char *englishQualifier = "";
    const char *bulgarianQualifier = "";
};

PosNames posNames(const QString &tag)
{
    static const QHash<QString, PosNames> names = {
        {"n", {"n.", "същ."}},          {"pn", {"n.", "същ."}},         {"v", {"v.", "гл."}},
        {"adj", {"adj.", "прил."}},     {"adv", {"adv.", "нар."}},      {"preposition", {"prep.", "предл."}},
        {"postposition", {"prep.", "предл."}}, {"conjunction", {"conj.", "съюз."}},
        {"pronoun", {"pron.", "мест."}}, {"interjection", {"int.", "межд."}},
        {"numeral", {"", "числ.", "numeral"}}, {"particle", {"", "част.", "particle"}},
        {"proverb", {"", "", "proverb", "поговорка"}}, {"phraseologicalUnit", {"", "", "phrase", "израз"}},
        {"determiner", {"", "", "determiner", "определител"}}, {"prefix", {"", "", "prefix", "представка"}},
        {"suffix", {"", "", "suffix", "наставка"}}, {"symbol", {"", "", "symbol", "символ"}},
    };
    return names.value(tag, PosNames{"", ""});
}

// A noun, adjective, verb or adverb of the Bulgarian / English dictionary: a
// word with a meaning of its own, not a function word.
bool contentMarker(const QString &bulgarianMarker)
{
    static const QStringList markers = {QStringLiteral("същ."), QStringLiteral("прил."), QStringLiteral("гл."),
                                        QStringLiteral("нар.")};
    return markers.contains(bulgarianMarker);
}

struct RawSense {
    QString translations;
    QStringList glosses;
};

// "кни́га, книга" lists a word with and without its stress mark; keep the first.
// Some texts keep the wiki links of their origin: "[[външен|въ́ншна]] [[гра́ница]]".
QString withoutWikiLinks(const QString &text)
{
    static const QRegularExpression wikiLink(QStringLiteral("\\[\\[(?:[^\\]|]*\\|)?([^\\]|]*)\\]\\]"));
    return text.contains(QStringLiteral("[[")) ? QString(text).replace(wikiLink, QStringLiteral("\\1")) : text;
}

bool isBulgarianVowel(QChar c)
{
    return QStringLiteral("аеиоуъюяѐѝАЕИОУЪЮЯ").contains(c);
}

// FreeDict's stress marks as one mark: an acute on a vowel. A grave stands for
// the same stress (бъ̀ркам), except on the one-letter pronoun ѝ; a mark on a
// consonant (журн́ал) goes to the vowel after it, or before it, or is dropped.
QString mendedStress(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c != QChar(0x0301) && c != QChar(0x0300)) {
            out += c;
            continue;
        }
        const bool lone = !out.isEmpty() && (out.size() < 2 || !out.at(out.size() - 2).isLetter())
                          && (i + 1 >= text.size() || !text.at(i + 1).isLetter());
        if (c == QChar(0x0300) && lone) {
            out += c;
            continue;
        }
        if (!out.isEmpty() && isBulgarianVowel(out.back())) {
            out += QChar(0x0301);
            continue;
        }
        // The vowel after, within the word; its own mark, if it has one, stays single.
        qsizetype next = i + 1;
        while (next < text.size() && text.at(next).isLetter() && !isBulgarianVowel(text.at(next)))
            ++next;
        if (next < text.size() && isBulgarianVowel(text.at(next))) {
            out += text.mid(i + 1, next - i);
            if (next + 1 >= text.size() || (text.at(next + 1) != QChar(0x0301) && text.at(next + 1) != QChar(0x0300)))
                out += QChar(0x0301);
            i = next;
            continue;
        }
        qsizetype previous = out.size() - 1;
        while (previous >= 0 && out.at(previous).isLetter() && !isBulgarianVowel(out.at(previous)))
            --previous;
        if (previous >= 0 && isBulgarianVowel(out.at(previous)))
            out.insert(previous + 1, QChar(0x0301));
    }
    out.replace(QStringLiteral("\u0301\u0301"), QStringLiteral("\u0301"));
    return out;
}

// Of a word written with and without its stress ("април, апри́л"), the stressed one.
QStringList translationItems(const QString &line)
{
    QStringList items;
    QStringList seen;
    for (const QString &part : withoutWikiLinks(line).split(QLatin1Char(','))) {
        const QString item = mendedStress(Text::oneLine(part));
        const QString bare = Text::withoutStress(item);
        if (item.isEmpty())
            continue;
        const qsizetype at = seen.indexOf(bare);
        if (at >= 0) {
            if (items.at(at) == bare && item != bare)
                items[at] = item;
            continue;
        }
        seen.append(bare);
        items.append(item);
    }
    return items;
}

// A translation whose stress the project has reviewed: the reviewed spelling, for
// a homograph the one of the English word's sense.
QString reviewedItem(const QString &item, const QString &english)
{
    static const auto reviewed = SourceFiles::reviewedStress();
    const auto it = reviewed.find(Text::withoutStress(item));
    if (it == reviewed.end() || item == Text::withoutStress(item))
        return item;
    if (it->second.size() == 1)
        return it->second.first().first;
    for (const auto &[spelling, senses] : it->second) {
        if (senses.contains(english, Qt::CaseInsensitive))
            return spelling;
    }
    return item;
}

bool hasLatinLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.isLetter())
            return true;
    }
    return false;
}

// A Bulgarian translation as a head word: without notes in parentheses, with the
// stress marks it has (the head word itself is Text::withoutStress of it).
QString bulgarianSpelling(const QString &item)
{
    static const QRegularExpression notes(QStringLiteral("\\([^)]*\\)"));
    QString word = Text::oneLine(QString(item).remove(notes));
    while (word.endsWith(QLatin1Char(';')) || word.endsWith(QLatin1Char(':')))
        word.chop(1);
    word = word.trimmed();
    const QString bare = Text::withoutStress(word);
    if (!Text::usableHeadWord(bare) || hasLatinLetter(bare) || bare.count(QLatin1Char(' ')) > 3)
        return QString();
    bool cyrillic = false;
    for (const QChar c : bare) {
        if (c.script() == QChar::Script_Cyrillic)
            cyrillic = true;
    }
    return cyrillic ? word : QString();
}

} // namespace

void readWordFrequencies(const QString &wordNetDirectory, Collection &collection)
{
    // "good%3:00:01:: 1 127": sense key, sense number, times tagged. Without
    // the file every word counts 0 and the entries keep their own order.
    QByteArray data;
    QString ignored;
    if (!SourceFiles::readAll(wordNetDirectory + QStringLiteral("/cntlist.rev"), &data, &ignored))
        return;
    std::map<QString, long long> frequencies;
    for (const QString &line : SourceFiles::lines(data)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype percent = fields.isEmpty() ? -1 : fields.first().indexOf(QLatin1Char('%'));
        bool ok = false;
        const long long count = fields.size() == 3 ? fields.at(2).toLongLong(&ok) : 0;
        if (percent <= 0 || !ok || count < 0)
            continue;
        frequencies[fields.first().left(percent).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower()] += count;
    }
    collection.setWordFrequencies(std::move(frequencies));
}

namespace {

// An entry as read, before it is written into the collection.
struct Entry {
    QString word;
    QString tag;
    QList<RawSense> senses;
    QString transcriptions; // " /…/ /…/" after the word, or empty
    bool own = false;       // from the project's own entries
};

const QString &ownLabel(bool english)
{
    static const QString englishLabel = QStringLiteral("by Lexmere");
    static const QString bulgarianLabel = QStringLiteral("от Lexmere");
    return english ? englishLabel : bulgarianLabel;
}

// A label stays on the explanation it belongs to: one that every explanation of
// the sense shares becomes the qualifier; otherwise the plain explanations come
// first and each labelled one keeps its label, so "air" does not read
// "(historical) въздух".
Sense labelledSense(const QString &text, const QStringList &glosses)
{
    QStringList cleaned;
    for (const QString &gloss : glosses)
        cleaned.append(Text::withoutStraightQuotes(withoutWikiLinks(gloss)));
    QList<Sense> parts;
    bool shared = true;
    for (const QString &gloss : std::as_const(cleaned)) {
        parts.append(Text::senseWithGloss(text, gloss));
        shared = shared && parts.last().qualifier == parts.first().qualifier;
    }
    if (shared)
        return Text::senseWithGloss(text, cleaned.join(QStringLiteral("; ")));
    QStringList plain;
    QStringList labelled;
    for (const Sense &part : std::as_const(parts)) {
        if (part.qualifier.isEmpty())
            plain.append(part.gloss);
        else
            labelled.append(part.qualifier + QStringLiteral(": ") + part.gloss);
    }
    return Sense{QString(), text, (plain + labelled).join(QStringLiteral("; "))};
}

// Whether a sense's label narrows where it is used: a field, a register, a
// region or a time ("slang", "law", "archaic", "of a horse"). Grammar alone
// ("transitive", "countable", "often in the plural") does not, nor a word on
// which part of the meaning the sense is ("location", "manner"): such a sense
// is a plain one. A label too long to be the qualifier is read where it opens
// the explanation: "(intransitive, often vulgar, slang) To achieve orgasm".
bool narrowed(const Sense &sense)
{
    QString label = sense.qualifier;
    if (label.isEmpty() && sense.gloss.startsWith(QLatin1Char('('))) {
        const qsizetype close = sense.gloss.indexOf(QLatin1Char(')'));
        label = close > 0 ? sense.gloss.mid(1, close - 1) : QString();
    }
    static const QSet<QString> grammar = {
        "transitive", "intransitive", "ambitransitive", "ditransitive", "copulative", "reflexive", "ergative",
        "auxiliary", "modal", "stative", "impersonal", "intr", "tr", "countable", "uncountable", "comparable",
        "plural", "singular", "attributive", "predicative", "postpositive", "negative", "polarity", "item",
        "interrogative", "questions", "not", "in", "the", "a", "of", "with", "by", "followed", "or", "and",
        "often", "usually", "chiefly", "sometimes", "mostly", "generally", "also",
        // what part of the meaning a sense is: "here (location)", "(abstract)"
        "location", "abstract", "manner", "degree", "direction"};
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|“[^”]*”"));
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    for (const QString &word : label.remove(quoted).toLower().split(nonLetters, Qt::SkipEmptyParts)) {
        if (!grammar.contains(word))
            return true;
    }
    return false;
}

// The project's own entries: "word<TAB>FreeDict's part-of-speech tag<TAB>
// translations<TAB>gloss", one sense a line.
QList<Entry> ownEntries(const QString &path)
{
    QFile file(path);
    QList<Entry> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QString &line : SourceFiles::lines(file.readAll())) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() != 4 || !Text::usableHeadWord(fields.at(0)))
            continue;
        if (!entries.isEmpty() && entries.last().word == fields.at(0) && entries.last().tag == fields.at(1))
            entries.last().senses.append(RawSense{fields.at(2), {fields.at(3)}});
        else
            entries.append(Entry{fields.at(0), fields.at(1), {RawSense{fields.at(2), {fields.at(3)}}}, QString(), true});
    }
    return entries;
}

} // namespace

bool readFreeDict(const QString &basePath, Collection &collection, QString *error, const QString &ownEntryFile)
{
    SourceFiles::Dictd dict;
    if (!SourceFiles::readDictd(basePath, &dict, error))
        return false;

    SourceStats stats;
    stats.name = QStringLiteral("FreeDict English-Bulgarian");
    stats.malformed = dict.malformed;
    // The Bulgarian / English senses, ordered once every entry is read.
    struct Reverse {
        QString bulgarian;
        QString marker;
        Sense sense;
        Sense shown; // the sense as the page gives it, with fewer explanations
        int position; // of the Bulgarian word among the sense's translations
        long long frequency;
        double strength; // of the match to the WordNet sense counted, 0 without one
        double closest; // of the sense's explanations that name that sense, the closest one's
        long long wordCount; // WordNet's count of the English word in its part of speech
        qsizetype order;
        bool plain; // no label narrows the sense, or only the project's own
        bool shared = true; // a word of it is also in another English word's sense
    };
    QList<Reverse> reverses;
    long long labels = 0;
    long long partsOfSpeechNamed = 0;
    static const QRegularExpression trailingNumber(QStringLiteral("\\s+[0-9]{1,3}\\.$"));
    static const QRegularExpression senseNumber(QStringLiteral("^\\s*[0-9]{1,3}\\.(\\s+(.*))?$"));

    QList<Entry> entries;
    for (const SourceFiles::DictdEntry &dictdEntry : dict.entries) {
        QStringList body = SourceFiles::lines(dict.text.mid(dictdEntry.offset, dictdEntry.length));
        while (!body.isEmpty() && body.last().trimmed().isEmpty())
            body.removeLast();
        if (body.size() < 2) {
            ++stats.malformed;
            continue;
        }

        // Head line: word, transcriptions between slashes, part of speech in angle brackets.
        QString head = body.takeFirst().trimmed();
        QString tag;
        if (head.endsWith(QLatin1Char('>'))) {
            const qsizetype open = head.lastIndexOf(QLatin1Char('<'));
            if (open > 0) {
                tag = head.mid(open + 1, head.size() - open - 2).trimmed();
                head = head.left(open).trimmed();
            }
        }
        // Transcriptions follow the word between slashes; which one to show is
        // chosen once every pronouncing source has been read.
        QString word = head;
        const qsizetype slash = head.indexOf(QStringLiteral(" /"));
        if (slash > 0)
            word = head.left(slash).trimmed();
        if (!Text::usableHeadWord(word)) {
            ++stats.malformed;
            continue;
        }

        QList<RawSense> senses;
        // A lone " 3." (a sense of the source without a translation) only adds
        // to the explanation of the sense before it.
        for (const QString &raw : body) {
            const QString text = raw.trimmed();
            if (text.isEmpty())
                continue;
            const QRegularExpressionMatch m = senseNumber.match(text);
            if (m.hasMatch()) {
                const QString rest = m.captured(2).trimmed();
                if (!rest.isEmpty())
                    senses.append(RawSense{QString(rest).remove(trailingNumber), {}});
                continue;
            }
            if (senses.isEmpty()) {
                senses.append(RawSense{QString(text).remove(trailingNumber), {}});
            } else {
                senses.last().glosses.append(QString(text).remove(trailingNumber));
            }
        }
        if (senses.isEmpty()) {
            ++stats.malformed;
            continue;
        }
        ++stats.records;
        entries.append(Entry{word, tag, senses, slash > 0 ? head.mid(slash) : QString(), false});
    }
    long long ownSenses = 0;
    for (const Entry &entry : ownEntries(ownEntryFile)) {
        entries.append(entry);
        ownSenses += entry.senses.size();
    }

    // Which English words give each Bulgarian word: a sense whose translations
    // lead back to a WordNet synonym of the word names that synonym's sense.
    // Only through entries of the same part of speech: the adjective "семеен"
    // leads back to "home", which names no sense of the noun "family".
    QHash<QString, QStringList> englishOf;
    for (const Entry &entry : std::as_const(entries)) {
        for (const RawSense &sense : entry.senses) {
            for (const QString &item : translationItems(sense.translations)) {
                const QString bulgarian = Text::withoutStress(bulgarianSpelling(item));
                QStringList &words = englishOf[bulgarian + QLatin1Char('\t') + QLatin1String(posNames(entry.tag).english)];
                if (!bulgarian.isEmpty() && !words.contains(entry.word.toLower()))
                    words.append(entry.word.toLower());
            }
        }
    }

    // The senses of each English entry's part of speech go in the order of the
    // WordNet senses they name; the unmatched ones follow in the source's order,
    // the project's own senses lead.
    const QStringList common = SourceFiles::commonEnglishWords();
    const QHash<QString, QString> reviewedFirst = SourceFiles::reviewedFirstTranslations();
    // The parts of speech the project gives senses of its own, word and marker.
    QSet<QString> ownParts;
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.own)
            ownParts.insert(entry.word + QLatin1Char('\t') + QLatin1String(posNames(entry.tag).english));
    }
    // Own senses first, then plain ones, labelled ones ("(computing)") last;
    // each by the WordNet sense named, the closer match first, the rest in
    // the source's order.
    using SenseRank = std::tuple<int, int, double, qsizetype>;
    QHash<QString, QList<SenseRank>> ranks; // word and marker -> one rank per sense added
    qsizetype unmatched = 0;
    long long matchedSenses = 0;
    for (const Entry &entry : std::as_const(entries)) {
        const QString &word = entry.word;
        if (!entry.transcriptions.isEmpty())
            collection.addPronunciationVariants(word, Pronunciation::freeDictVariants(entry.transcriptions));
        const PosNames pos = posNames(entry.tag);
        const QString englishQualifier = QString::fromUtf8(pos.englishQualifier);
        const QString bulgarianQualifier = QString::fromUtf8(pos.bulgarianQualifier);
        if (!englishQualifier.isEmpty())
            ++partsOfSpeechNamed;
        const QString marker = QLatin1String(pos.english);
        const int partOfSpeech = SenseOrder::wordNetPartOfSpeech(marker);
        const std::vector<WordNetSenseTable::Sense> &wordNet =
            partOfSpeech < 0 ? collection.wordNetSenses.of(QString(), 0) : collection.wordNetSenses.of(word, partOfSpeech);
        const qsizetype commonRank = common.indexOf(word);
        Article &english = collection.article(1, word);
        // One edition of FreeDict sorts an entry's senses by their glosses; a
        // later one keeps the order of its origin, the commoner sense first.
        // There, of two senses that name one WordNet sense about as closely (their
        // scores in the same power of two), the earlier leads; in sorted ones,
        // the closer.
        QStringList glosses;
        for (const RawSense &sense : entry.senses) {
            if (!sense.glosses.isEmpty())
                glosses.append(sense.glosses.first().toLower());
        }
        const bool inOrderOfUse = !std::is_sorted(glosses.begin(), glosses.end());
        for (qsizetype s = 0; s < entry.senses.size(); ++s) {
            const RawSense &sense = entry.senses.at(s);
            QStringList items = translationItems(sense.translations);
            for (QString &item : items)
                item = reviewedItem(item, word);
            if (items.isEmpty())
                continue;
            QList<QStringList> leadsBack;
            QStringList backWords;
            for (const QString &item : std::as_const(items)) {
                leadsBack.append(englishOf.value(Text::withoutStress(bulgarianSpelling(item)) + QLatin1Char('\t') + marker));
                for (const QString &other : leadsBack.last()) {
                    if (!backWords.contains(other))
                        backWords.append(other);
                }
            }
            // A sense that joins several explanations stands where the commonest
            // WordNet sense one of them names stands: "глас" of voice is "sound
            // uttered by the mouth" before it is "a vote".
            double strength = 0;
            double closest = 0;
            int matched = -1;
            qsizetype matchedGloss = 0;
            const QStringList matchable = entry.own || partOfSpeech < 0 ? QStringList() : sense.glosses;
            for (qsizetype g = 0; g < matchable.size(); ++g) {
                double each = 0;
                const int at = SenseOrder::wordNetSenseOf(collection, word, partOfSpeech, matchable.at(g), backWords, &each);
                if (at >= 0 && (matched < 0 || at < matched)) {
                    matched = at;
                    strength = each;
                    closest = each;
                    matchedGloss = g;
                } else if (at >= 0 && at == matched) {
                    closest = std::max(closest, each);
                }
            }
            // The translations that a synonym of the sense also gives come first:
            // "large" is "голям" before it is "висок".
            if (matched >= 0) {
                const QStringList &synonyms = collection.wordNetSenses.words[size_t(wordNet[size_t(matched)].synset)];
                QStringList first;
                QStringList rest;
                for (qsizetype i = 0; i < items.size(); ++i) {
                    bool shared = false;
                    for (const QString &synonym : synonyms)
                        shared = shared || (synonym != word.toLower() && leadsBack.at(i).contains(synonym));
                    (shared ? first : rest).append(items.at(i));
                }
                items = first + rest;
            }
            Sense shown = labelledSense(Text::withoutStraightQuotes(items.join(QStringLiteral(", "))), sense.glosses);
            if (!shown.qualifier.isEmpty())
                ++labels;
            Sense reverse = labelledSense(word, sense.glosses);
            // A translation that many explanations share (съм: fifteen uses of
            // "be") is the English word's in all of them: the Bulgarian page says
            // which by the one its rank comes from, or else by the first. The
            // matching of the English words among themselves reads them all.
            Sense brief = sense.glosses.size() > 3 ? labelledSense(word, {sense.glosses.at(matchedGloss)}) : reverse;
            // A label does not put back the sense WordNet counts commonest: face
            // is "(anatomy) лице" before it is "фасада". A sense that holds the
            // reviewed first translation leads the source's.
            const QString first = reviewedFirst.value(word + QLatin1Char('\t') + marker);
            const bool reviewedLead = !first.isEmpty() && std::any_of(items.cbegin(), items.cend(), [&](const QString &item) {
                return Text::withoutStress(bulgarianSpelling(item)) == first;
            });
            const int tier = entry.own ? 0 : reviewedLead ? 1 : narrowed(shown) && matched != 0 ? 3 : 2;
            if (entry.own) {
                Text::addQualifier(shown, ownLabel(true));
                Text::addQualifier(reverse, ownLabel(false));
                Text::addQualifier(brief, ownLabel(false));
            }
            Text::addQualifier(shown, englishQualifier);
            Text::addQualifier(reverse, bulgarianQualifier);
            Text::addQualifier(brief, bulgarianQualifier);
            english.addSense(marker, shown);
            matchedSenses += matched >= 0 ? 1 : 0;
            ranks[word + QLatin1Char('\t') + marker].append(
                SenseRank{tier, matched >= 0 ? matched : 100000, inOrderOfUse ? -std::floor(std::log2(strength + 1.0)) : -strength,
                         unmatched++});

            // A Bulgarian word's English senses rank by how often WordNet's texts
            // use the sense named; an unmatched sense as the word's least used
            // one. The commonest English words, where WordNet does not count them
            // (the modal "can") or where the sense is our own, by their rank.
            // Where the project has written the word's common sense itself, the
            // source's senses of that part of speech are its less used ones: the
            // newer FreeDict gives "say" as говоря, which is speak.
            long long frequency = 0;
            const bool ownPart = !entry.own && ownParts.contains(word + QLatin1Char('\t') + marker);
            if (matched >= 0 && !ownPart) {
                frequency = wordNet[size_t(matched)].tagged;
            } else if (!wordNet.empty()) {
                frequency = std::min_element(wordNet.begin(), wordNet.end(), [](const auto &a, const auto &b) {
                                return a.tagged < b.tagged;
                            })->tagged;
            }
            if ((entry.own || wordNet.empty()) && commonRank >= 0)
                frequency = std::max<long long>(frequency, common.size() - commonRank);
            // The project's own label is no field or register, and one that says
            // what the English word is said of ("of man" on handsome) narrows the
            // English word, not the Bulgarian one: красив is handsome as much as
            // beautiful.
            // A sense WordNet glosses as an informal word is narrowed as a label
            // would narrow it: човек is guy ("an informal term for a youth or man")
            // only after person, man and chap.
            const bool informal = matched >= 0 && !ownPart
                                  && collection.wordNetSenses.informal.count(wordNet[size_t(matched)].synset);
            const bool plain = entry.own
                               || (!informal && (!narrowed(reverse)
                                                 || reverse.qualifier.startsWith(QLatin1String("of "), Qt::CaseInsensitive)));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QString spelling = bulgarianSpelling(items.at(i));
                const QString bulgarian = Text::withoutStress(spelling);
                if (bulgarian.isEmpty())
                    continue;
                collection.addStressedSpelling(bulgarian, spelling);
                reverses.append(Reverse{bulgarian, QString::fromUtf8(pos.bulgarian), reverse, brief, int(i), frequency,
                                        matched >= 0 && !ownPart ? strength : 0.0, matched >= 0 && !ownPart ? closest : 0.0,
                                        partOfSpeech < 0 ? 0 : collection.wordNetSenses.count(word, partOfSpeech),
                                        reverses.size(), plain});
            }
        }
    }
    for (auto it = ranks.constBegin(); it != ranks.constEnd(); ++it) {
        const qsizetype tab = it.key().indexOf(QLatin1Char('\t'));
        Article &english = collection.article(1, it.key().left(tab));
        for (PosGroup &group : english.groups) {
            if (group.marker != it.key().mid(tab + 1) || group.senses.size() != it.value().size())
                continue;
            QList<qsizetype> order(group.senses.size());
            for (qsizetype i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](qsizetype a, qsizetype b) { return it.value().at(a) < it.value().at(b); });
            QList<Sense> sorted;
            for (const qsizetype i : std::as_const(order))
                sorted.append(group.senses.at(i));
            group.senses = sorted;
        }
    }
    collection.counts.ownSenses = ownSenses;
    collection.counts.matchedSenses = matchedSenses;

    // A sense of a Bulgarian word that shares no word, of its English word or its
    // gloss, with the senses of its other English words is a meaning of the
    // English word that the Bulgarian one only sometimes has: "time (instance or
    // occurrence)" of път beside road, way and route (a way for travel; road,
    // direction, path), "guy (male, man)" of приятел beside friend, chum and pal.
    std::stable_sort(reverses.begin(), reverses.end(), [](const Reverse &a, const Reverse &b) {
        return std::tie(a.bulgarian, a.marker) < std::tie(b.bulgarian, b.marker);
    });
    for (qsizetype first = 0; first < reverses.size();) {
        qsizetype end = first;
        while (end < reverses.size() && reverses.at(end).bulgarian == reverses.at(first).bulgarian
               && reverses.at(end).marker == reverses.at(first).marker)
            ++end;
        // Each English word's stems, of the word and of every gloss it has here.
        QHash<QString, QStringList> words;
        for (qsizetype i = first; i < end; ++i) {
            const Sense &sense = reverses.at(i).sense;
            words[sense.text] += SenseOrder::contentStems(sense.text + QLatin1Char(' ') + sense.gloss);
        }
        // "woody" meets "wood", "doorlike" "door".
        const auto meet = [](const QString &a, const QString &b) {
            return a == b || (std::min(a.size(), b.size()) >= 4 && (a.startsWith(b) || b.startsWith(a)));
        };
        // Function words ("да": that, to, yes) are glossed by their grammar, not a meaning.
        QSet<QString> alone;
        for (auto it = words.constBegin(); it != words.constEnd() && words.size() > 1
                                           && contentMarker(reverses.at(first).marker); ++it) {
            bool shared = false;
            for (auto other = words.constBegin(); other != words.constEnd() && !shared; ++other) {
                if (other.key() == it.key())
                    continue;
                for (const QString &a : it.value()) {
                    shared = shared || std::any_of(other.value().cbegin(), other.value().cend(),
                                                   [&](const QString &b) { return meet(a, b); });
                }
            }
            if (!shared)
                alone.insert(it.key());
        }
        for (qsizetype i = first; i < end; ++i)
            reverses[i].shared = !alone.contains(reverses.at(i).sense.text);
        first = end;
    }
    // A Bulgarian word's senses come from every English entry that lists it. The
    // commonest English word first: WordNet's count of the word halves for every
    // place the Bulgarian word stands further back among that entry's translations;
    // of two alike, the one that names its WordNet sense more closely, then the
    // one with another explanation closer to that sense (ден: "period of 24
    // hours" before "part of a day period which one spends at one's job", both
    // day's first sense by their first explanations), then the commoner English
    // word ("kind" before "boon", neither matched). Labelled
    // senses (slang, a field) follow the plain ones, and those that share no word
    // with another English word's sense follow the ones that do.
    std::stable_sort(reverses.begin(), reverses.end(), [](const Reverse &a, const Reverse &b) {
        if (a.bulgarian != b.bulgarian)
            return a.bulgarian < b.bulgarian;
        if (a.plain != b.plain)
            return a.plain;
        if (a.shared != b.shared)
            return a.shared;
        const double ra = std::log2(double(a.frequency) + 1.0) - a.position;
        const double rb = std::log2(double(b.frequency) + 1.0) - b.position;
        if (ra != rb)
            return ra > rb;
        if (a.strength != b.strength)
            return a.strength > b.strength;
        if (a.closest != b.closest)
            return a.closest > b.closest;
        if (a.wordCount != b.wordCount)
            return a.wordCount > b.wordCount;
        return a.order < b.order;
    });
    // An English word that several of its senses of one part of speech give keeps
    // its best place, and the sense without a label where there is one: "house",
    // not "(heraldry) house". The noun "green" does not hide the adjective.
    long long repeats = 0;
    for (qsizetype first = 0; first < reverses.size();) {
        qsizetype end = first;
        QHash<QString, qsizetype> shown;
        for (; end < reverses.size() && reverses.at(end).bulgarian == reverses.at(first).bulgarian; ++end) {
            const Reverse &r = reverses.at(end);
            const QString key = r.marker + QLatin1Char('\t') + r.sense.text;
            const auto it = shown.constFind(key);
            if (it == shown.constEnd())
                shown.insert(key, end);
            else if (!reverses.at(*it).sense.qualifier.isEmpty() && r.sense.qualifier.isEmpty()) {
                reverses[*it].sense = r.sense;
                reverses[*it].shown = r.shown;
            }
        }
        for (qsizetype i = first; i < end; ++i) {
            const Reverse &r = reverses.at(i);
            if (shown.value(r.marker + QLatin1Char('\t') + r.sense.text) != i)
                ++repeats;
            else
                collection.article(2, r.bulgarian).addSense(r.marker, r.shown);
        }
        first = end;
    }
    stats.notes = QStringList{QStringLiteral("%1 labels made qualifiers").arg(labels),
                              QStringLiteral("%1 parts of speech without a marker named").arg(partsOfSpeechNamed),
                              QStringLiteral("%1 repeated Bulgarian / English senses merged").arg(repeats)};
    collection.stats.push_back(stats);
    return true;
}

void finishEnglishBulgarian(Collection &collection)
{
    const auto own = [](const PosGroup &group) {
        for (const Sense &sense : group.senses) {
            if (sense.qualifier.contains(ownLabel(true)))
                return true;
        }
        return false;
    };
    for (const auto &[word, article] : collection.articles(1)) {
        Article &entry = collection.article(1, word);
        SenseOrder::orderPartsOfSpeech(collection, word, entry);
        std::stable_sort(entry.groups.begin(), entry.groups.end(),
                         [&](const PosGroup &a, const PosGroup &b) { return own(a) && !own(b); });
        collection.counts.repeatedTranslations += SenseOrder::mergeRepeatedTranslations(entry);
    }
}

void finishBulgarianEnglish(Collection &collection)
{
    // FreeDict gives a Bulgarian word under the English word's part of speech:
    // зелен stands for the noun "green" as well as the adjective. Where the
    // spelling dictionary gives the word one of its parts of speech, the
    // senses of the others it does not give join that one, in their order.
    // Then each English word once, at its first place. A homograph that is
    // split by stress is two words, whose parts of speech the spelling
    // dictionary's one entry does not tell apart: the noun и́мам (imam) is no verb
    // for the verb има́м (have).
    const auto reviewed = SourceFiles::reviewedStress();
    for (const auto &[word, article] : collection.articles(2)) {
        const auto forms = collection.articles(3).find(word);
        const auto stresses = reviewed.find(word);
        QStringList given;
        if (forms != collection.articles(3).end() && (stresses == reviewed.end() || stresses->second.size() < 2)) {
            for (const PosGroup &group : forms->second.groups) {
                if (contentMarker(group.marker))
                    given.append(group.marker);
            }
        }
        Article &entry = collection.article(2, word);
        QString target;
        for (const PosGroup &group : std::as_const(entry.groups)) {
            if (target.isEmpty() && given.contains(group.marker))
                target = group.marker;
        }
        QList<PosGroup> groups;
        qsizetype joined = -1;
        QSet<QString> seen;
        for (PosGroup group : std::as_const(entry.groups)) {
            QList<Sense> senses;
            for (const Sense &sense : std::as_const(group.senses)) {
                if (!seen.contains(sense.text))
                    senses.append(sense);
                seen.insert(sense.text);
            }
            group.senses = senses;
            const bool joins = !target.isEmpty() && contentMarker(group.marker) && !given.contains(group.marker);
            if (joins || group.marker == target) {
                if (joined < 0) {
                    joined = groups.size();
                    groups.append(PosGroup{target, {}});
                }
                groups[joined].senses += group.senses;
            } else if (!group.senses.isEmpty()) {
                groups.append(group);
            }
        }
        entry.groups = groups;
    }
}
