/*
 * Brings pronunciations from ARPAbet phones, eSpeak NG and dictionary head lines into one IPA
 * style, General American with an optional British reading beside it. Most stress work goes
 * through tokens(), which cuts the text into vowels, consonants, stress marks and boundaries; the
 * passes then move, change or drop marks and join the tokens again. Where several variants exist,
 * an edit distance over simplified sounds picks the one nearest to a reference. Order matters
 * throughout: syllable dots must stay until the stress marks are placed, and only then go. The
 * remaining functions turn head words, numbers and letters into words or phones to be pronounced.
 * The only shared state is constant tables, built on first use.
 */
#include "pronunciation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace Pronunciation {

namespace {

// Looks at one character, so the two halves of a diphthong each count as a vowel here; tokens() is
// what joins them.
bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("aeiouyæɑɒɔəɚɛɜɝɞɪʊʌʏøœɐᵻɨʉɵɘɤɯɶ");
    return vowels.contains(c);
}

// U+02C8 is the primary mark ˈ and U+02CC the secondary mark ˌ.
bool isStress(QChar c)
{
    return c == QChar(0x02C8) || c == QChar(0x02CC);
}

// Characters that a syllable never spans: word and syllable breaks, optional parts.
bool isBoundary(QChar c)
{
    return c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QChar(0x203F)
           || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',');
}

// Length marks, tie bars, diacritics and superscript letters belong to the sound before them.
bool isModifier(QChar c)
{
    // Unicode files the two stress marks under Letter_Modifier, like the length mark ː. Without
    // the exception tokens() would glue a stress mark to the sound before it, and no pass would
    // find it.
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || (category == QChar::Letter_Modifier && !isStress(c));
}

bool isDiphthong(const QString &first, QChar second)
{
    static const QSet<QString> diphthongs = [] {
        QSet<QString> set;
        for (const char *d : {"aɪ", "aʊ", "eɪ", "oʊ", "ɔɪ", "əʊ", "ɪə", "ɛə", "ʊə", "eə", "ɑɪ", "ʌɪ", "ɒɪ", "ɐɪ", "ɔə", "ɑʊ", "æʊ", "ɛɪ", "əɪ", "oɪ", "ɜʊ"})
            set.insert(QString::fromUtf8(d));
        return set;
    }();
    // Compares without modifiers, so a marked first vowel still pairs up. A base of two characters
    // is already a full diphthong and takes no third vowel: aɪə becomes aɪ and ə, two syllables.
    QString base;
    for (const QChar c : first) {
        if (!isModifier(c))
            base += c;
    }
    return base.size() == 1 && diphthongs.contains(base + second);
}

enum class Kind { Vowel, Consonant, Stress, Boundary };

// The text is never empty and can hold more than one character: a sound with its modifiers, two
// sounds under a tie bar, or a whole diphthong. Joining the texts of all tokens gives the input
// back, which the passes rely on when they rebuild a word.
struct Token {
    Kind kind;
    QString text;
};

std::vector<Token> tokens(const QString &ipa)
{
    std::vector<Token> out;
    // Set by a tie bar, so that the next character joins the same token whatever its kind. Thus
    // t͡ʃ is one consonant token, while tʃ without the bar is two.
    bool tie = false;
    for (const QChar c : ipa) {
        // A modifier at the very start has no sound to join, so it falls through and becomes a
        // consonant token of its own.
        if (!out.empty() && (tie || isModifier(c))) {
            out.back().text += c;
            tie = c == QChar(0x0361) || c == QChar(0x035C);
            continue;
        }
        tie = false;
        Kind kind = Kind::Consonant;
        if (isStress(c))
            kind = Kind::Stress;
        else if (isBoundary(c))
            kind = Kind::Boundary;
        else if (isVowel(c))
            kind = Kind::Vowel;
        // A diphthong is one nucleus; other vowels side by side are two syllables.
        if (kind == Kind::Vowel && !out.empty() && out.back().kind == Kind::Vowel && isDiphthong(out.back().text, c))
            out.back().text += c;
        else
            out.push_back(Token{kind, QString(c)});
    }
    return out;
}

// The consonants as plain letters, for comparing with the onset table.
QString plainConsonants(const std::vector<Token> &run, size_t from, size_t to)
{
    // Covers the tokens from `from` up to but not including `to`. The table is written with ɹ, l
    // and ɡ (U+0261), so the other letters for these sounds are mapped to them: gr becomes ɡɹ,
    // which the table has, and t͡ʃ loses its bar and becomes tʃ.
    QString out;
    for (size_t i = from; i < to; ++i) {
        for (const QChar c : run[i].text) {
            if (isModifier(c))
                continue;
            if (c == QLatin1Char('r') || c == QChar(0x027E))
                out += QChar(0x0279);
            else if (c == QChar(0x026B))
                out += QLatin1Char('l');
            else if (c == QLatin1Char('g'))
                out += QChar(0x0261);
            else
                out += c;
        }
    }
    return out;
}

// Consonant clusters that can begin an English syllable.
bool legalOnset(const QString &cluster)
{
    // The caller grows a cluster from the right, one consonant at a time, and stops at the first
    // miss. A new cluster therefore needs its endings in the table as well: stɹ is reached only
    // through ɹ and tɹ. ŋ is absent, so it stays with the vowel before it.
    static const QSet<QString> onsets = [] {
        QSet<QString> set;
        for (const char *single : {"p", "b", "t", "d", "k", "ɡ", "f", "v", "θ", "ð", "s", "z", "ʃ", "ʒ", "h", "m",
                                   "n", "l", "ɹ", "j", "w", "ʍ", "tʃ", "dʒ", "x", "ʔ"})
            set.insert(QString::fromUtf8(single));
        for (const char *cluster :
             {"pl", "bl", "kl", "ɡl", "fl", "sl", "pɹ", "bɹ", "tɹ", "dɹ", "kɹ", "ɡɹ", "fɹ", "θɹ", "ʃɹ", "tw",
              "dw", "kw", "ɡw", "sw", "θw", "sp", "st", "sk", "sm", "sn", "sf", "pj", "bj", "tj", "dj", "kj",
              "ɡj", "mj", "nj", "fj", "vj", "hj", "lj", "sj", "θj", "zj", "spl", "spɹ", "stɹ", "skɹ", "skw",
              "skl", "spj", "stj", "skj", "smj"})
            set.insert(QString::fromUtf8(cluster));
        return set;
    }();
    return onsets.contains(cluster);
}

// The -o and -ow of tomato and willow are unstressed in General American; the
// festival lexicon marks many of them as stressed, like every full vowel, which
// reads as a secondary stress after the primary (/təˈmeɪˌtoʊ/). Learners'
// dictionaries mark none there, compounds (elbow) included.
QString unstressedFinalO(const QString &ipa)
{
    // split() keeps empty parts here, so joining restores the same spaces. stressedFinalO depends
    // on that, since it takes a difference in the text as a sign that a mark was removed.
    QStringList words = ipa.split(QLatin1Char(' '));
    for (QString &word : words) {
        std::vector<Token> t = tokens(word);
        size_t end = t.size();
        // Steps over closing dots, hyphens or brackets, so that the last sound of the word is the
        // one tested.
        while (end > 0 && t[end - 1].kind == Kind::Boundary)
            --end;
        if (end == 0 || t[end - 1].kind != Kind::Vowel || t[end - 1].text != QStringLiteral("oʊ"))
            continue;
        // Walks back from the vowel over its consonants to the place where a stress mark would
        // stand. In təˈmeɪˌtoʊ there are eight tokens: mark goes from 7 to 6 over the t, token 5
        // is the secondary mark, and the primary at 2 lets it be removed, which gives təˈmeɪtoʊ.
        size_t mark = end - 1;
        while (mark > 0 && t[mark - 1].kind == Kind::Consonant)
            --mark;
        if (mark == 0 || t[mark - 1].kind != Kind::Stress || t[mark - 1].text != QString(QChar(0x02CC)))
            continue;
        // Searches only the tokens before the secondary mark. Without an earlier primary the mark
        // stays, as it may be the only stress in the word.
        const bool afterPrimary = std::any_of(t.begin(), t.begin() + qsizetype(mark - 1), [](const Token &token) {
            return token.kind == Kind::Stress && token.text == QString(QChar(0x02C8));
        });
        if (!afterPrimary)
            continue;
        t.erase(t.begin() + qsizetype(mark - 1));
        word.clear();
        for (const Token &token : t)
            word += token.text;
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

// Runs the same rule that removes the mark and compares the result, so the check and the
// correction cannot drift apart.
bool stressedFinalO(const QString &ipa)
{
    return unstressedFinalO(ipa) != ipa;
}

// Moves a stress mark that stands directly before a vowel back over the consonants that begin that
// syllable. In ɛkstɹˈə the run is kstɹ; ɹ, tɹ and stɹ are legal onsets but kstɹ is not, so the
// result is ɛkˈstɹə. A mark that already stands before a consonant is left where it is.
QString stressAtSyllableStart(const QString &ipa)
{
    std::vector<Token> t = tokens(ipa);
    for (size_t s = 0; s < t.size(); ++s) {
        if (t[s].kind != Kind::Stress || s + 1 >= t.size() || t[s + 1].kind != Kind::Vowel)
            continue;
        // Finds the start of the unbroken consonant run before the mark. An empty run means there
        // is nothing to move over.
        size_t first = s;
        while (first > 0 && t[first - 1].kind == Kind::Consonant)
            --first;
        if (first == s)
            continue;
        size_t onset = first;
        // After a vowel, the syllable takes the longest run it may begin with;
        // at a word or syllable start every consonant is its own.
        if (first > 0 && t[first - 1].kind == Kind::Vowel) {
            onset = s;
            while (onset > first && legalOnset(plainConsonants(t, onset - 1, s)))
                --onset;
        }
        // Reached when not even the last consonant may begin a syllable: in sɪŋˈə the mark stays
        // after the ŋ.
        if (onset == s)
            continue;
        // Copied first, because erasing would invalidate a reference to it. The onset lies before
        // s, so its index still holds after the erase, and the loop goes on with the vowel without
        // meeting the moved mark again.
        const Token mark = t[s];
        t.erase(t.begin() + qsizetype(s));
        t.insert(t.begin() + qsizetype(onset), mark);
    }
    QString out;
    for (const Token &token : t)
        out += token.text;
    return out;
}

// Puts the marks at the syllable starts, then drops the primary mark from words with a single
// vowel token, where it tells nothing: ˈkæt becomes kæt. The count is made for each word, so a
// phrase of two such words loses both marks. Secondary marks are kept.
QString dictionaryStyle(const QString &ipa)
{
    QStringList words = stressAtSyllableStart(ipa).split(QLatin1Char(' '));
    for (QString &word : words) {
        int vowels = 0;
        for (const Token &token : tokens(word))
            vowels += token.kind == Kind::Vowel ? 1 : 0;
        if (vowels == 1)
            word.remove(QChar(0x02C8));
    }
    return words.join(QLatin1Char(' '));
}

// The respelling comes first, because dictionaryStyle changes only the marks and leaves the sounds
// as they are.
QString fromEspeak(const QString &ipa)
{
    return dictionaryStyle(generalAmerican(ipa));
}

// Gives the index, from 0, of the first vowel after a primary mark, so təˈmeɪtoʊ gives 1. Spaces
// do not restart the count. The result is -1 if there is no primary mark or no vowel follows it.
int primaryStressSyllable(const QString &ipa)
{
    int syllable = -1;
    bool primary = false;
    for (const Token &token : tokens(ipa)) {
        if (token.kind == Kind::Stress && token.text.at(0) == QChar(0x02C8))
            primary = true;
        if (token.kind == Kind::Vowel) {
            ++syllable;
            if (primary)
                return syllable;
        }
    }
    return -1;
}

// Translates phone by phone and gives up with an empty string at the first phone it cannot read,
// so a caller never gets half a word. K AE1 T first gives kˈæt, then the mark moves to ˈkæt, and
// as there is only one vowel the result is kæt.
QString ipaFromArpabet(const QStringList &phones)
{
    static const QHash<QString, QString> ipa = [] {
        QHash<QString, QString> map;
        const char *const table[][2] = {
            {"AA", "ɑ"}, {"AE", "æ"}, {"AO", "ɔ"}, {"AW", "aʊ"}, {"AX", "ə"}, {"AY", "aɪ"}, {"EH", "ɛ"},
            {"EY", "eɪ"}, {"IH", "ɪ"}, {"IX", "ɪ"}, {"IY", "i"}, {"OW", "oʊ"}, {"OY", "ɔɪ"}, {"UH", "ʊ"},
            {"UW", "u"}, {"B", "b"}, {"CH", "tʃ"}, {"D", "d"}, {"DH", "ð"}, {"F", "f"}, {"G", "ɡ"}, {"HH", "h"},
            {"JH", "dʒ"}, {"K", "k"}, {"L", "l"}, {"M", "m"}, {"N", "n"}, {"NG", "ŋ"}, {"P", "p"}, {"R", "ɹ"},
            {"S", "s"}, {"SH", "ʃ"}, {"T", "t"}, {"TH", "θ"}, {"V", "v"}, {"W", "w"}, {"Y", "j"}, {"Z", "z"},
            {"ZH", "ʒ"}};
        for (const auto &row : table)
            map.insert(QLatin1String(row[0]), QString::fromUtf8(row[1]));
        return map;
    }();
    QString out;
    int vowels = 0;
    for (const QString &phone : phones) {
        if (phone == QLatin1String(".")) {
            out += QLatin1Char('.');
            continue;
        }
        QString name = phone.toUpper();
        // -1 stands for a phone without a digit, which the check below must tell from an explicit
        // 0, an unstressed vowel.
        int stress = -1;
        if (!name.isEmpty() && name.back().isDigit()) {
            stress = name.back().digitValue();
            name.chop(1);
        }
        QString sound;
        // The two vowels whose quality follows the stress.
        if (name == QLatin1String("AH"))
            sound = stress > 0 ? QStringLiteral("ʌ") : QStringLiteral("ə");
        else if (name == QLatin1String("ER"))
            sound = stress > 0 ? QStringLiteral("ɝ") : QStringLiteral("ɚ");
        else
            sound = ipa.value(name);
        static const QSet<QString> vowelNames = {"AA", "AE", "AH", "AO", "AW", "AX", "AY", "EH", "ER",
                                                 "EY", "IH", "IX", "IY", "OW", "OY", "UH", "UW"};
        // Both directions are refused below: a vowel without a digit, such as a bare AE, and a
        // consonant with one, such as K1.
        const bool vowel = vowelNames.contains(name);
        // A stress digit belongs on a vowel, and on every vowel.
        if (sound.isEmpty() || stress > 2 || vowel != (stress >= 0))
            return QString();
        // The mark is written right before the vowel, as the consonants of the syllable are
        // already out. stressAtSyllableStart has to run on the result for this reason.
        if (stress == 1)
            out += QChar(0x02C8);
        else if (stress == 2)
            out += QChar(0x02CC);
        out += sound;
        vowels += vowel ? 1 : 0;
    }
    // The dots must still be present here, since they stop a mark from crossing into the syllable
    // before. They are removed only once the marks stand.
    out = stressAtSyllableStart(out);
    out.remove(QLatin1Char('.'));
    if (vowels == 1)
        out.remove(QChar(0x02C8));
    return unstressedFinalO(out);
}

QStringList freeDictVariants(const QString &headLine)
{
    // //phonemic//, /[phonetic]/, and /plain/ as some entries write it.
    static const QRegularExpression variant(QStringLiteral("//([^/]+)//|/(\\[[^/\\]]+\\])/|/([^/]+)/"));
    // The doubled slashes are tried before the single ones. From cat //kæt//, /[kʰæt]/ the list
    // gets kæt and [kʰæt]; the square brackets are kept, as later functions recognise a phonetic
    // variant by them.
    QStringList out;
    const qsizetype start = headLine.indexOf(QLatin1Char('/'));
    if (start < 0)
        return out;
    auto it = variant.globalMatch(headLine, start);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only one of the three groups takes part in a match and the others read as empty, so the
        // first text found is the variant. A variant of nothing but spaces is dropped.
        for (int group = 1; group <= 3; ++group) {
            const QString text = m.captured(group).trimmed();
            if (!text.isEmpty()) {
                out.append(text);
                break;
            }
        }
    }
    return out;
}

bool isFragment(const QString &ipa)
{
    // Hyphens at either end or beside a space, and dots of omission, show that only part of the
    // word is transcribed. A hyphen between two sounds does not count, and an empty text is
    // treated as a fragment.
    const QString t = ipa.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('-')) || t.contains(QChar(0x2026))
           || t.contains(QStringLiteral("..")) || t.contains(QStringLiteral(" -")) || t.contains(QStringLiteral("- "));
}

namespace {

// The variant's sounds without the marks that do not tell accents apart; with
// `length`, the length marks stay, as they tell a British reading from another.
QString comparable(const QString &ipa, bool length = false)
{
    QString out;
    for (const QChar c : ipa) {
        // Must come before the modifier test, which would throw the length mark away with the
        // other modifiers.
        if (length && c == QChar(0x02D0)) {
            out += c;
            continue;
        }
        if (isStress(c) || isBoundary(c) || isModifier(c) || c == QLatin1Char('[') || c == QLatin1Char(']'))
            continue;
        // Brings different letters for one sound together. The r-coloured vowels are split in two,
        // so that ɚ in one source and əɹ in another differ by nothing.
        switch (c.unicode()) {
        case 'r':
        case 0x027E: // flap
            out += QChar(0x0279);
            break;
        case 0x025A: // ɚ
            out += QStringLiteral("əɹ");
            break;
        case 0x025D: // ɝ
            out += QStringLiteral("ɜɹ");
            break;
        case 0x026B: // ɫ
            out += QLatin1Char('l');
            break;
        case 'g':
            out += QChar(0x0261);
            break;
        case 0x0250: // ɐ
            out += QChar(0x0259);
            break;
        case 0x1D7B: // ᵻ
            out += QChar(0x026A);
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Edit distance with a cost of 1 for each insertion, deletion or replacement, so kæt and kɑt are 1
// apart. It accepts a string, compared by characters, or a list, compared by units. One row is
// enough: after round i, row[j] is the distance between the first i sounds of a and the first j of
// b.
template <typename Sounds>
int distance(const Sounds &a, const Sounds &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

// The sounds one by one, a length mark with its vowel: ɔː is one sound, other
// than ɔ; optional sounds left out, as the British reading is shown without them.
QStringList lengthUnits(const QString &ipa)
{
    static const QRegularExpression optional(QStringLiteral("\\([^)]*\\)"));
    QStringList out;
    // Counted in units, ɔː against ɑ costs one replacement; by characters it would cost two. A
    // length mark with no sound before it is dropped.
    for (const QChar c : comparable(QString(ipa).remove(optional), true)) {
        if (c != QChar(0x02D0))
            out.append(QString(c));
        else if (!out.isEmpty())
            out.back() += c;
    }
    return out;
}

} // namespace

QString chooseVariant(const QStringList &variants, const QString &usReference)
{
    // Two passes are needed: the first learns whether any whole variant is phonemic, the second
    // then leaves out the bracketed ones. Bracketed variants are used only if there is nothing
    // else, with their brackets cut off. If only fragments exist the result is empty.
    QStringList usable;
    bool phonemic = false;
    for (const QString &v : variants) {
        if (!isFragment(v))
            phonemic = phonemic || !v.startsWith(QLatin1Char('['));
    }
    for (const QString &v : variants) {
        if (isFragment(v) || (phonemic && v.startsWith(QLatin1Char('['))))
            continue;
        usable.append(v.startsWith(QLatin1Char('[')) ? v.mid(1, v.size() - 2) : v);
    }
    if (usable.isEmpty())
        return QString();
    // With an empty reference the distance is just the length, so the variant with the fewest
    // sounds wins.
    const QString reference = comparable(usReference);
    QString best = usable.first();
    int bestDistance = distance(comparable(best), reference);
    for (qsizetype i = 1; i < usable.size(); ++i) {
        const int d = distance(comparable(usable.at(i)), reference);
        // Strictly less, so that of two variants equally near the one listed first is kept.
        if (d < bestDistance) {
            best = usable.at(i);
            bestDistance = d;
        }
    }
    return dictionaryStyle(best);
}

QStringList spokenWords(const QString &headWord)
{
    // Regnal and ordinal numerals: Louis VIII, World War II. Only I, V and X, so
    // that the letters in "vitamin C" or "Washington DC" are still read.
    static const QRegularExpression roman(QStringLiteral("^(XXX|XX|X)?(IX|IV|V?I{0,3})$"));
    static const QRegularExpression breaks(QStringLiteral("[\\s/]+"));
    QStringList words;
    for (QString word : headWord.split(breaks, Qt::SkipEmptyParts)) {
        // Leading signs are cut off completely, but a closing full stop stays, as it may mark an
        // abbreviation: (Dr.) becomes Dr. with its stop.
        while (!word.isEmpty() && !word.front().isLetterOrNumber())
            word.remove(0, 1);
        while (!word.isEmpty() && !word.back().isLetterOrNumber() && word.back() != QLatin1Char('.'))
            word.chop(1);
        if (word.isEmpty())
            continue;
        // A numeral is skipped only after a first word, so Louis VIII gives Louis alone, while a
        // head word that is just V is kept.
        if (!words.isEmpty() && roman.match(word).hasMatch())
            continue;
        words.append(word);
    }
    return words;
}

int wordCount(const QString &ipa)
{
    return int(ipa.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

namespace {

// The next character that is no stress mark, or a space at the end.
QChar nextSound(const QString &ipa, qsizetype at)
{
    // Gives a space past the end, so callers can pass an index beyond the text and need no test of
    // their own; a space is neither a vowel nor an r.
    while (at < ipa.size() && isStress(ipa.at(at)))
        ++at;
    return at < ipa.size() ? ipa.at(at) : QChar(QLatin1Char(' '));
}

// One primary stress in a word of several syllables, none in a word of one.
QString oneStressPerWord(const QString &word)
{
    // Counts first and then takes one of three ways: too few vowels for any mark, too many
    // primaries, or none at all. A word with exactly one primary comes back unchanged.
    std::vector<Token> t = tokens(word);
    int vowels = 0;
    int primaries = 0;
    for (const Token &token : t) {
        vowels += token.kind == Kind::Vowel ? 1 : 0;
        primaries += token.kind == Kind::Stress && token.text.at(0) == QChar(0x02C8) ? 1 : 0;
    }
    if (vowels < 2) {
        QString out = word;
        out.remove(QChar(0x02C8));
        out.remove(QChar(0x02CC));
        return out;
    }
    if (primaries > 1) {
        // A compound with two: the first keeps it, as the lexicon marks compounds.
        bool seen = false;
        // Each primary after the first becomes secondary: ˈblækˈbɔɹd turns into ˈblækˌbɔɹd.
        for (Token &token : t) {
            if (token.kind == Kind::Stress && token.text.at(0) == QChar(0x02C8)) {
                if (seen)
                    token.text = QString(QChar(0x02CC));
                seen = true;
            }
        }
    } else if (primaries == 0) {
        // eSpeak NG's secondary marks come before its primary: the last one is the strongest.
        qsizetype last = -1;
        // With no primary in the word, the marks found here are secondary ones, and the last is
        // raised: ˌɪnfɚˌmeɪʃən becomes ˌɪnfɚˈmeɪʃən.
        for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
            if (t[size_t(i)].kind == Kind::Stress)
                last = i;
        }
        if (last >= 0) {
            t[size_t(last)].text = QString(QChar(0x02C8));
        } else {
            // No mark at all, so the first vowel gets the primary; generalAmerican later moves it
            // before the consonants. The break is essential: the insert shifts the vowel to the
            // next index, where the loop would meet it again and insert without end.
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i].kind == Kind::Vowel) {
                    t.insert(t.begin() + qsizetype(i), Token{Kind::Stress, QString(QChar(0x02C8))});
                    break;
                }
            }
        }
    }
    QString out;
    for (const Token &token : t)
        out += token.text;
    return out;
}

// The sounds alone, in one notation: what two sources agree on whatever they mark.
QString soundKey(const QString &ipa)
{
    // ʌ and ə, like ɝ and ɚ, differ only by stress in this notation, so both pairs are folded into
    // one. Two sources that disagree on the stress alone then get the same key.
    QString key = comparable(generalAmerican(ipa));
    key.replace(QChar(0x028C), QChar(0x0259)); // ʌ
    key.replace(QChar(0x025C), QChar(0x0259)); // ɜ of ɝ
    return key;
}

} // namespace

QString generalAmerican(const QString &ipa, const QString &spelling)
{
    QString s;
    for (const QChar c : ipa.simplified()) {
        // Optional sounds are said in General American; brackets, ties and diacritics go.
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QChar(0x203F) || c == QChar(0x02B0) || c == QChar(0x02B2) || c == QChar(0x0361)
            || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining)
            continue;
        s += c == QChar(0x02DE) ? QChar(0x0279) : c; // ˞ is an r colour
    }
    // The rows are applied one after the other to the whole text, so order is part of the table.
    // Longer patterns must stand before the shorter ones inside them: nɜːɹs becomes nɝs by the row
    // for ɜːɹ, whereas the row for ɜ first would leave the length mark and the r behind. The bare
    // length marks go last, as rows above still need them. The non-rhotic hɛə gets its r back as
    // hɛɹ.
    static const std::vector<std::pair<QString, QString>> vowels = [] {
        std::vector<std::pair<QString, QString>> v;
        const char *const table[][2] = {
            {"ɪə.ɹ", "ɪ.ɹ"}, {"ɛə.ɹ", "ɛ.ɹ"}, {"eə.ɹ", "ɛ.ɹ"}, {"ʊə.ɹ", "ʊ.ɹ"}, {"ɜːɹ", "ɝ"}, {"ɜːr", "ɝ"}, {"ɜː", "ɝ"}, {"ɜɹ", "ɝ"}, {"ɜr", "ɝ"}, {"ɜ", "ɝ"}, {"əʊ", "oʊ"},
            {"oː", "ɔ"}, {"ɔː", "ɔ"}, {"ɑː", "ɑ"}, {"iː", "i"}, {"uː", "u"}, {"ɪəɹ", "ɪɹ"}, {"iəɹ", "ɪɹ"},
            {"ɛəɹ", "ɛɹ"}, {"eəɹ", "ɛɹ"}, {"ɛə", "ɛɹ"}, {"eə", "ɛɹ"}, {"ʊəɹ", "ʊɹ"},
            {"ɔəɹ", "ɔɹ"}, {"ɔə", "ɔɹ"}, {"ʌɪ", "aɪ"}, {"ɑɪ", "aɪ"}, {"ɒɪ", "ɔɪ"},
            {"ɑʊ", "aʊ"}, {"æʊ", "aʊ"}, {"ɛɪ", "eɪ"}, {"əɪ", "aɪ"}, {"oɪ", "ɔɪ"}, {"ɒ", "ɑ"}, {"ɐ", "ə"},
            {"ᵻ", "ɪ"}, {"ɨ", "ɪ"}, {"ʉ", "u"}, {"ɵ", "oʊ"}, {"ɘ", "ə"}, {"ɞ", "ʌ"}, {"r", "ɹ"},
            {"ɻ", "ɹ"}, {"ɫ", "l"}, {"ɬ", "l"}, {"g", "ɡ"}, {"ʍ", "w"}, {"ʔ", "t"}, {"ː", ""}, {"ˑ", ""}};
        for (const auto &row : table)
            v.emplace_back(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
        return v;
    }();
    for (const auto &[from, to] : vowels)
        s.replace(from, to);
    QString out;
    // Handles the letters whose reading depends on what stands beside them, which plain
    // replacement cannot express. The output so far is also looked at, to merge an r into the
    // vowel before it.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        // A lone e, a or o is respelled, but the first half of eɪ, aɪ, aʊ or oʊ must stay. A flap
        // becomes d only if the spelling has a d and no t: ladder gives d, butter gives t, and a
        // word with both letters gives t.
        if (c == QLatin1Char('e') && next != QChar(0x026A))
            out += QChar(0x025B); // ɛ
        else if (c == QLatin1Char('a') && next != QChar(0x026A) && next != QChar(0x028A))
            out += QChar(0x00E6); // æ
        else if (c == QLatin1Char('o') && next != QChar(0x028A) && next != QChar(0x026A))
            out += QStringLiteral("oʊ");
        else if (c == QChar(0x027E)) // a flap is the t or the d of the spelling
            out += spelling.contains(QLatin1Char('d')) && !spelling.contains(QLatin1Char('t')) ? QLatin1Char('d')
                                                                                            : QLatin1Char('t');
        else if (c == QChar(0x0279) && !QString(out).remove(QLatin1Char('.')).isEmpty()
                 && QStringLiteral("ɹɚɝ").contains(QString(out).remove(QLatin1Char('.')).back()))
            continue; // ɹɹ, ɚɹ, ɝɹ, also over a syllable dot: one r
        else if (c == QChar(0x0279) && !out.isEmpty() && out.back() == QChar(0x0259) && !isVowel(nextSound(s, i + 1))) {
            // lɛtəɹ becomes lɛtɚ, the end of the text counting as no vowel. Before a vowel the r
            // begins the next syllable, so əɹ stays two sounds, also when a stress mark stands
            // between the r and that vowel.
            out.back() = QChar(0x025A); // əɹ before a consonant is ɚ
        } else
            out += c;
    }
    QStringList words = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words)
        word = oneStressPerWord(word);
    // Has to follow oneStressPerWord, which may have put a mark right before a vowel, and has to
    // precede the removal of the dots, which bound the syllables. The final o is looked at last,
    // when it is settled which marks are primary and which secondary.
    QString styled = stressAtSyllableStart(words.join(QLatin1Char(' ')));
    styled.remove(QLatin1Char('.'));
    return unstressedFinalO(styled);
}

NotationFaults notationFaults(const QString &ipa)
{
    // Only reports; the text is not changed. The flags are independent of each other, so several
    // can be set for one transcription.
    NotationFaults f;
    f.length = ipa.contains(QChar(0x02D0)) || ipa.contains(QChar(0x02D1));
    f.doubledR = ipa.contains(QStringLiteral("ɹɹ"));
    f.parentheses = ipa.contains(QLatin1Char('(')) || ipa.contains(QLatin1Char(')'));
    for (qsizetype i = 0; i < ipa.size() && !f.britishVowel; ++i) {
        const QChar c = ipa.at(i);
        // Looks past stress marks, so a mark between two vowels does not hide what follows.
        const QChar next = nextSound(ipa, i + 1);
        // A non-rhotic ɛə; ɪə and ʊə may be two syllables, as the lexicon writes
        // camellia and Joshua, so they tell no accent.
        const bool centring = next == QChar(0x0259) && (i == 0 || !isVowel(ipa.at(i - 1)))
                              && (c == QChar(0x025B) || c == QLatin1Char('e')) && nextSound(ipa, i + 2) != QChar(0x0279);
        // The symbols listed are ones that generalAmerican rewrites, so its output should not hold
        // them. For the centring case, hɛə is flagged because no r follows, while hɛəɹ is not.
        f.britishVowel = c == QChar(0x0252) || c == QChar(0x0250) || c == QChar(0x1D7B) || c == QChar(0x025C)
                         || (c == QChar(0x0259) && next == QChar(0x028A)) || centring
                         || (c == QLatin1Char('e') && next != QChar(0x026A))
                         || (c == QLatin1Char('a') && next != QChar(0x026A) && next != QChar(0x028A));
    }
    // Judged word by word. A word with one vowel may lack a primary mark, in keeping with
    // dictionaryStyle, which removes it there.
    for (const QString &word : ipa.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int vowels = 0;
        int primaries = 0;
        for (const Token &token : tokens(word)) {
            vowels += token.kind == Kind::Vowel ? 1 : 0;
            primaries += token.kind == Kind::Stress && token.text.at(0) == QChar(0x02C8) ? 1 : 0;
        }
        f.twoPrimaries = f.twoPrimaries || primaries > 1;
        f.noPrimary = f.noPrimary || (vowels > 1 && primaries == 0);
    }
    return f;
}

bool isBritish(const QString &variant)
{
    // Bracketed variants are phonetic detail and fragments are incomplete, so neither is judged by
    // its symbols.
    if (variant.startsWith(QLatin1Char('[')) || isFragment(variant))
        return false;
    const NotationFaults f = notationFaults(variant);
    // A length mark is enough by itself. ᵻ and ɐ raise britishVowel on their own, so a text that
    // contains one of them needs a length mark to count as British.
    return f.length || (f.britishVowel && !variant.contains(QChar(0x1D7B)) && !variant.contains(QChar(0x0250)));
}

QString britishReading(const QStringList &variants, const QString &britishReference, int words)
{
    // Keeps only variants with as many words as asked for, so a transcription of one part of a
    // phrase cannot stand for the whole. Bracketed ones are passed over later if a phonemic one is
    // among them.
    QStringList whole;
    bool phonemic = false;
    for (const QString &v : variants) {
        if (!isFragment(v) && wordCount(v) == words) {
            whole.append(v);
            phonemic = phonemic || !v.startsWith(QLatin1Char('['));
        }
    }
    // FreeDict lists regional readings beside RP (book /buːk/ of the North); the one
    // nearest to eSpeak NG's RP, length marks counted, is the British reading, if it
    // is written as one at all. Of two as near, the one written as British.
    const QStringList reference = lengthUnits(britishReference);
    QString best;
    int bestDistance = 0;
    for (const QString &v : std::as_const(whole)) {
        if (phonemic && v.startsWith(QLatin1Char('[')))
            continue;
        const int d = distance(lengthUnits(v), reference);
        if (best.isEmpty() || d < bestDistance || (d == bestDistance && isBritish(v) && !isBritish(best))) {
            best = v;
            bestDistance = d;
        }
    }
    // The test is made on the nearest variant only. With bʊk and buːk against the reference bʊk
    // the distances are 0 and 1; bʊk wins, has nothing British in its notation, and the result is
    // empty, although buːk would have passed.
    return best.isEmpty() || !isBritish(best) ? QString() : britishStyle(best);
}

QString britishStyle(const QString &variant)
{
    static const QRegularExpression optional(QStringLiteral("\\([^)]*\\)"));
    // Optional sounds are dropped here, while generalAmerican keeps them: kɑː(ɹ) becomes kɑː. The
    // dots stay until dictionaryStyle has placed the marks.
    QString out = dictionaryStyle(QString(variant).remove(optional).simplified());
    out.remove(QLatin1Char('.'));
    // FreeDict writes some British readings with the American oʊ (tomato
    // /təˈmɑː.toʊ/); RP's vowel there is əʊ.
    out.replace(QStringLiteral("oʊ"), QStringLiteral("əʊ"));
    return out;
}

// Gives, for example, /təˈmeɪtoʊ/ US, /təˈmɑːtəʊ/ UK. americanPart and britishPart search for
// exactly these separators, so the three must change together. If either reading is missing, the
// American one is returned bare, without slashes.
QString withBritish(const QString &us, const QString &uk)
{
    if (uk.isEmpty() || us.isEmpty())
        return us;
    return QLatin1Char('/') + us + QStringLiteral("/ US, /") + uk + QStringLiteral("/ UK");
}

// Text that is not in the paired form is taken as American and returned whole. In /ab/ US, /cd/ UK
// the separator is at 3, so two characters from index 1 give ab.
QString americanPart(const QString &transcription)
{
    const qsizetype at = transcription.indexOf(QStringLiteral("/ US, /"));
    return at < 0 || !transcription.startsWith(QLatin1Char('/')) ? transcription : transcription.mid(1, at - 1);
}

QString britishPart(const QString &transcription)
{
    const qsizetype at = transcription.indexOf(QStringLiteral("/ US, /"));
    if (at < 0 || !transcription.startsWith(QLatin1Char('/')) || !transcription.endsWith(QStringLiteral("/ UK")))
        return QString();
    // The separator is 7 characters long and the ending 4. For /ab/ US, /cd/ UK, of 16 characters
    // with the separator at 3, this takes 16 - 3 - 7 - 4 = 2 characters from index 10, which is
    // cd.
    return transcription.mid(at + 7, transcription.size() - at - 7 - 4);
}

// Spells out capitals and digits as phones for ipaFromArpabet, which accepts them in lower case.
// DC gives d iy2 . s iy1 and from that ˌdiˈsi. Full stops are skipped; any other character, a
// small letter included, makes the result empty.
QStringList letterByLetter(const QString &word)
{
    static const char *const letters[] = {
        "ey1", "b iy1", "s iy1", "d iy1", "iy1", "eh1 f", "jh iy1", "ey1 ch", "ay1", "jh ey1", "k ey1", "eh1 l",
        "eh1 m", "eh1 n", "ow1", "p iy1", "k y uw1", "aa1 r", "eh1 s", "t iy1", "y uw1", "v iy1",
        "d ah1 b ax0 l y uw0", "eh1 k s", "w ay1", "z iy1"};
    static const char *const digits[] = {"z ih1 r ow0", "w ah1 n", "t uw1", "th r iy1", "f ao1 r",
                                         "f ay1 v", "s ih1 k s", "s eh1 v ax0 n", "ey1 t", "n ay1 n"};
    QStringList names;
    for (const QChar c : word) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            names.append(QLatin1String(letters[c.unicode() - 'A']));
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            names.append(QLatin1String(digits[c.unicode() - '0']));
        else if (c != QLatin1Char('.'))
            return {};
    }
    QStringList phones;
    for (qsizetype n = 0; n < names.size(); ++n) {
        // Each name is its own syllable: DRMS /ˌdiˌɑɹˌɛmˈɛs/, not /ˌɑˌɹɛˈmɛs/.
        if (n > 0)
            phones.append(QStringLiteral("."));
        // Only the phone ending in 1 is lowered, so the unstressed vowels in the name of W keep
        // their 0.
        for (QString phone : names.at(n).split(QLatin1Char(' '))) {
            // Every name keeps its stress, the last one the primary.
            if (phone.endsWith(QLatin1Char('1')) && n + 1 < names.size())
                phone.back() = QLatin1Char('2');
            phones.append(phone);
        }
    }
    return phones;
}

namespace {

// Expects 0 to 999; 0 gives an empty list, so callers must deal with zero themselves. 342 gives
// three hundred forty two, in the American way without "and".
QStringList belowThousand(int n)
{
    static const char *const ones[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                       "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                                       "seventeen", "eighteen", "nineteen"};
    static const char *const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    QStringList out;
    if (n >= 100) {
        out << QLatin1String(ones[n / 100]) << QStringLiteral("hundred");
        n %= 100;
    }
    if (n >= 20) {
        out << QLatin1String(tens[n / 10]);
        n %= 10;
    }
    if (n > 0)
        out << QLatin1String(ones[n]);
    return out;
}

} // namespace

QStringList numberWords(const QString &text)
{
    // Twelve digits make at most four groups of three, which is as far as the scale names below
    // go, and they fit a 64-bit integer.
    static const QRegularExpression number(QStringLiteral("^([0-9]{1,12})(st|nd|rd|th)?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return {};
    const qint64 n = m.captured(1).toLongLong();
    QStringList words;
    // Zero needs its own case because the loop over the groups would not run at all. Only 1100 to
    // 1999 are read as years, and not the full hundreds or numbers with an ordinal ending: 1900
    // becomes one thousand nine hundred.
    if (n == 0) {
        words << QStringLiteral("zero");
    } else if (n >= 1100 && n <= 1999 && n % 100 != 0 && m.captured(2).isEmpty()) {
        // A year: nineteen twenty, eleven oh five.
        words = belowThousand(int(n / 100));
        if (n % 100 < 10)
            words << QStringLiteral("oh");
        words += belowThousand(int(n % 100));
    } else {
        static const char *const scales[] = {"", "thousand", "million", "billion"};
        qint64 rest = n;
        QList<QStringList> groups;
        // Takes three digits at a time from the right and prepends each group. 1002003 yields
        // three, then two thousand, then one million. The scale moves on in the loop header, so a
        // group of 000 is skipped without shifting the names of the higher ones.
        for (int scale = 0; rest > 0; ++scale, rest /= 1000) {
            const int group = int(rest % 1000);
            if (group == 0)
                continue;
            QStringList g = belowThousand(group);
            if (scale > 0)
                g << QLatin1String(scales[scale]);
            groups.prepend(g);
        }
        for (const QStringList &g : groups)
            words += g;
    }
    // Only the last word takes the ordinal form: 21st gives twenty first, and 20th turns twenty
    // into twentieth. The list is never empty here, since zero has a word too. Which of the four
    // endings was written makes no difference.
    if (!m.captured(2).isEmpty()) {
        static const QHash<QString, QString> ordinals = {
            {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"}, {"eight", "eighth"},
            {"nine", "ninth"}, {"twelve", "twelfth"}};
        QString &last = words.last();
        if (ordinals.contains(last))
            last = ordinals.value(last);
        else if (last.endsWith(QLatin1Char('y')))
            last = last.chopped(1) + QStringLiteral("ieth");
        else
            last += QStringLiteral("th");
    }
    return words;
}

// The two lists are matched by position and must keep the same order. Numerals above X, or in
// small letters, give an empty string.
QString romanOrdinal(const QString &numeral)
{
    static const QStringList numerals = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    static const QStringList ordinals = {"first", "second", "third", "fourth", "fifth", "sixth", "seventh",
                                         "eighth", "ninth", "tenth"};
    const qsizetype at = numerals.indexOf(numeral);
    return at < 0 ? QString() : ordinals.at(at);
}

// An empty first transcription matches nothing, so two missing pronunciations do not count as
// agreement.
bool sameSounds(const QString &a, const QString &b)
{
    return !a.isEmpty() && soundKey(a) == soundKey(b);
}

} // namespace Pronunciation
