// The GNU Collaborative International Dictionary of English (dictd format) fills
// in what WordNet leaves out of the most common English words: the function
// words (the, of, me) and the parts of speech WordNet has no file for (pronouns,
// prepositions, conjunctions, articles, interjections).

#include "sources.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <set>

namespace {

struct GcideGroup {
    QString marker;
    QList<Sense> senses;
};

// The first part of speech the head line names ("pron., a., conj., & adv." is a pronoun).
QString markerOf(const QString &partOfSpeech, QString *qualifier)
{
    const QString pos = partOfSpeech.trimmed().toLower();
    if (pos.contains(QLatin1String("article"))) {
        *qualifier = pos.contains(QLatin1String("indefinite")) ? QStringLiteral("indefinite article")
                                                               : QStringLiteral("definite article");
        return QString();
    }
    static const struct {
        const char *prefix;
        const char *marker;
    } markers[] = {{"prep", "prep."}, {"conj", "conj."}, {"interj", "int."}, {"adv", "adv."}, {"a.", "adj."},
                   {"adj", "adj."},   {"n.", "n."},      {"v.", "v."},      {"imp.", "v."},   {"p. p.", "v."},
                   {"auxiliary", "v."}};
    if (pos.contains(QLatin1String("pron")) && !pos.startsWith(QLatin1String("a.")))
        return QStringLiteral("pron.");
    for (const auto &m : markers) {
        if (pos.startsWith(QLatin1String(m.prefix)))
            return QLatin1String(m.marker);
    }
    return QString();
}

// Removes bracketed groups that start at position at (etymologies may span lines
// and nest); returns the text without them.
QString withoutBrackets(QString text, qsizetype at)
{
    for (;;) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        if (at >= text.size() || text.at(at) != QLatin1Char('['))
            return text;
        int depth = 0;
        qsizetype end = at;
        for (; end < text.size(); ++end) {
            if (text.at(end) == QLatin1Char('['))
                ++depth;
            else if (text.at(end) == QLatin1Char(']') && --depth == 0)
                break;
        }
        text.remove(at, end + 1 - at);
    }
}

// Usage labels written in brackets, shown as qualifiers.
const QHash<QString, QString> &bracketLabels()
{
    static const QHash<QString, QString> labels = {
        {"R.", "rare"},          {"Colloq.", "colloquial"}, {"Archaic", "archaic"},  {"Poetic", "poetic"},
        {"Prov. Eng.", "dialect"}, {"Scot.", "Scottish"},   {"U. S.", "US"},         {"Eng.", "British"},
        {"Slang", "slang"},      {"Low", "vulgar"},         {"Vulgar", "vulgar"},    {"Humorous", "humorous"},
    };
    return labels;
}

// One sense's text in the markup: cross-reference braces, source marks, citations
// and labels out; straight quotes stay as examples only when they pair up.
bool cleanSense(QString text, Sense *sense)
{
    static const QRegularExpression sourceMark(QStringLiteral("\\[[^\\]]*(Webster|PJC|WordNet|Century)[^\\]]*\\]"));
    static const QRegularExpression bracket(QStringLiteral("\\[([^\\]\\[]{1,12})\\]"));
    static const QRegularExpression citation(QStringLiteral("\\s--\\S.*$"));
    static const QRegularExpression homograph(QStringLiteral("\\b(1st|2d|3d|4th|5th)( & (1st|2d|3d|4th|5th))? (?=\\{)"));
    static const QRegularExpression reference(QStringLiteral("^See [^.;]*\\.?$"));
    text = Text::oneLine(text).remove(sourceMark).remove(homograph);
    text = withoutBrackets(text, 0); // an etymology before the sense text
    QStringList labels;
    // "[Obs. or Prov. Eng. & Scot.]" is obsolete too, whatever else it says.
    static const QRegularExpression obsoleteAmong(QStringLiteral("\\[Obs\\.[^\\]]*\\]"));
    bool obsolete = obsoleteAmong.match(text).hasMatch();
    QRegularExpressionMatchIterator it = bracket.globalMatch(text);
    QString kept;
    qsizetype from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString label = m.captured(1).trimmed();
        if (label == QLatin1String("Obs.") || label == QLatin1String("Obsolescent")) {
            obsolete = true;
        } else if (bracketLabels().contains(label)) {
            labels.append(bracketLabels().value(label));
        } else {
            continue;
        }
        kept += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
    }
    text = kept + text.mid(from);
    text.remove(citation);
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    text = Text::oneLine(text);
    if (text.count(QLatin1Char('"')) % 2 != 0)
        text = Text::withoutStraightQuotes(text);
    // Obsolete senses of the commonest words only bury the living ones, and a bare
    // "See Weld." leads nowhere on the page.
    if (obsolete || text.isEmpty() || text == QLatin1String(".") || reference.match(text).hasMatch())
        return false;
    // A usage note ("Usage: [Formerly other was used…]") is no sense.
    if (text.startsWith(QLatin1String("Usage:")))
        return false;
    // A subject label "(Mus.)" that opens the text joins the bracketed labels.
    if (text.startsWith(QLatin1Char('('))) {
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        const QString subject = close > 0 ? text.mid(1, close - 1).trimmed() : QString();
        if (!subject.isEmpty() && subject.size() <= 12) {
            labels.prepend(subject);
            text = text.mid(close + 1).trimmed();
        }
    }
    sense->qualifier = labels.join(QStringLiteral(", "));
    if (sense->qualifier.size() > 24) {
        text = QLatin1Char('(') + sense->qualifier + QStringLiteral(") ") + text;
        sense->qualifier.clear();
    }
    sense->text = text;
    return !text.isEmpty();
}

// One dictd entry of GCIDE: "Word \Pro*nun"ci*a`tion\ (code), pos. [etymology]"
// then unnumbered or numbered senses, notes, citations and phrases. Notes,
// citations and phrases are left out. False when the head line is not of that form.
bool parseEntry(const QString &word, const QString &entry, GcideGroup *group, bool *sameWord)
{
    QStringList lines = entry.split(QLatin1Char('\n'));
    const QString first = lines.value(0);
    const qsizetype open = first.indexOf(QStringLiteral(" \\"));
    const qsizetype close = open < 0 ? -1 : first.indexOf(QLatin1Char('\\'), open + 2);
    if (open <= 0 || close < 0)
        return false;
    *sameWord = first.left(open).compare(word, Qt::CaseInsensitive) == 0;
    if (!*sameWord)
        return true;

    // Paragraphs; a numbered sense may also start inside one.
    static const QRegularExpression numbered(QStringLiteral("^\\s{2,5}([0-9]{1,2})\\.\\s+(.*)$"));
    QList<QStringList> paragraphs{{}};
    for (const QString &line : std::as_const(lines)) {
        if (line.trimmed().isEmpty()) {
            if (!paragraphs.last().isEmpty())
                paragraphs.append(QStringList());
        } else {
            if (numbered.match(line).hasMatch() && !paragraphs.last().isEmpty())
                paragraphs.append(QStringList());
            paragraphs.last().append(line);
        }
    }

    // The head: pronunciation code in parentheses, then the part of speech up to the etymology.
    const QString head = paragraphs.first().join(QLatin1Char('\n'));
    paragraphs.removeFirst();
    QString rest = head.mid(close + 1).trimmed();
    if (rest.startsWith(QLatin1Char('('))) {
        int depth = 0;
        qsizetype end = 0;
        for (; end < rest.size(); ++end) {
            if (rest.at(end) == QLatin1Char('('))
                ++depth;
            else if (rest.at(end) == QLatin1Char(')') && --depth == 0)
                break;
        }
        rest = rest.mid(end + 1).trimmed();
    }
    // Variants follow the same way: "Among \\A*mong"\\, Amongst \\A*mongst"\\, prep."
    static const QRegularExpression variant(QStringLiteral("^,\\s*[^,\\[\\\\\\n]+\\\\[^\\\\\\n]*\\\\"));
    for (QRegularExpressionMatch m = variant.match(rest); m.hasMatch(); m = variant.match(rest))
        rest = rest.mid(m.capturedEnd()).trimmed();
    if (rest.startsWith(QLatin1Char(',')))
        rest = rest.mid(1).trimmed();
    // The part of speech ends at the etymology or with the line.
    qsizetype end = rest.indexOf(QLatin1Char('\n'));
    qsizetype etymology = -1; // outside parentheses: "pl. {These} ([th][=e]z). [OE. this"
    for (qsizetype i = 0, depth = 0; i < rest.size() && etymology < 0; ++i) {
        depth += rest.at(i) == QLatin1Char('(') ? 1 : rest.at(i) == QLatin1Char(')') ? -1 : 0;
        if (depth <= 0 && rest.at(i) == QLatin1Char('['))
            etymology = i;
    }
    if (end < 0 || (etymology >= 0 && etymology < end))
        end = etymology;
    QString partOfSpeech = end < 0 ? rest : rest.left(end);
    QString lead = end < 0 ? QString() : withoutBrackets(rest, end).mid(end);
    if (partOfSpeech.trimmed() == QLatin1String("."))
        partOfSpeech.clear();
    // "Would, imp. of {Will}.": the head line itself says what the word is.
    static const QRegularExpression formOf(QStringLiteral("^(imp\\. & p\\. p\\.|imp\\.|p\\. p\\.) of \\{?([^}.]+)\\}?\\.?\\s*(.*)$"));
    const QRegularExpressionMatch form = formOf.match(partOfSpeech.trimmed());
    QString qualifier;
    group->marker = markerOf(partOfSpeech, &qualifier);
    if (form.hasMatch()) {
        static const QHash<QString, QString> tenses = {{"imp.", "past tense"}, {"p. p.", "past participle"},
                                                       {"imp. & p. p.", "past tense and past participle"}};
        lead = tenses.value(form.captured(1)) + QStringLiteral(" of ") + form.captured(2) + QStringLiteral(". ") + lead;
        partOfSpeech.clear();
    }

    QList<QString> texts;
    if (!Text::oneLine(lead).isEmpty())
        texts.append(lead);
    for (const QStringList &paragraph : std::as_const(paragraphs)) {
        if (paragraph.isEmpty())
            continue;
        const QString firstLine = paragraph.first();
        const QRegularExpressionMatch m = numbered.match(firstLine);
        if (m.hasMatch()) {
            texts.append((QStringList{m.captured(2)} + paragraph.mid(1)).join(QLatin1Char(' ')));
        } else if (texts.isEmpty() && firstLine.startsWith(QStringLiteral("   ")) && !firstLine.startsWith(QStringLiteral("    "))
                   && !firstLine.trimmed().startsWith(QLatin1Char('{')) && !firstLine.trimmed().startsWith(QStringLiteral("Note:"))
                   && !firstLine.trimmed().startsWith(QStringLiteral("Syn:"))) {
            texts.append(paragraph.join(QLatin1Char(' '))); // an unnumbered sense right after the head
        }
        // Notes, citations (indented deeper), "Syn:" lists and {phrases} stay out.
    }
    // Without a part of speech an entry is a letter of the alphabet (WordNet has
    // those), an old corruption or an article that says so in its text.
    if (group->marker.isEmpty() && qualifier.isEmpty()) {
        const QString all = texts.join(QLatin1Char(' '));
        if (all.contains(QLatin1String("indefinite article")))
            qualifier = QStringLiteral("indefinite article");
        else if (all.contains(QLatin1String("definite article")))
            qualifier = QStringLiteral("definite article");
        else
            return true;
    }
    for (const QString &text : std::as_const(texts)) {
        Sense sense;
        if (!cleanSense(text, &sense))
            continue;
        if (!qualifier.isEmpty() && group->senses.isEmpty()) {
            const QString both = sense.qualifier.isEmpty() ? qualifier : qualifier + QStringLiteral(", ") + sense.qualifier;
            if (both.size() <= 24)
                sense.qualifier = both;
        }
        group->senses.append(sense);
    }
    return true;
}

// Articles, pronouns, prepositions and conjunctions come first, in this order; other parts of speech are not ranked.
int closedClassRank(const QString &marker)
{
    static const QStringList ranked = {QString(), QStringLiteral("pron."), QStringLiteral("prep."), QStringLiteral("conj.")};
    return int(ranked.indexOf(marker));
}

// The reviewed openings of common words: word -> (marker, opening words of the sense).
std::map<QString, std::pair<QString, QString>> firstSenses()
{
    std::map<QString, std::pair<QString, QString>> table;
    QFile file(QStringLiteral(":/builddb/common-english-first-senses.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    for (const QString &line : SourceFiles::lines(file.readAll())) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() != 3)
            continue;
        table[fields.at(0)] = {fields.at(1), fields.at(2)};
    }
    return table;
}

bool oldSense(const Sense &sense)
{
    for (const char *label : {"archaic", "archaism", "obsolete"}) {
        if (sense.qualifier.contains(QLatin1String(label)))
            return true;
    }
    return false;
}

// No archaic sense opens a group, and a group of archaic senses only opens no entry.
void oldSensesLast(Article &article)
{
    for (PosGroup &group : article.groups)
        std::stable_partition(group.senses.begin(), group.senses.end(), [](const Sense &s) { return !oldSense(s); });
    std::stable_partition(article.groups.begin(), article.groups.end(), [](const PosGroup &g) {
        return g.senses.isEmpty() || !oldSense(g.senses.first());
    });
}

// The reviewed sense opens the entry: it leaves its group for the front of the
// first group of its marker, and that group comes first.
bool openWith(Article &article, const QString &marker, const QString &opening)
{
    for (PosGroup &group : article.groups) {
        for (qsizetype s = 0; s < group.senses.size(); ++s) {
            if (!group.senses.at(s).text.startsWith(opening))
                continue;
            const Sense sense = group.senses.takeAt(s);
            if (group.marker == marker) {
                group.senses.prepend(sense);
            } else {
                article.groups.prepend(PosGroup{marker, {sense}});
            }
            qsizetype at = 0;
            while (article.groups.at(at).marker != marker)
                ++at;
            article.groups.move(at, 0);
            article.groups.erase(std::remove_if(article.groups.begin(), article.groups.end(),
                                                [](const PosGroup &g) { return g.senses.isEmpty(); }),
                                 article.groups.end());
            return true;
        }
    }
    return false;
}

// The past tenses and past participles an entry's head line gives a verb:
// "[imp. {Ran} (r[a^]n) or {Run}; p. p. {Run}; p. pr. & vb. n. {Running}.]".
// Empty when the head line names none.
struct Tenses {
    QStringList pasts;
    QStringList participles;
};
Tenses tensesOf(const QString &entry)
{
    Tenses tenses;
    const QString head = entry.left(entry.indexOf(QLatin1String("\n\n")));
    const qsizetype start = head.indexOf(QLatin1String("[imp."));
    if (start < 0)
        return tenses;
    // Parentheses hold readings with brackets of their own ("(r[a^]n)") and rarer
    // variants ("(rarely {Wetted})"): only the variants are kept, with their tense.
    QString plain;
    int depth = 0;
    bool inForm = false;
    for (qsizetype i = start + 1; i < head.size(); ++i) {
        const QChar c = head.at(i);
        if (!inForm && c == QLatin1Char('(')) {
            ++depth;
            continue;
        }
        if (!inForm && c == QLatin1Char(')')) {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        if (!inForm && depth == 0 && c == QLatin1Char(']'))
            break;
        inForm = inForm ? c != QLatin1Char('}') : c == QLatin1Char('{');
        if (depth == 0 || inForm || c == QLatin1Char('}'))
            plain.append(c);
    }
    static const QRegularExpression form(QStringLiteral("\\{([^}]+)\\}"));
    for (const QString &part : plain.split(QLatin1Char(';'))) {
        const QString text = Text::oneLine(part);
        const bool both = text.startsWith(QLatin1String("imp. & p. p."));
        const bool past = both || text.startsWith(QLatin1String("imp."));
        const bool participle = both || text.startsWith(QLatin1String("p. p."));
        for (auto m = form.globalMatch(text); m.hasNext();) {
            const QString word = m.next().captured(1).toLower();
            if (past)
                tenses.pasts.append(word);
            if (participle)
                tenses.participles.append(word);
        }
    }
    return tenses;
}

// WordNet's exception lists leave out a form that is the head word itself, so
// "ran, running" lacks run, and put shows only putting. GCIDE's head line gives
// them: the head word is added as the past where it is the first past tense
// (put, put), and as the past participle where the lists give none (ran, run).
void addOwnTenses(const QString &verb, const Tenses &tenses, QStringList &forms)
{
    const auto listed = [&forms](const QStringList &tense) {
        return std::any_of(forms.begin(), forms.end(), [&](const QString &f) { return tense.contains(f); });
    };
    const bool past = !tenses.pasts.isEmpty() && tenses.pasts.first() == verb && !listed(tenses.pasts);
    const bool participle = tenses.participles.contains(verb) && !listed(tenses.participles);
    if (participle) {
        qsizetype at = 0;
        while (at < forms.size() && !forms.at(at).endsWith(QLatin1String("ing")))
            ++at;
        forms.insert(at, verb);
    }
    if (past)
        forms.prepend(verb);
}

} // namespace

bool readGcide(const QString &basePath, const QStringList &words, Collection &collection, QString *error)
{
    SourceFiles::Dictd dictd;
    if (!SourceFiles::readDictd(basePath, &dictd, error))
        return false;
    SourceStats stats;
    stats.name = QStringLiteral("GCIDE");
    stats.malformed = dictd.malformed;

    QSet<QString> tensesRead;
    for (const SourceFiles::DictdEntry &entry : dictd.entries) {
        const QString verb = entry.headWord.toLower();
        const auto forms = collection.englishForms.find(verb);
        if (forms == collection.englishForms.end() || !forms->second.count(1) || tensesRead.contains(verb))
            continue;
        const QString text = QString::fromUtf8(dictd.text.mid(entry.offset, entry.length));
        // The index also lists an entry under the forms it names.
        if (!text.startsWith(entry.headWord + QStringLiteral(" \\"), Qt::CaseInsensitive))
            continue;
        const Tenses tenses = tensesOf(text);
        if (tenses.pasts.isEmpty() && tenses.participles.isEmpty())
            continue;
        tensesRead.insert(verb);
        addOwnTenses(verb, tenses, forms->second[1]);
    }

    const std::map<QString, std::pair<QString, QString>> openings = firstSenses();
    QHash<QString, QString> wanted; // case-folded -> as listed
    for (const QString &word : words)
        wanted.insert(word.toLower(), word);
    for (const auto &[word, opening] : openings)
        wanted.insert(word.toLower(), word);
    std::map<QString, QList<GcideGroup>> found;
    std::set<std::pair<qint64, QString>> seen;
    for (const SourceFiles::DictdEntry &entry : dictd.entries) {
        const auto it = wanted.constFind(entry.headWord.toLower());
        // The index lists an entry under each of its words, forms and phrases, sometimes twice.
        if (it == wanted.constEnd() || !seen.emplace(entry.offset, *it).second)
            continue;
        GcideGroup group;
        bool sameWord = false;
        if (!parseEntry(*it, QString::fromUtf8(dictd.text.mid(entry.offset, entry.length)), &group, &sameWord)) {
            ++stats.malformed;
            continue;
        }
        if (!sameWord)
            continue;
        if (group.senses.isEmpty())
            ++collection.counts.gcideLeftOut;
        else
            found[*it].append(group);
    }

    // Only the parts of speech the word's WordNet entry lacks; a pronoun,
    // preposition, conjunction or article is the common word's first use.
    for (const auto &[word, groups] : found) {
        Article &article = collection.article(5, word);
        QStringList wordNetMarkers;
        for (const PosGroup &group : std::as_const(article.groups))
            wordNetMarkers.append(group.marker);
        Article added;
        const auto opening = openings.find(word);
        bool opened = false;
        for (const GcideGroup &group : groups) {
            // The group that holds a reviewed opening sense stays beside WordNet's (the modal can).
            const bool holdsOpening = opening != openings.end()
                                      && std::any_of(group.senses.begin(), group.senses.end(), [&](const Sense &s) {
                                             return s.text.startsWith(opening->second.second);
                                         });
            if (holdsOpening) {
                Article own;
                for (const Sense &sense : group.senses)
                    own.addSense(group.marker, sense);
                article.groups.prepend(own.groups.first());
                ++stats.records;
                opened = true;
                continue;
            }
            if (wordNetMarkers.contains(group.marker)) {
                ++collection.counts.gcideLeftOut;
                continue;
            }
            for (const Sense &sense : group.senses)
                added.addSense(group.marker, sense);
            ++stats.records;
        }
        QList<PosGroup> first;
        QList<PosGroup> last;
        for (const PosGroup &group : std::as_const(added.groups))
            (closedClassRank(group.marker) >= 0 ? first : last).append(group);
        std::stable_sort(first.begin(), first.end(), [](const PosGroup &a, const PosGroup &b) {
            return closedClassRank(a.marker) < closedClassRank(b.marker);
        });
        article.groups = first + article.groups + last;
        // Counted among the common words only (an is not).
        collection.counts.gcideWords += (!added.groups.isEmpty() || opened) && words.contains(word) ? 1 : 0;
    }
    for (const QString &word : std::as_const(wanted)) {
        const auto it = collection.articles(5).find(word);
        if (it != collection.articles(5).end())
            oldSensesLast(collection.article(5, word));
    }
    collection.counts.gcideOpeningsListed = qint64(openings.size());
    for (const auto &[word, opening] : openings) {
        const auto it = collection.articles(5).find(word);
        if (it != collection.articles(5).end() && openWith(collection.article(5, word), opening.first, opening.second)) {
            ++collection.counts.gcideOpenings;
            collection.counts.gcideOpened.insert(word);
        } else
            collection.counts.gcideOpeningsMissed.append(word);
    }
    collection.stats.push_back(stats);
    return true;
}
