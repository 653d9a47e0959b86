/*
 * Turns transcriptions from eSpeak, ARPAbet phone lists and FreeDict head lines into one IPA
 * style, and picks the FreeDict variant nearest to a US reference. The stress work rests on
 * splitting a string into tokens, each a sound with its modifiers or a single mark, and moving a
 * stress mark from in front of a vowel to the start of its syllable. Each source is first mapped
 * to common symbols, then has its stress placed, and finally loses the primary mark where a word
 * has a single vowel. The functions keep no state between calls beyond constant tables.
 */
#include "pronunciation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace Pronunciation {

namespace {

// Tests one UTF-16 unit, which is enough because each symbol listed fits in one. The r-coloured ɚ
// and ɝ count as vowels, so they form a syllable by themselves.
bool isVowel(QChar c)
{
    static const QString vowels = QStringLiteral("aeiouyæɑɒɔəɚɛɜɝɞɪʊʌʏøœɐᵻɨʉɵɘɤɯɶ");
    return vowels.contains(c);
}

// U+02C8 is the primary mark and U+02CC the secondary one.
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
    // Unicode files the stress marks under Letter_Modifier together with ː and ʰ. They have to be
    // excluded here, or tokens() would glue them to the sound before and never see a stress.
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
    // The first vowel may already carry modifiers, so they are stripped before the lookup. The
    // size test stops a finished diphthong from growing: in "aɪə" the ə meets the base "aɪ", which
    // has two letters, and so starts a syllable of its own.
    QString base;
    for (const QChar c : first) {
        if (!isModifier(c))
            base += c;
    }
    return base.size() == 1 && diphthongs.contains(base + second);
}

enum class Kind { Vowel, Consonant, Stress, Boundary };

// Joining the texts of all tokens in order gives the input string back; stressAtSyllableStart
// relies on this when it rebuilds its result.
struct Token {
    Kind kind;
    QString text;
};

// Splits without losing a character. In a tied "t͡ʃ" the tie bar joins the t as a modifier and
// sets the flag, so the ʃ joins too and the result is one consonant; an untied "tʃ" gives two. A
// modifier at the very start has no sound to join and becomes a consonant token.
std::vector<Token> tokens(const QString &ipa)
{
    std::vector<Token> out;
    bool tie = false;
    for (const QChar c : ipa) {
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
    // Brings spelling variants to the letters the onset table uses: r and the flap become ɹ, dark
    // ɫ becomes l, and the keyboard g becomes the IPA ɡ (U+0261). Modifiers drop out, so a tied
    // "t͡ʃ" is looked up as "tʃ".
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
    // The caller lengthens a cluster leftwards one token at a time and stops at the first miss, so
    // a cluster is reached only if its shorter endings are listed too: "stɹ" needs "tɹ" and "ɹ". ŋ
    // is left out, which keeps it at the end of the syllable before.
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

} // namespace

// For example "kənstɹˈʌkt" becomes "kənˈstɹʌkt": ɹ, tɹ and stɹ are legal onsets, nstɹ is not, so
// the mark goes before the s.
QString stressAtSyllableStart(const QString &ipa)
{
    std::vector<Token> t = tokens(ipa);
    for (size_t s = 0; s < t.size(); ++s) {
        // Only a mark directly before a vowel is moved. One that already stands before a
        // consonant, as in "əˈbaʊt", is left where it is.
        if (t[s].kind != Kind::Stress || s + 1 >= t.size() || t[s + 1].kind != Kind::Vowel)
            continue;
        // Walks back over the consonants before the mark; a vowel, a boundary or another stress
        // mark ends the run.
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
        // No consonant can open the syllable, as with the ŋ in "sɪŋˈɪŋ", so the mark is already in
        // its place.
        if (onset == s)
            continue;
        const Token mark = t[s];
        // Since onset is smaller than s, erasing first does not shift the insert position. The
        // size stays the same and position s now holds a consonant, so the loop goes on correctly.
        t.erase(t.begin() + qsizetype(s));
        t.insert(t.begin() + qsizetype(onset), mark);
    }
    QString out;
    for (const Token &token : t)
        out += token.text;
    return out;
}

// Treats each space-separated word by itself: "ˈkæt" loses its mark, while "əˈbaʊt" has two nuclei
// and keeps it. Secondary marks stay even in words of one syllable.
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

QString fromEspeak(const QString &ipa)
{
    // The order counts: ɜː must become ɝ before the length marks are removed, or it would end up
    // as a plain ɜ. "wˈɜːd" turns into "wˈɝd", then "ˈwɝd", and finally "wɝd", as it has one
    // vowel.
    QString out = ipa.simplified();
    out.replace(QStringLiteral("ɜː"), QStringLiteral("ɝ"));
    out.replace(QChar(0x0250), QChar(0x0259)); // ɐ
    out.replace(QChar(0x1D7B), QChar(0x026A)); // ᵻ
    out.remove(QChar(0x02D0));                 // ː
    return dictionaryStyle(out);
}

// Counts syllables from 0 and returns the first nucleus after a primary mark, so "əˈbaʊt" gives 1.
// It does not matter whether the mark stands before the onset or the vowel. A string with no
// primary mark gives -1, which includes one-syllable words that have been through dictionaryStyle.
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

// Takes phones such as "AH0", "B", "AW1", "T", builds "əbˈaʊt" and then moves the mark to get
// "əˈbaʊt". One phone that cannot be read makes the whole result empty, so a caller never gets a
// transcription with a sound missing.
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
        // A dot marks a syllable break. It stays in the string until the stress is placed, because
        // as a boundary it stops the mark from moving past it, and is removed afterwards.
        if (phone == QLatin1String(".")) {
            out += QLatin1Char('.');
            continue;
        }
        QString name = phone.toUpper();
        // Stays -1 when the phone has no digit, which keeps "no digit" apart from the digit 0 for
        // an unstressed vowel.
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
        // AH and ER are listed here though the sound table lacks them, as their sound was chosen
        // just above from the stress.
        static const QSet<QString> vowelNames = {"AA", "AE", "AH", "AO", "AW", "AX", "AY", "EH", "ER",
                                                 "EY", "IH", "IX", "IY", "OW", "OY", "UH", "UW"};
        const bool vowel = vowelNames.contains(name);
        // A stress digit belongs on a vowel, and on every vowel.
        if (sound.isEmpty() || stress > 2 || vowel != (stress >= 0))
            return QString();
        // The mark goes directly before the vowel, which is the position stressAtSyllableStart
        // looks for.
        if (stress == 1)
            out += QChar(0x02C8);
        else if (stress == 2)
            out += QChar(0x02CC);
        out += sound;
        vowels += vowel ? 1 : 0;
    }
    out = stressAtSyllableStart(out);
    out.remove(QLatin1Char('.'));
    if (vowels == 1)
        out.remove(QChar(0x02C8));
    return out;
}

// Brackets are kept in the result, as chooseVariant tells phonetic variants by them: "cat //kæt//,
// /[kʰæt]/" gives "kæt" and "[kʰæt]".
QStringList freeDictVariants(const QString &headLine)
{
    // //phonemic//, /[phonetic]/, and /plain/ as some entries write it.
    static const QRegularExpression variant(QStringLiteral("//([^/]+)//|/(\\[[^/\\]]+\\])/|/([^/]+)/"));
    QStringList out;
    const qsizetype start = headLine.indexOf(QLatin1Char('/'));
    if (start < 0)
        return out;
    auto it = variant.globalMatch(headLine, start);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A match fills only the group of the alternative that fitted, so the first group with
        // text is the one wanted.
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

// True for transcriptions that show just part of a word, marked by a hyphen at an edge or beside a
// space, or by an ellipsis. A hyphen between two sounds is allowed. Blank text counts as a
// fragment too, which keeps it out of chooseVariant.
bool isFragment(const QString &ipa)
{
    const QString t = ipa.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('-')) || t.contains(QChar(0x2026))
           || t.contains(QStringLiteral("..")) || t.contains(QStringLiteral(" -")) || t.contains(QStringLiteral("- "));
}

namespace {

// The variant's sounds without the marks that do not tell accents apart.
QString comparable(const QString &ipa)
{
    QString out;
    for (const QChar c : ipa) {
        if (isStress(c) || isBoundary(c) || isModifier(c) || c == QLatin1Char('[') || c == QLatin1Char(']'))
            continue;
        // The r-coloured vowels become two letters so that both ways of writing them agree: "ˈwɝd"
        // and "wɜːrd" both come out as "wɜɹd".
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

// Edit distance, with insertion, deletion and substitution costing 1 each, kept in a single row.
// If one string is empty the result is the length of the other.
int distance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value for column j - 1, which the row itself no longer has once
        // that column is overwritten.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(b.size())];
}

} // namespace

QString chooseVariant(const QStringList &variants, const QString &usReference)
{
    QStringList usable;
    // Needs a pass of its own: a bracketed variant may be dropped only once it is known that a
    // usable unbracketed one exists somewhere in the list.
    bool phonemic = false;
    for (const QString &v : variants) {
        if (!isFragment(v))
            phonemic = phonemic || !v.startsWith(QLatin1Char('['));
    }
    for (const QString &v : variants) {
        if (isFragment(v) || (phonemic && v.startsWith(QLatin1Char('['))))
            continue;
        // Cuts off the first and the last character, so a variant that opens with a bracket is
        // expected to close with one.
        usable.append(v.startsWith(QLatin1Char('[')) ? v.mid(1, v.size() - 2) : v);
    }
    if (usable.isEmpty())
        return QString();
    const QString reference = comparable(usReference);
    // The comparison below is strict, so on a tie the earlier variant wins. With the reference
    // "bæθ", "bɑːθ" scores 1 and "bæθ" scores 0, so the second is taken. An empty reference makes
    // each distance the variant's own length, and the shortest wins.
    QString best = usable.first();
    int bestDistance = distance(comparable(best), reference);
    for (qsizetype i = 1; i < usable.size(); ++i) {
        const int d = distance(comparable(usable.at(i)), reference);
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
    // A slash separates words just as a space does, so "AC/DC" gives "AC" and "DC".
    static const QRegularExpression breaks(QStringLiteral("[\\s/]+"));
    QStringList words;
    for (QString word : headWord.split(breaks, Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && !word.front().isLetterOrNumber())
            word.remove(0, 1);
        // A final dot is kept, so an abbreviation such as "Mr." stays recognisable as one.
        while (!word.isEmpty() && !word.back().isLetterOrNumber() && word.back() != QLatin1Char('.'))
            word.chop(1);
        if (word.isEmpty())
            continue;
        // The first word is never dropped, so a head word that is just "X" still has something to
        // read, while "Louis VIII" gives only "Louis". The pattern could also match empty text,
        // but that was skipped above.
        if (!words.isEmpty() && roman.match(word).hasMatch())
            continue;
        words.append(word);
    }
    return words;
}

// Skips empty parts, so doubled or outer spaces do not raise the count and an empty string gives
// 0.
int wordCount(const QString &ipa)
{
    return int(ipa.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

} // namespace Pronunciation
