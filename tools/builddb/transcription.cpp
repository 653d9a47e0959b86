// Transcriptions of the English head words and forms: US pronunciations from
// CMUdict first, then FreeDict's variants, then eSpeak NG for the words neither
// has. Bulgarian head words show their stressed spelling where FreeDict marks it.

#include "pronunciation.h"
#include "sources.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

QString spokenRaw(const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    const void *text = utf8.constData();
    QString ipa;
    // One call per clause; a word list entry is normally a single clause.
    while (text) {
        const char *phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        if (!phonemes)
            break;
        if (!ipa.isEmpty())
            ipa += QLatin1Char(' ');
        ipa += QString::fromUtf8(phonemes).trimmed();
    }
    return ipa;
}

QString spoken(const QString &word)
{
    return Pronunciation::dictionaryStyle(Pronunciation::generalAmerican(spokenRaw(word), word));
}

// A word in capitals that may be an abbreviation: two letters or more, digits and full stops.
bool allCapitals(const QString &word)
{
    int letters = 0;
    for (const QChar c : word) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            ++letters;
        else if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    }
    return letters >= 2;
}

// Lower case, without the apostrophes and full stops the lexicon leaves out.
QString cmuKey(const QString &word)
{
    QString key = word.toLower();
    key.remove(QLatin1Char('\''));
    key.remove(QChar(0x2019));
    key.remove(QLatin1Char('.'));
    return key;
}

// Each pronunciation as the festival lexicon writes it, its syllables joined:
// ARPAbet phones, each vowel stressed (1) or not (0). The lexicon does not tell
// primary from secondary stress.
bool readCmuDict(const QString &path, Pronunciation::Lexicon *lexicon, SourceStats *stats, QString *error)
{
    QByteArray data;
    if (!SourceFiles::readAll(path, &data, error))
        return false;
    static const QRegularExpression entry(QStringLiteral("^\\(\"([^\"]+)\" \\S+ \\((.*)\\)\\)$"));
    static const QRegularExpression syllable(QStringLiteral("\\(\\(([a-z ]+)\\) ([01])\\)"));
    for (const QString &raw : SourceFiles::lines(data)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line == QLatin1String("MNCL"))
            continue;
        const QRegularExpressionMatch m = entry.match(line);
        Pronunciation::Phones pronunciation;
        if (m.hasMatch()) {
            auto it = syllable.globalMatch(m.captured(2));
            while (it.hasNext()) {
                const QRegularExpressionMatch s = it.next();
                for (const QString &phone : s.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    static const QString vowels = QStringLiteral("aeiou");
                    pronunciation.append(vowels.contains(phone.at(0)) ? phone + s.captured(2) : phone);
                }
            }
        }
        if (pronunciation.isEmpty()) {
            ++stats->malformed;
            continue;
        }
        ++stats->records;
        (*lexicon)[cmuKey(m.captured(1))].append(pronunciation);
    }
    return true;
}

class Transcriber {
public:
    Transcriber(const Pronunciation::Lexicon &lexicon, const Pronunciation::Composer &composer,
                const Collection &collection)
        : m_lexicon(lexicon), m_composer(composer), m_collection(collection)
    {
    }

    // The transcription of a head word or form and where it came from.
    QString transcribe(const QString &headWord, TranscriptionSource *source)
    {
        QStringList words = Pronunciation::spokenWords(headWord);
        if (words.isEmpty())
            return QString();
        // A Roman numeral before a name is its ordinal: II Kings, the second book. A
        // lone I only where a II of the same name shows it is one (I Kings, not I Ching).
        if (words.size() > 1) {
            const QString ordinal = Pronunciation::romanOrdinal(words.first());
            const QString rest = QStringList(words.mid(1)).join(QLatin1Char(' '));
            if (!ordinal.isEmpty()
                && (words.first() != QLatin1String("I") || m_collection.hasHeadWord(QStringLiteral("II ") + rest)))
                words.first() = ordinal;
        }
        if (words.size() == 1)
            return ofWord(words.first(), 2, source);
        // A phrase never shows the sound of its first word alone.
        TranscriptionSource from = TranscriptionSource::None;
        const QString composed = ofWords(words, &from);
        // FreeDict's transcription of the whole phrase, when it is complete, is
        // better than one that needed eSpeak NG for some of its words.
        if (from == TranscriptionSource::Espeak || composed.isEmpty()) {
            const QString phrase = fromFreeDict(headWord);
            if (Pronunciation::wordCount(phrase) == words.size()) {
                *source = TranscriptionSource::FreeDict;
                return phrase;
            }
        }
        *source = from;
        return composed;
    }

private:
    // Up to `variants` different pronunciations of one word, best source first.
    QString ofWord(const QString &word, int variants, TranscriptionSource *source)
    {
        // Abbreviations of names, which the lexicon reads as street, mountain and feet.
        static const QHash<QString, QString> names = {
            {QStringLiteral("St."), QStringLiteral("saint")}, {QStringLiteral("Mt."), QStringLiteral("mount")},
            {QStringLiteral("Ft."), QStringLiteral("fort")}};
        // Numbers in digits are read as words: 42, 1st, 1920.
        const QStringList number = Pronunciation::numberWords(word);
        if (!number.isEmpty())
            return ofWords(number, source);
        if (allCapitals(word)) {
            const QString spelled = abbreviation(word);
            if (!spelled.isEmpty()) {
                *source = TranscriptionSource::CmuParts;
                return spelled;
            }
        }
        // The lexicon has no letter case: it would read Polish and Nice as polish and
        // nice. FreeDict's entry of the capitalised word tells the name; where the
        // lexicon has the same sounds, its own notation is shown (Berlin /bɚˈlɪn/).
        if (word != word.toLower()) {
            const QString name = fromFreeDict(word, true);
            if (!name.isEmpty()) {
                const QString same = lexiconReading(word, m_collection.pronunciationVariants(word));
                *source = same.isEmpty() ? TranscriptionSource::FreeDict : TranscriptionSource::CmuDict;
                return same.isEmpty() ? name : same;
            }
        }
        const auto it = m_lexicon.find(cmuKey(names.value(word, word)));
        if (it != m_lexicon.end()) {
            QStringList seen;
            for (const Pronunciation::Phones &p : it->second) {
                const QString ipa = fromCmu(word, p);
                if (!ipa.isEmpty() && !seen.contains(ipa))
                    seen.append(ipa);
            }
            if (!seen.isEmpty()) {
                *source = TranscriptionSource::CmuDict;
                return seen.mid(0, variants).join(QStringLiteral(", "));
            }
        }
        QString ipa = word != word.toLower() ? fromFreeDict(word.toLower()) : fromFreeDict(word);
        if (!ipa.isEmpty()) {
            *source = TranscriptionSource::FreeDict;
            return ipa;
        }
        // A word made of words the lexicon has: boatbuilders, undersoil. Not a name
        // or a genus (Anas is no plural of ana), which the rules were not measured on.
        ipa = word == word.toLower() ? fromParts(cmuKey(word)) : QString();
        if (!ipa.isEmpty()) {
            *source = TranscriptionSource::CmuParts;
            return ipa;
        }
        // A hyphenated word that no source has whole: its parts, each from the best source.
        const QStringList parts = word.split(QRegularExpression(QStringLiteral("[\\-\\x{2010}-\\x{2015}]+")),
                                             Qt::SkipEmptyParts);
        if (parts.size() > 1)
            return ofWords(parts, source);
        ipa = espeak(word);
        *source = ipa.isEmpty() ? TranscriptionSource::None : TranscriptionSource::Espeak;
        return ipa;
    }

    // Every word, or none; the source is the least preferred one used.
    QString ofWords(const QStringList &words, TranscriptionSource *source)
    {
        QStringList parts;
        TranscriptionSource worst = TranscriptionSource::CmuDict;
        // Inside a phrase the small words are said weakly, as CMUdict's later
        // releases list them too: rock and roll /ɹɑk ənd ɹoʊl/, not /ænd/.
        static const QHash<QString, QString> weak = {
            {"a", "ə"}, {"an", "ən"}, {"the", "ðə"}, {"of", "əv"}, {"and", "ənd"}, {"to", "tə"},
            {"for", "fɚ"}, {"from", "fɹəm"}, {"at", "ət"}, {"as", "əz"}, {"or", "ɚ"}, {"than", "ðən"}};
        for (const QString &word : words) {
            TranscriptionSource from = TranscriptionSource::CmuDict;
            QString ipa = words.size() > 1 ? weak.value(word.toLower()) : QString();
            if (ipa.isEmpty())
                ipa = ofWord(word, 1, &from);
            if (ipa.isEmpty())
                return QString();
            parts.append(ipa);
            worst = std::max(worst, from);
        }
        *source = worst;
        return parts.join(QLatin1Char(' '));
    }

    // FreeDict's variant nearest to the US reading, in its notation. A British one
    // only for a name (`britishToo`) or a word without an r: elsewhere the r it
    // drops is better told by the other sources.
    QString fromFreeDict(const QString &word, bool britishToo = false)
    {
        britishToo = britishToo || !word.contains(QLatin1Char('r'), Qt::CaseInsensitive);
        QStringList variants = m_collection.pronunciationVariants(word);
        QStringList american;
        for (const QString &v : variants) {
            if (!Pronunciation::isBritish(v) && !Pronunciation::isFragment(QString(v).remove(QLatin1Char('[')).remove(QLatin1Char(']'))))
                american.append(v);
        }
        if (!britishToo)
            variants = american;
        else if (!american.isEmpty())
            variants = american;
        const QString chosen = variants.isEmpty() ? QString() : Pronunciation::chooseVariant(variants, espeak(word));
        return chosen.isEmpty() ? chosen : Pronunciation::dictionaryStyle(Pronunciation::generalAmerican(chosen, word));
    }

    // The lexicon's reading of a word that has the sounds of one of `variants`.
    QString lexiconReading(const QString &word, const QStringList &variants)
    {
        const auto it = m_lexicon.find(cmuKey(word));
        if (it == m_lexicon.end())
            return QString();
        for (const Pronunciation::Phones &p : it->second) {
            const QString ipa = fromCmu(word, p);
            for (const QString &v : variants) {
                if (!Pronunciation::isFragment(v) && Pronunciation::sameSounds(ipa, v))
                    return ipa;
            }
        }
        return QString();
    }

    // An abbreviation read letter by letter (CIA /ˌsiˌaɪˈeɪ/), or empty where it is
    // read as a word: FreeDict reads it so (AIDS), or eSpeak NG does and the lexicon
    // has it, not as the reading of a lower-case word of its own (NATO; but US, ADD).
    QString abbreviation(const QString &word)
    {
        const QStringList letters = Pronunciation::letterByLetter(word);
        if (letters.isEmpty())
            return QString();
        const QString spelled = Pronunciation::ipaFromArpabet(letters);
        bool freeDictWord = false;
        // A British variant drops the r of the letter R: it tells nothing here.
        for (const QString &v : m_collection.pronunciationVariants(word)) {
            if (Pronunciation::isFragment(v) || Pronunciation::isBritish(v))
                continue;
            if (Pronunciation::sameSounds(v, spelled))
                return spelled;
            freeDictWord = true;
        }
        if (freeDictWord)
            return QString();
        const QString key = cmuKey(word);
        int letterCount = 0;
        for (const QChar c : word)
            letterCount += c.isLetter() ? 1 : 0;
        const bool espeakSpells = Pronunciation::sameSounds(espeak(word), spelled);
        if (!espeakSpells && letterCount > 2 && m_lexicon.count(key) && !m_collection.hasHeadWord(key))
            return QString();
        return spelled;
    }

    // The lexicon marks every stressed syllable alike; eSpeak NG's reading tells
    // which of them carries the primary stress, and the first does when it cannot.
    int primaryOf(const QString &word, const Pronunciation::Phones &phones)
    {
        const int first = Pronunciation::firstStressedVowel(phones);
        if (first < 0 || Pronunciation::firstStressedVowel(phones, first + 1) < 0)
            return first;
        const int guess = Pronunciation::primaryStressSyllable(espeak(word));
        return guess >= 0 && Pronunciation::firstStressedVowel(phones, guess) == guess ? guess : first;
    }

    // A few entries stress no syllable (legible, err): eSpeak NG tells which, or the first.
    Pronunciation::Phones stressedSomewhere(const QString &word, const Pronunciation::Phones &phones)
    {
        const int guess = std::max(0, Pronunciation::primaryStressSyllable(espeak(word)));
        Pronunciation::Phones stressed = phones;
        int vowel = 0;
        for (QString &phone : stressed) {
            if (!phone.isEmpty() && phone.back().isDigit() && vowel++ == guess)
                phone.back() = QLatin1Char('1');
        }
        if (Pronunciation::firstStressedVowel(stressed) < 0) {
            for (QString &phone : stressed) {
                if (!phone.isEmpty() && phone.back().isDigit()) {
                    phone.back() = QLatin1Char('1');
                    break;
                }
            }
        }
        return stressed;
    }

    QString fromCmu(const QString &word, const Pronunciation::Phones &cmu)
    {
        const Pronunciation::Phones phones = Pronunciation::firstStressedVowel(cmu) < 0 ? stressedSomewhere(word, cmu) : cmu;
        return Pronunciation::ipaFromArpabet(Pronunciation::withPrimary(phones, primaryOf(word, phones)));
    }

    // The primary stress stays where the part it came with has it: on the base
    // of a suffix, on the first of two words, on the word after a prefix.
    QString fromParts(const QString &word)
    {
        const Pronunciation::Composed c = m_composer.compose(word);
        if (c.rule.isEmpty())
            return QString();
        const auto it = m_lexicon.find(c.anchor);
        int primary = -1;
        if (it != m_lexicon.end() && !it->second.isEmpty()) {
            const int own = primaryOf(c.anchor, it->second.first());
            primary = own < 0 ? -1 : own + c.anchorVowel;
        }
        if (primary < 0 || Pronunciation::firstStressedVowel(c.phones, primary) != primary)
            primary = Pronunciation::firstStressedVowel(c.phones, c.anchorVowel);
        if (primary < 0)
            primary = Pronunciation::firstStressedVowel(c.phones);
        Pronunciation::Phones phones = primary < 0 ? stressedSomewhere(word, c.phones)
                                                   : Pronunciation::withPrimary(c.phones, primary);
        if (c.boundary > 0 && c.boundary < phones.size())
            phones.insert(c.boundary, QStringLiteral("."));
        return Pronunciation::ipaFromArpabet(phones);
    }

    QString espeak(const QString &word)
    {
        const auto it = m_spoken.find(word);
        if (it != m_spoken.end())
            return it->second;
        return m_spoken.emplace(word, spoken(word)).first->second;
    }

    const Pronunciation::Lexicon &m_lexicon;
    const Pronunciation::Composer &m_composer;
    const Collection &m_collection;
    std::map<QString, QString> m_spoken;
};

} // namespace

namespace {

// A homograph's Bulgarian / English senses go to entries of their own stress,
// each head word written with it: и́мам "imam", има́м "have". A sense that no
// English word of the list names stays with the first stress listed, the
// commoner word.
void splitHomograph(Collection &collection, const QString &word, const QList<QPair<QString, QStringList>> &stresses)
{
    const Article whole = collection.takeArticle(2, word);
    for (const PosGroup &group : whole.groups) {
        for (const Sense &sense : group.senses) {
            QString spelling = stresses.first().first;
            for (const auto &[stressed, english] : stresses) {
                if (english.contains(sense.text, Qt::CaseInsensitive))
                    spelling = stressed;
            }
            collection.article(2, spelling).addSense(group.marker, sense);
        }
    }
}

} // namespace

bool addTranscriptions(const QString &cmuDict, const QString &espeakData, Collection &collection, QString *error)
{
    SourceStats stats;
    stats.name = QStringLiteral("CMUdict");
    Pronunciation::Lexicon lexicon;
    if (!readCmuDict(cmuDict, &lexicon, &stats, error))
        return false;

    const QByteArray data = QFile::encodeName(espeakData);
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, espeakData.isEmpty() ? nullptr : data.constData(), 0) < 0) {
        *error = QStringLiteral("eSpeak NG cannot start: install the Debian package espeak-ng-data "
                                "(it gives the English Dictionary its transcriptions)");
        return false;
    }
    if (espeak_SetVoiceByName("en-us") != EE_OK) {
        *error = QStringLiteral("eSpeak NG has no English voice: install the Debian package espeak-ng-data");
        espeak_Terminate();
        return false;
    }

    std::set<QString> words;
    for (const int d : {1, 5}) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty())
                words.insert(word);
        }
    }
    for (const auto &[form, bases] : collection.forms()) {
        for (const QString &base : bases) {
            if (collection.articles(5).count(base) || collection.articles(1).count(base)) {
                words.insert(form);
                break;
            }
        }
    }
    // The spellings that count as words when a transcription is composed of parts.
    std::set<QString> vocabulary;
    for (const QString &word : words) {
        if (!word.contains(QLatin1Char(' ')))
            vocabulary.insert(cmuKey(word));
    }
    const Pronunciation::Composer composer(lexicon, vocabulary);
    collection.counts.composition = composer.scores();
    Transcriber transcriber(lexicon, composer, collection);
    std::vector<std::pair<QString, TranscriptionSource>> american;
    american.reserve(words.size());
    for (const QString &word : words) {
        TranscriptionSource source = TranscriptionSource::None;
        const QString ipa = transcriber.transcribe(word, &source);
        american.emplace_back(ipa, source);
    }
    // FreeDict's British reading beside the American one.
    const bool british = espeak_SetVoiceByName("en") == EE_OK; // British English
    auto ipa = american.begin();
    for (const QString &word : words) {
        const QStringList variants = collection.pronunciationVariants(word);
        const QString uk = british && !variants.isEmpty()
                               ? Pronunciation::britishReading(variants, spokenRaw(word),
                                                               int(Pronunciation::spokenWords(word).size()))
                               : QString();
        collection.counts.britishGiven += uk.isEmpty() ? 0 : 1;
        collection.counts.britishShown += uk.isEmpty() || ipa->first.isEmpty() ? 0 : 1;
        collection.setTranscription(word, Pronunciation::withBritish(ipa->first, uk), ipa->second);
        ++ipa;
    }
    // For the report: abbreviations that eSpeak NG spells and no source reads as a word.
    espeak_SetVoiceByName("en-us");
    ipa = american.begin();
    for (const QString &word : words) {
        const QStringList letters = allCapitals(word) ? Pronunciation::letterByLetter(word) : QStringList();
        const QString spelled = letters.isEmpty() ? QString() : Pronunciation::ipaFromArpabet(letters);
        const QStringList variants = collection.pronunciationVariants(word);
        const bool readAsWord = std::any_of(variants.begin(), variants.end(), [&](const QString &v) {
            return !Pronunciation::isFragment(v) && !Pronunciation::isBritish(v) && !Pronunciation::sameSounds(v, spelled);
        });
        if (!spelled.isEmpty() && !readAsWord && Pronunciation::sameSounds(spokenRaw(word), spelled)) {
            ++collection.counts.capitals;
            collection.counts.capitalsAsWords += Pronunciation::sameSounds(ipa->first, spelled) ? 0 : 1;
        }
        ++ipa;
    }
    espeak_Terminate();

    // Bulgarian head words: the spelling with FreeDict's stress mark.
    // One stress each; where FreeDict contradicts itself, the project's reviewed
    // one, or for a homograph each stress with the English word of its sense.
    const auto reviewed = SourceFiles::reviewedStress();
    for (const auto &[word, spellings] : collection.stressedSpellings()) {
        const auto it = reviewed.find(word);
        QStringList shown;
        if (it != reviewed.end()) {
            for (const auto &[spelling, senses] : it->second)
                shown.append(senses.isEmpty() ? spelling : QStringLiteral("%1 (%2)").arg(spelling, senses.first()));
            if (it->second.size() > 1)
                splitHomograph(collection, word, it->second);
        } else {
            shown.append(spellings.first());
        }
        collection.setTranscription(word, shown.join(QStringLiteral(", ")), TranscriptionSource::SourceStress);
    }
    collection.stats.push_back(stats);
    return true;
}

namespace {

struct Coverage {
    long long words = 0;
    long long transcribed = 0;
    long long bySource[6] = {};
    long long broken = 0;

    long long fromSources() const
    {
        return bySource[int(TranscriptionSource::CmuDict)] + bySource[int(TranscriptionSource::FreeDict)]
               + bySource[int(TranscriptionSource::CmuParts)];
    }
};

Coverage coverage(const Collection &collection, std::initializer_list<int> dictionaries)
{
    Coverage c;
    std::set<QString> seen;
    for (const int d : dictionaries) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (article.groups.isEmpty() || !seen.insert(word).second)
                continue;
            ++c.words;
            const QString ipa = collection.transcription(word);
            if (ipa.isEmpty())
                continue;
            ++c.transcribed;
            ++c.bySource[int(collection.transcriptionSource(word))];
            const qsizetype spoken = Pronunciation::spokenWords(word).size();
            if (Pronunciation::isFragment(ipa) || Pronunciation::wordCount(ipa) < spoken)
                ++c.broken;
        }
    }
    return c;
}

QString percent(long long part, long long whole)
{
    return QString::number(whole ? 100.0 * double(part) / double(whole) : 0.0, 'f', 1) + QLatin1Char('%');
}

// How the rules in use reproduce CMUdict's own words, each held out from its
// own derivation; written rules one by one, learned elements together.
ReportLine compositionLine(const QList<Pronunciation::RuleScore> &scores)
{
    Pronunciation::RuleScore total;
    Pronunciation::RuleScore last;
    Pronunciation::RuleScore first;
    int lastCount = 0;
    int firstCount = 0;
    QStringList written;
    QStringList left;
    for (const Pronunciation::RuleScore &s : scores) {
        if (!s.used) {
            if (s.rule.startsWith(QLatin1Char('-')) || s.rule == QLatin1String("word+word"))
                left.append(QStringLiteral("%1 %2/%3").arg(s.rule, percent(s.exact, s.tried), percent(s.near, s.tried)));
            continue;
        }
        total.tried += s.tried;
        total.exact += s.exact;
        total.near += s.near;
        Pronunciation::RuleScore *group = nullptr;
        if (s.rule.startsWith(QLatin1Char('+'))) {
            group = &last;
            ++lastCount;
        } else if (s.rule.endsWith(QLatin1Char('+'))) {
            group = &first;
            ++firstCount;
        } else {
            written.append(QStringLiteral("%1 %2 of %3 (near %4)").arg(s.rule).arg(s.exact).arg(s.tried).arg(s.near));
        }
        if (group) {
            group->tried += s.tried;
            group->exact += s.exact;
            group->near += s.near;
        }
    }
    return ReportLine{
        QStringLiteral("... composed of parts: CMUdict's own words rebuilt so"),
        QStringLiteral("%1 exact of %2 (%3; %4 but for an unstressed schwa or short i); suffixes and spellings: %5; "
                       "%6 last elements (+wort) %7 of %8; %9 first elements (under+) %10 of %11; not used (exact/near): %12")
            .arg(total.exact)
            .arg(total.tried)
            .arg(percent(total.exact, total.tried), percent(total.near, total.tried), written.join(QStringLiteral(", ")))
            .arg(lastCount)
            .arg(last.exact)
            .arg(last.tried)
            .arg(firstCount)
            .arg(first.exact)
            .arg(first.tried)
            .arg(left.isEmpty() ? QStringLiteral("none") : left.join(QStringLiteral(", "))),
        QString()};
}

} // namespace

ReportBlock transcriptionReport(const Collection &collection, const DatabaseReport &)
{
    const Coverage all = coverage(collection, {1, 5});
    const Coverage freeDict = coverage(collection, {1});
    const Coverage wordNet = coverage(collection, {5});
    long long stressed = 0;
    long long shown = 0;
    long long competing = 0;
    long long homographs = 0;
    long long onConsonant = 0;
    const auto reviewed = SourceFiles::reviewedStress();
    for (const auto &[word, spellings] : collection.stressedSpellings()) {
        const auto it = reviewed.find(word);
        const bool homograph = it != reviewed.end() && it->second.size() > 1;
        // A split homograph: its entries' head words carry the stress.
        if (homograph && std::any_of(it->second.begin(), it->second.end(), [&](const QPair<QString, QStringList> &s) {
                return collection.articles(2).count(s.first) > 0;
            })) {
            ++stressed;
            ++shown;
            ++homographs;
            continue;
        }
        if (!collection.articles(2).count(word))
            continue;
        ++stressed;
        const QString t = collection.transcription(word);
        shown += t.contains(QChar(0x0301)) || t.contains(QChar(0x0300)) ? 1 : 0;
        competing += !homograph && t.contains(QLatin1Char(',')) ? 1 : 0;
        static const QRegularExpression consonantMark(QStringLiteral("[^аеиоуъюяѐѝАЕИОУЪЮЯ][\\x{0301}\\x{0300}]"));
        onConsonant += t.contains(consonantMark) ? 1 : 0;
    }
    const auto count = [](long long part, long long whole) {
        return QStringLiteral("%1 of %2 (%3)").arg(part).arg(whole).arg(percent(part, whole));
    };
    // The notation of every US transcription of an English head word or form.
    long long faults[6] = {};
    long long britishAmericanVowel = 0;
    long long finalO = 0;
    long long checked = 0;
    std::set<QString> english;
    for (const int d : {1, 5}) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty())
                english.insert(word);
        }
    }
    for (const auto &[form, bases] : collection.forms())
        english.insert(form);
    for (const QString &word : english) {
        const QString t = collection.transcription(word);
        if (t.isEmpty() || collection.transcriptionSource(word) == TranscriptionSource::SourceStress)
            continue;
        ++checked;
        const Pronunciation::NotationFaults f = Pronunciation::notationFaults(Pronunciation::americanPart(t));
        const bool flags[6] = {f.length, f.britishVowel, f.doubledR, f.twoPrimaries, f.noPrimary, f.parentheses};
        for (int i = 0; i < 6; ++i)
            faults[i] += flags[i] ? 1 : 0;
        britishAmericanVowel += Pronunciation::britishPart(t).contains(QStringLiteral("oʊ")) ? 1 : 0;
        finalO += Pronunciation::stressedFinalO(Pronunciation::americanPart(t)) ? 1 : 0;
    }
    return ReportBlock{
        QStringLiteral("Transcriptions"),
        {
            {QStringLiteral("English head words with a transcription"), count(all.transcribed, all.words),
             QStringLiteral("95%")},
            {QStringLiteral("... from CMUdict or FreeDict rather than eSpeak NG"),
             QStringLiteral("%1: whole entries %2 (CMUdict %3, FreeDict %4), composed of CMUdict parts %5; eSpeak NG %6")
                 .arg(count(all.fromSources(), all.transcribed))
                 .arg(all.bySource[int(TranscriptionSource::CmuDict)] + all.bySource[int(TranscriptionSource::FreeDict)])
                 .arg(all.bySource[int(TranscriptionSource::CmuDict)])
                 .arg(all.bySource[int(TranscriptionSource::FreeDict)])
                 .arg(all.bySource[int(TranscriptionSource::CmuParts)])
                 .arg(all.bySource[int(TranscriptionSource::Espeak)]),
             QStringLiteral("70%")},
            {QStringLiteral("... by dictionary"),
             QStringLiteral("English / Bulgarian %1, English Dictionary %2")
                 .arg(percent(freeDict.fromSources(), freeDict.transcribed),
                      percent(wordNet.fromSources(), wordNet.transcribed)),
             QString()},
            {QStringLiteral("fragments or of the first word only"), QString::number(all.broken), QStringLiteral("0")},
            compositionLine(collection.counts.composition),
            {QStringLiteral("all-capital head words read as the lower-case word"),
             QStringLiteral("%1 of the %2 that eSpeak NG spells and no source reads as a word")
                 .arg(collection.counts.capitalsAsWords)
                 .arg(collection.counts.capitals),
             QStringLiteral("0")},
            {QStringLiteral("US transcriptions with ː, British vowels, ɹɹ, two primary stresses, none on a word "
                            "of several syllables, parentheses"),
             QStringLiteral("%1 / %2 / %3 / %4 / %5 / %6 of %7")
                 .arg(faults[0])
                 .arg(faults[1])
                 .arg(faults[2])
                 .arg(faults[3])
                 .arg(faults[4])
                 .arg(faults[5])
                 .arg(checked),
             QStringLiteral("0 each")},
            {QStringLiteral("... a stress on a final -o after the primary (tomato)"), QString::number(finalO),
             QStringLiteral("0")},
            {QStringLiteral("British transcriptions shown where FreeDict gives one"),
             count(collection.counts.britishShown, collection.counts.britishGiven), QStringLiteral("all")},
            {QStringLiteral("... with the American oʊ"), QString::number(britishAmericanVowel), QStringLiteral("0")},
            {QStringLiteral("Bulgarian head words with stress shown, where FreeDict marks it"), count(shown, stressed),
             QStringLiteral("100%")},
            {QStringLiteral("... with two stresses, homographs apart; a mark on a consonant"),
             QStringLiteral("%1; %2 (%3 homographs split into entries of their own stress)").arg(competing).arg(onConsonant).arg(homographs),
             QStringLiteral("0; 0")},
        }};
}

