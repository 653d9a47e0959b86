#include "composition.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Pronunciation {

namespace {

bool isVowelPhone(const QString &phone)
{
    return !phone.isEmpty() && phone.back().isDigit();
}

QString bare(const QString &phone)
{
    return isVowelPhone(phone) ? phone.chopped(1) : phone;
}

int vowelCount(const Phones &phones)
{
    return int(std::count_if(phones.begin(), phones.end(), isVowelPhone));
}

Phones split(const char *phones)
{
    return QString::fromLatin1(phones).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The lexicon writes an unstressed ə or ɪ in the same ending either way (wanted
// "ax0 d", tainted "ih0 d"): the near measure takes them as one.
bool nearlyEqual(const Phones &a, const Phones &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const bool weak = (a[i] == QLatin1String("ax0") || a[i] == QLatin1String("ih0"))
                          && (b[i] == QLatin1String("ax0") || b[i] == QLatin1String("ih0"));
        if (a[i] != b[i] && !weak)
            return false;
    }
    return true;
}

// Suffixes that leave the stress of their base where it is. The tail is what the
// lexicon adds for them most often; "S" and "D" are the plural and past endings,
// whose sound follows the base's last one.
struct Suffix {
    const char *spelling;
    const char *tail;
};
const Suffix suffixes[] = {
    {"lessness", "l ax0 s n ax0 s"}, {"fulness", "f ax0 l n ax0 s"}, {"lessly", "l ax0 s l iy0"},
    {"nesses", "n ax0 s ih0 z"}, {"ingly", "ih0 ng l iy0"}, {"fully", "f ax0 l iy0"}, {"ments", "m ax0 n t s"},
    {"ships", "sh ih1 p s"}, {"wards", "w er0 d z"}, {"ness", "n ax0 s"}, {"less", "l ax0 s"}, {"ment", "m ax0 n t"},
    {"ship", "sh ih1 p"}, {"hood", "hh uh1 d"}, {"like", "l ay1 k"}, {"able", "ax0 b ax0 l"}, {"ward", "w er0 d"},
    {"wise", "w ay1 z"}, {"ings", "ih0 ng z"}, {"ists", "ih0 s t s"}, {"ing", "ih0 ng"}, {"ers", "er0 z"},
    {"ful", "f ax0 l"}, {"ism", "ih1 z ax0 m"}, {"ist", "ih0 s t"}, {"ish", "ih0 sh"}, {"dom", "d ax0 m"},
    {"est", "ax0 s t"}, {"er", "er0"}, {"ly", "l iy0"}, {"ed", "D"}, {"es", "S"}, {"y", "iy0"}, {"s", "S"},
};

bool isVowelLetter(QChar c)
{
    return QStringLiteral("aeiouy").contains(c);
}

// The spellings the base may have: making from make, running from run, happily from happy.
QStringList suffixBases(const QString &stem, const QString &suffix)
{
    QStringList out;
    if (isVowelLetter(suffix.front())) {
        const qsizetype n = stem.size();
        // One consonant after one vowel: the base ends in a silent e (coding: code, not cod).
        if (n >= 2 && !isVowelLetter(stem[n - 1]) && isVowelLetter(stem[n - 2]) && (n < 3 || !isVowelLetter(stem[n - 3])))
            out.append(stem + QLatin1Char('e'));
        if (n > 2 && stem[n - 1] == stem[n - 2] && !QStringLiteral("aeiouslzf").contains(stem[n - 1]))
            out.append(stem.chopped(1));
        out.append(stem);
        if (!stem.endsWith(QLatin1Char('e')))
            out.append(stem + QLatin1Char('e'));
    } else {
        out.append(stem);
    }
    if (stem.endsWith(QLatin1Char('i')) && suffix != QLatin1String("s") && !suffix.startsWith(QLatin1Char('i')))
        out.append(stem.chopped(1) + QLatin1Char('y'));
    return out;
}

Phones withSuffix(Phones base, const QString &baseSpelling, const QString &suffix, const char *tailText)
{
    static const QSet<QString> sibilants = {"s", "z", "sh", "zh", "ch", "jh"};
    static const QSet<QString> voiceless = {"p", "t", "k", "f", "th", "s", "sh", "ch"};
    const QString last = bare(base.back());
    Phones tail;
    if (qstrcmp(tailText, "S") == 0)
        tail = sibilants.contains(last) ? split("ih0 z") : voiceless.contains(last) ? split("s") : split("z");
    else if (qstrcmp(tailText, "D") == 0)
        tail = last == QLatin1String("t") || last == QLatin1String("d") ? split("ih0 d")
               : voiceless.contains(last) ? split("t")
                                                                       : split("d");
    else
        tail = split(tailText);
    const qsizetype n = base.size();
    const bool lSuffix = suffix.startsWith(QLatin1Char('l'));
    const bool syllabicL = n >= 3 && base[n - 1] == QLatin1String("l") && base[n - 2] == QLatin1String("ax0")
                           && !isVowelPhone(base[n - 3]);
    if (baseSpelling.endsWith(QLatin1String("le")) && syllabicL
        && (suffix == QLatin1String("y") || suffix == QLatin1String("ly"))) {
        // gentle: gently, simple: simply; the l is no longer a syllable of its own.
        base.removeAt(n - 2);
        if (lSuffix)
            tail.removeFirst();
    } else if (lSuffix && suffix != QLatin1String("less") && suffix != QLatin1String("like") && last == QLatin1String("l")
               && baseSpelling.endsWith(QLatin1Char('l'))) {
        // useful: usefully, one l
        tail.removeFirst();
    } else if (baseSpelling.endsWith(QLatin1Char('y')) && base.back() == QLatin1String("iy0")
               && (suffix == QLatin1String("ly") || suffix.startsWith(QLatin1String("ful")))) {
        // merry: merrily /ˈmɛɹəli/
        base.back() = QStringLiteral("ax0");
    }
    return base + tail;
}

// British spellings whose American form the lexicon has, each with the same sound.
struct Spelling {
    const char *rule;
    const char *from;
    const char *to;
    bool atEnd;
};
const Spelling spellings[] = {
    {"-ise", "ise", "ize", true},           {"-ised", "ised", "ized", true},     {"-ises", "ises", "izes", true},
    {"-ising", "ising", "izing", true},     {"-iser", "iser", "izer", true},     {"-isers", "isers", "izers", true},
    {"-isation", "isation", "ization", true}, {"-isations", "isations", "izations", true},
    {"-our-", "our", "or", false},          {"-ae-", "ae", "e", false},          {"-oe-", "oe", "e", false},
    {"-tre", "tre", "ter", true},           {"-tres", "tres", "ters", true},     {"-ogue", "ogue", "og", true},
    {"-ence", "ence", "ense", true},        {"-lled", "lled", "led", true},      {"-lling", "lling", "ling", true},
    {"-ller", "ller", "ler", true},         {"-llers", "llers", "lers", true},
};

// First elements that are not words of their own, and those after which the word
// keeps the stress of its second part (overcome, undersoil, nonnomadic).
const QSet<QString> &prefixes()
{
    static const QSet<QString> set = {"un", "non", "re", "mis", "pre", "dis", "anti", "semi", "sub", "inter",
                                      "multi", "micro", "hyper", "super", "counter", "over", "under", "out", "co",
                                      "de", "self", "trans", "ultra", "mid", "post", "pro", "neo", "pseudo"};
    return set;
}

bool stressed(const Phones &phones)
{
    return std::any_of(phones.begin(), phones.end(), [](const QString &p) { return p.endsWith(QLatin1Char('1')); });
}

// The most frequent realisation of an element, and how many cases it has.
std::pair<Phones, int> commonest(const std::map<Phones, int> &realisations, const Phones *without)
{
    std::pair<Phones, int> best{{}, 0};
    for (const auto &[phones, count] : realisations) {
        const int n = count - (without && phones == *without ? 1 : 0);
        if (n > best.second)
            best = {phones, n};
    }
    return best;
}

} // namespace

Phones withPrimary(const Phones &phones, int primary)
{
    Phones out;
    int vowel = 0;
    for (const QString &phone : phones) {
        if (!isVowelPhone(phone)) {
            out.append(phone);
            continue;
        }
        const bool isStressed = phone.back() != QLatin1Char('0');
        out.append(bare(phone) + (!isStressed ? QLatin1String("0") : vowel == primary ? QLatin1String("1") : QLatin1String("2")));
        ++vowel;
    }
    return out;
}

int firstStressedVowel(const Phones &phones, int from)
{
    int vowel = 0;
    for (const QString &phone : phones) {
        if (!isVowelPhone(phone))
            continue;
        if (vowel >= from && phone.back() != QLatin1Char('0'))
            return vowel;
        ++vowel;
    }
    return -1;
}

Composer::Composer(const Lexicon &lexicon, const std::set<QString> &words) : m_lexicon(lexicon), m_words(words)
{
    learnElements();
    measure();
}

const Phones *Composer::entry(const QString &word, const QString &heldOut) const
{
    if (word.isEmpty() || word == heldOut || !m_words.count(word))
        return nullptr;
    const auto it = m_lexicon.find(word);
    return it == m_lexicon.end() || it->second.isEmpty() || it->second.first().isEmpty() ? nullptr
                                                                                        : &it->second.first();
}

bool Composer::part(const QString &word, const Context &context, Composed *out) const
{
    if (const Phones *phones = entry(word, context.heldOut)) {
        // A word said two ways (read, tear, record) does not tell which its derivative takes.
        const QList<Phones> &all = m_lexicon.at(word);
        if (std::any_of(all.begin(), all.end(), [&](const Phones &p) { return p != *phones; }))
            return false;
        *out = Composed{QString(), *phones, word, 0};
        return true;
    }
    if (context.depth <= 0 || !m_words.count(word) || word == context.heldOut)
        return false;
    *out = composeAt(word, Context{context.heldOut, context.measuring, context.depth - 1});
    return !out->rule.isEmpty();
}

Composed Composer::composeAt(const QString &word, const Context &context) const
{
    for (auto rule : {&Composer::bySpelling, &Composer::bySuffix, &Composer::byElement, &Composer::byWords}) {
        Composed c = (this->*rule)(word, context);
        if (!c.rule.isEmpty())
            return c;
    }
    return {};
}

bool Composer::ruleUsed(const QString &rule, bool measuring) const
{
    return measuring || m_used.count(rule);
}

Composed Composer::bySuffix(const QString &word, const Context &context) const
{
    for (const Suffix &suffix : suffixes) {
        const QString spelling = QLatin1String(suffix.spelling);
        const QString rule = QLatin1Char('-') + spelling;
        // A -y on three letters is seldom a suffix: body, busy, fogy.
        const qsizetype shortest = spelling == QLatin1String("y") ? 4 : 3;
        if (!word.endsWith(spelling) || word.size() - spelling.size() < shortest || !ruleUsed(rule, context.measuring))
            continue;
        const QString stem = word.chopped(spelling.size());
        // -es after a hissing sound or for -y (boxes, carries); pastes is paste with -s.
        static const QRegularExpression esBase(QStringLiteral("(s|x|z|ch|sh|i|o)$"));
        if (spelling == QLatin1String("es") && !stem.contains(esBase))
            continue;
        QStringList bases = suffixBases(stem, spelling);
        // gentle: gently, simple: simply
        if (spelling == QLatin1String("ly"))
            bases.append(stem + QStringLiteral("le"));
        if (spelling == QLatin1String("y") && stem.endsWith(QLatin1Char('l')))
            bases.append(stem + QLatin1Char('e'));
        for (const QString &base : bases) {
            Composed b;
            if (part(base, context, &b))
                return Composed{rule, withSuffix(b.phones, base, spelling, suffix.tail), b.anchor, b.anchorVowel,
                                b.boundary};
        }
        // A longer suffix that fits no base does not stop a shorter one (cloudiness: -ness, not -iness).
    }
    return {};
}

Composed Composer::bySpelling(const QString &word, const Context &context) const
{
    for (const Spelling &s : spellings) {
        const QString rule = QLatin1String(s.rule);
        if (!ruleUsed(rule, context.measuring))
            continue;
        const QString from = QLatin1String(s.from);
        qsizetype at = s.atEnd ? (word.endsWith(from) ? word.size() - from.size() : -1) : word.indexOf(from);
        for (; at >= 0; at = s.atEnd ? -1 : word.indexOf(from, at + 1)) {
            // ae and oe of Greek and Latin words before a consonant (haemal, oestrus), not doe or sundae.
            if (!s.atEnd && from.size() == 2
                && (at + 2 >= word.size() || isVowelLetter(word[at + 2]) || word.size() < 6))
                continue;
            QString american = word;
            american.replace(at, from.size(), QLatin1String(s.to));
            const Phones *phones = entry(american, context.heldOut);
            if (!phones)
                continue;
            // The l is doubled after an unstressed vowel only (travelled, not filing: filling).
            if (from.startsWith(QLatin1String("ll"))) {
                const qsizetype l = phones->lastIndexOf(QStringLiteral("l"));
                if (l < 1 || !isVowelPhone(phones->at(l - 1)) || !phones->at(l - 1).endsWith(QLatin1Char('0')))
                    continue;
            }
            return Composed{rule, *phones, american, 0};
        }
    }
    return {};
}

void Composer::learnElements()
{
    for (const auto &[word, pronunciations] : m_lexicon) {
        if (!m_words.count(word) || pronunciations.isEmpty())
            continue;
        const Phones &phones = pronunciations.first();
        for (qsizetype i = 2; i + 3 <= word.size(); ++i) {
            const QString first = word.left(i);
            const QString last = word.mid(i);
            const Phones *lastPhones = entry(last, word);
            const Phones *firstPhones = i >= 3 ? entry(first, word) : nullptr;
            if (firstPhones) {
                Element &e = m_second[last];
                ++e.cases;
                if (phones.size() > firstPhones->size() && phones.mid(0, firstPhones->size()) == *firstPhones)
                    ++e.realisations[phones.mid(firstPhones->size())];
            }
            // A first element has a vowel: st+oat is no element.
            const bool element = std::any_of(first.begin(), first.end(), isVowelLetter);
            if (lastPhones && element && (m_words.count(first) || prefixes().contains(first))) {
                Element &e = m_first[first];
                ++e.cases;
                const qsizetype head = phones.size() - lastPhones->size();
                if (head > 0 && phones.mid(head) == *lastPhones)
                    ++e.realisations[phones.mid(0, head)];
            }
        }
    }
}

Composed Composer::byElement(const QString &word, const Context &context) const
{
    const QString &heldOut = context.heldOut;
    // The word's own entry, when it is the one held out, is no evidence for its elements.
    const auto own = m_lexicon.find(heldOut);
    const Phones *ownPhones = own != m_lexicon.end() && heldOut == word && !own->second.isEmpty() ? &own->second.first() : nullptr;
    const bool ownCounted = ownPhones && m_words.count(word);
    const auto usable = [&](const Element &e, const Phones &ownRealisation) -> std::pair<Phones, bool> {
        const int cases = e.cases - (ownCounted ? 1 : 0);
        const auto [best, count] = commonest(e.realisations, ownCounted ? &ownRealisation : nullptr);
        return {best, cases >= fewestCases && count >= threshold * cases};
    };
    // A known word and a last element: pilewort, mailbag.
    for (qsizetype i = 3; i + 3 <= word.size(); ++i) {
        const QString first = word.left(i);
        const QString last = word.mid(i);
        const auto it = m_second.find(last);
        Composed firstPart;
        if (it == m_second.end() || !ruleUsed(QLatin1Char('+') + last, context.measuring) || !part(first, context, &firstPart))
            continue;
        const Phones ownRealisation = ownPhones ? ownPhones->mid(firstPart.phones.size()) : Phones();
        const auto [realisation, ok] = usable(it->second, ownRealisation);
        if (ok)
            return Composed{QLatin1Char('+') + last, firstPart.phones + realisation, firstPart.anchor,
                            firstPart.anchorVowel, int(firstPart.phones.size())};
    }
    // A first element and a known word: undersoil, nonnomadic.
    for (qsizetype i = word.size() - 3; i >= 2; --i) {
        const QString first = word.left(i);
        const QString last = word.mid(i);
        const auto it = m_first.find(first);
        Composed lastPart;
        if (it == m_first.end() || !ruleUsed(first + QLatin1Char('+'), context.measuring) || !part(last, context, &lastPart))
            continue;
        const Phones &lastPhones = lastPart.phones;
        const Phones ownRealisation = ownPhones && ownPhones->size() > lastPhones.size()
                                          ? ownPhones->mid(0, ownPhones->size() - lastPhones.size())
                                          : Phones();
        const auto [realisation, ok] = usable(it->second, ownRealisation);
        if (!ok)
            continue;
        // A prefix leaves the stress on the word (overcome); a word in front takes it (headboard).
        const bool onFirst = !prefixes().contains(first) && stressed(realisation);
        return Composed{first + QLatin1Char('+'), realisation + lastPhones, onFirst ? first : lastPart.anchor,
                        onFirst ? 0 : vowelCount(realisation) + lastPart.anchorVowel, int(realisation.size())};
    }
    return {};
}

Composed Composer::byWords(const QString &word, const Context &context) const
{
    // Two words of the lexicon with their own stress, the first one's primary: boatbill.
    static const QString rule = QStringLiteral("word+word");
    if (!ruleUsed(rule, context.measuring))
        return {};
    for (qsizetype i = 3; i + 3 <= word.size(); ++i) {
        Composed first;
        Composed last;
        if (part(word.left(i), context, &first) && part(word.mid(i), context, &last))
            return Composed{rule, first.phones + last.phones, first.anchor, first.anchorVowel, int(first.phones.size())};
    }
    return {};
}

Composed Composer::compose(const QString &word, const QString &heldOut) const
{
    return composeAt(word, Context{heldOut, false, depth});
}

void Composer::measure()
{
    // Each word of the lexicon, held out, derived by the rules from the others.
    const auto run = [this](bool measuring, std::map<QString, RuleScore> *scores) {
        for (const auto &[word, pronunciations] : m_lexicon) {
            if (!m_words.count(word))
                continue;
            const Composed c = composeAt(word, Context{word, measuring, depth});
            if (c.rule.isEmpty())
                continue;
            RuleScore &s = (*scores)[c.rule];
            s.rule = c.rule;
            ++s.tried;
            const bool exact = pronunciations.contains(c.phones);
            const bool near = exact || std::any_of(pronunciations.begin(), pronunciations.end(),
                                                   [&](const Phones &p) { return nearlyEqual(p, c.phones); });
            s.exact += exact ? 1 : 0;
            s.near += near ? 1 : 0;
        }
    };
    std::map<QString, RuleScore> first;
    run(true, &first);
    for (const auto &[rule, s] : first) {
        if (s.tried >= fewestCases && double(s.near) >= threshold * double(s.tried))
            m_used.insert(rule);
    }
    // Measured again as used: a word that a rule left out may fall to another one.
    std::map<QString, RuleScore> second;
    const std::set<QString> used = m_used;
    run(false, &second);
    for (auto &[rule, s] : first) {
        const auto it = second.find(rule);
        RuleScore score = used.count(rule) && it != second.end() ? it->second : s;
        score.used = used.count(rule) > 0;
        m_scores.append(score);
    }
}

} // namespace Pronunciation
