/*
 * Gathers what the sources say of each word until the database is written, keyed by head word, and
 * turns finished articles into the text a word page parses. Readers clean strings and build senses
 * with the Text helpers, then hand them to the collection, whose adding methods drop repeats and
 * empty values. The order of calls matters: the first transcription stays, and groups, bases and
 * variants keep the order they came in. Once the articles are filled, they are rendered one at a
 * time, and the report counts the senses that still repeat.
 */
#include "collection.h"
#include "report.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

void Article::addSense(const QString &marker, const Sense &sense)
{
    for (PosGroup &group : groups) {
        if (group.marker == marker) {
            group.senses.append(sense);
            return;
        }
    }
    groups.append(PosGroup{marker, {sense}});
}

// Only the text is compared, across all groups. A sense that differs just in its qualifier or
// gloss is dropped too, and those are not merged into the one kept.
bool Article::addDistinctSense(const QString &marker, const Sense &sense)
{
    for (const PosGroup &group : std::as_const(groups)) {
        for (const Sense &existing : group.senses) {
            if (existing.text == sense.text)
                return false;
        }
    }
    addSense(marker, sense);
    return true;
}

// Ids count from 1 to dictionaryCount and are not checked here. An unknown word gets an empty
// article, which hasHeadWord then finds. The reference survives later insertions, since std::map
// does not move its nodes, but not takeArticle for the same word.
Article &Collection::article(int dictionaryId, const QString &headWord)
{
    return m_articles[dictionaryId - 1][headWord];
}

const std::map<QString, Article> &Collection::articles(int dictionaryId) const
{
    return m_articles[dictionaryId - 1];
}

Article Collection::takeArticle(int dictionaryId, const QString &headWord)
{
    std::map<QString, Article> &articles = m_articles[dictionaryId - 1];
    const auto it = articles.find(headWord);
    if (it == articles.end())
        return Article();
    // Moved out before the erase, which destroys the node that holds it.
    Article article = std::move(it->second);
    articles.erase(it);
    return article;
}

bool Collection::hasHeadWord(const QString &word) const
{
    for (const auto &dictionary : m_articles) {
        if (dictionary.count(word))
            return true;
    }
    return false;
}

void Collection::addForm(const QString &form, const QString &base)
{
    if (form == base || form.isEmpty() || base.isEmpty())
        return;
    // Looked up only after the checks above, because operator[] creates the entry and a rejected
    // pair must not leave a form without bases.
    QStringList &bases = m_forms[form];
    if (!bases.contains(base))
        bases.append(base);
}

void Collection::removeForm(const QString &form, const QString &base)
{
    const auto found = m_forms.find(form);
    if (found == m_forms.end())
        return;
    // The form goes with its last base, so forms() lists no form with an empty list.
    found->second.removeAll(base);
    if (found->second.isEmpty())
        m_forms.erase(found);
}

void Collection::setTranscription(const QString &word, const QString &ipa, TranscriptionSource source)
{
    // emplace leaves an existing entry alone, so the order of the calls decides, not the order of
    // the enum. An empty transcription does not take the place, and a later source can still fill
    // it.
    if (!ipa.isEmpty())
        m_transcriptions.emplace(word, std::make_pair(ipa, source));
}

QString Collection::transcription(const QString &word) const
{
    const auto it = m_transcriptions.find(word);
    return it == m_transcriptions.end() ? QString() : it->second.first;
}

TranscriptionSource Collection::transcriptionSource(const QString &word) const
{
    const auto it = m_transcriptions.find(word);
    return it == m_transcriptions.end() ? TranscriptionSource::None : it->second.second;
}

void Collection::addPronunciationVariants(const QString &word, const QStringList &variants)
{
    if (variants.isEmpty())
        return;
    QStringList &kept = m_variants[word];
    for (const QString &variant : variants) {
        if (!kept.contains(variant))
            kept.append(variant);
    }
}

QStringList Collection::pronunciationVariants(const QString &word) const
{
    const auto it = m_variants.find(word);
    return it == m_variants.end() ? QStringList() : it->second;
}

void Collection::addStressedSpelling(const QString &word, const QString &spelling)
{
    // A spelling equal to the head word carries no stress mark, so it tells nothing.
    if (word.isEmpty() || spelling == word)
        return;
    auto &counts = m_stressed[word];
    for (auto &[known, count] : counts) {
        if (known == spelling) {
            ++count;
            return;
        }
    }
    counts.append({spelling, 1});
}

std::map<QString, QStringList> Collection::stressedSpellings() const
{
    // A spelling the source gives less often than another is taken for a slip,
    // not for a second word: "ви́но" over a single "вино́".
    std::map<QString, QStringList> out;
    // Counts of 3 and 1 keep only the first spelling; 2 and 2 keep both, as two words that differ
    // in stress. Each word here has at least one spelling, so no list comes out empty.
    for (const auto &[word, counts] : m_stressed) {
        int most = 0;
        for (const auto &pair : counts)
            most = std::max(most, pair.second);
        QStringList &spellings = out[word];
        for (const auto &[spelling, count] : counts) {
            if (count == most)
                spellings.append(spelling);
        }
    }
    return out;
}

long long Collection::wordFrequency(const QString &word) const
{
    // Only the lookup is lowered: the keys given to setWordFrequencies must already be lower case.
    const auto it = m_frequencies.find(word.toLower());
    return it == m_frequencies.end() ? 0 : it->second;
}

const std::vector<WordNetSenseTable::Sense> &WordNetSenseTable::of(const QString &lemma, int partOfSpeech) const
{
    // Static, so that the reference returned for an unknown lemma outlives the call.
    static const std::vector<Sense> none;
    const auto it = senses.find({lemma.toLower(), partOfSpeech});
    return it == senses.end() ? none : it->second;
}

long long WordNetSenseTable::count(const QString &lemma, int partOfSpeech) const
{
    long long sum = 0;
    for (const Sense &sense : of(lemma, partOfSpeech))
        sum += sense.tagged;
    return sum;
}

namespace {

const QStringList &romanNumerals()
{
    static const QStringList numerals = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    return numerals;
}

const QSet<QString> &posMarkers()
{
    static const QSet<QString> markers = {
        "съюз.", "част.", "прил.", "нар.", "същ.", "гл.", "межд.", "предл.", "мест.", "числ.",
        "adv.", "adv", "prep.", "conj.", "n.", "v.", "adj.", "pron.", "int.", "abbr."};
    return markers;
}

// Lines the page would read as structure rather than as the text of a sense.
bool looksLikeStructure(const QString &line)
{
    // One to three digits, perhaps a dot, then a space or the end: "12. x" and "100 km" match,
    // "1990 г." and "3.5" do not.
    static const QRegularExpression number(QStringLiteral("^[ \\t]*[0-9]{1,3}(\\.?(\\s|$))"));
    if (number.match(line).hasMatch())
        return true;
    const QString trimmed = line.trimmed();
    // What stands before the first dot must be a numeral in capitals: "IV. x" and "X.509" match,
    // "i.e." does not.
    const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
    if (dot >= 1 && romanNumerals().contains(trimmed.left(dot)))
        return true;
    // A marker counts only when it is the whole line, in either case of letters.
    return posMarkers().contains(trimmed.toLower());
}

QString senseLine(const Sense &sense)
{
    // Qualifier "slang", text "look" and gloss "a glance" give "(slang) look (a glance)". Without
    // a text the gloss takes its place and loses its parentheses.
    QString body = sense.text;
    if (!sense.gloss.isEmpty())
        body = body.isEmpty() ? sense.gloss : body + QStringLiteral(" (") + sense.gloss + QLatin1Char(')');
    if (sense.qualifier.isEmpty())
        return body;
    if (body.isEmpty())
        return QLatin1Char('(') + sense.qualifier + QLatin1Char(')');
    return QLatin1Char('(') + sense.qualifier + QStringLiteral(") ") + body;
}

} // namespace

QString meaningText(const Article &article)
{
    // A copy, so that joining groups leaves the article as it was. A group with a marker but no
    // senses stays and shows as a bare marker; an eleventh group loses its marker when its senses
    // join the tenth.
    QList<PosGroup> groups;
    for (const PosGroup &group : article.groups) {
        if (group.senses.isEmpty() && group.marker.isEmpty())
            continue;
        // Ten numerals are all there are; further groups join the last one.
        if (groups.size() == romanNumerals().size())
            groups.last().senses.append(group.senses);
        else
            groups.append(group);
    }
    const bool withNumerals = groups.size() > 1;
    const QString lead = article.lead.text.isEmpty() ? QString() : senseLine(article.lead);
    QStringList lines;
    // Before the numerals the lead is a block of its own; after the one marker,
    // a line of its own, and the senses are numbered so that none joins it.
    if (withNumerals && !lead.isEmpty())
        lines.append(lead);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const PosGroup &group = groups.at(g);
        // Trimming removes the space left after the numeral when the group has no marker.
        if (withNumerals)
            lines.append((romanNumerals().at(g) + QLatin1Char('.') + QLatin1Char(' ') + group.marker).trimmed());
        else if (!group.marker.isEmpty())
            lines.append(group.marker);
        if (!withNumerals && !lead.isEmpty())
            lines.append(lead);
        // One verb group with a lead and a single sense gives three lines: "гл.", the lead, then
        // "1. " and the sense.
        const bool numbered = group.senses.size() > 1 || (!withNumerals && !lead.isEmpty());
        for (qsizetype s = 0; s < group.senses.size(); ++s) {
            const QString line = senseLine(group.senses.at(s));
            // A lone sense such as "100 km" would be read as sense number 100, so it is written
            // "1. 100 km".
            if (numbered || looksLikeStructure(line))
                lines.append(QString::number(s + 1) + QStringLiteral(". ") + line);
            else
                lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

namespace Text {

QString withoutStress(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The last two are the duplicate code points of the grave and acute marks. Letters with a
        // built-in accent, such as "é", stay, since the text is not decomposed first.
        if (u == 0x0300 || u == 0x0301 || u == 0x0340 || u == 0x0341)
            continue;
        out.append(c);
    }
    return out;
}

QString withoutStraightQuotes(const QString &text)
{
    if (!text.contains(QLatin1Char('"')))
        return text;
    QString out = text;
    // Quotes alternate from the start of the text, so an odd last one becomes an opening quote.
    bool open = true;
    for (QChar &c : out) {
        if (c == QLatin1Char('"')) {
            c = open ? QChar(0x201C) : QChar(0x201D);
            open = !open;
        }
    }
    return out;
}

QString oneLine(const QString &text)
{
    return text.simplified();
}

bool usableHeadWord(const QString &text)
{
    // The length is in UTF-16 units, and 80 still passes. Outer white space is refused here, not
    // trimmed, so callers trim first.
    if (text.isEmpty() || text.size() > 80 || text != text.trimmed())
        return false;
    bool hasLetterOrDigit = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') || c.category() == QChar::Other_Control)
            return false;
        if (c.isLetterOrNumber())
            hasLetterOrDigit = true;
    }
    return hasLetterOrDigit;
}

Sense senseWithGloss(const QString &text, const QString &gloss)
{
    // "colloquial: very" and "(slang) a look" carry a label; a longer lead-in
    // or one with other marks is part of the explanation.
    static const QRegularExpression colonLabel(QStringLiteral("^([A-Za-z][A-Za-z ,/-]{0,23}):\\s+(\\S.*)$"));
    Sense sense;
    sense.text = text;
    // Joined to one line first, because the dot in the label pattern does not match a line break.
    QString g = oneLine(gloss);
    const QRegularExpressionMatch m = colonLabel.match(g);
    if (m.hasMatch()) {
        sense.qualifier = m.captured(1).trimmed();
        g = m.captured(2).trimmed();
    } else if (g.startsWith(QLatin1Char('('))) {
        const qsizetype close = g.indexOf(QLatin1Char(')'));
        // A missing closing parenthesis or an empty pair gives no label, and the gloss then stays
        // whole. The limit of 24 matches the longest label the colon pattern takes.
        const QString q = close > 0 ? g.mid(1, close - 1).trimmed() : QString();
        if (!q.isEmpty() && q.size() <= 24 && !q.contains(QLatin1Char('('))) {
            sense.qualifier = q;
            g = g.mid(close + 1).trimmed();
        }
    }
    // Glosses joined from several lines may repeat the label they share.
    if (!sense.qualifier.isEmpty())
        g.replace(QStringLiteral("; ") + sense.qualifier + QStringLiteral(": "), QStringLiteral("; "));
    sense.gloss = g;
    return sense;
}

void addQualifier(Sense &sense, const QString &qualifier)
{
    if (qualifier.isEmpty())
        return;
    if (sense.qualifier.isEmpty()) {
        sense.qualifier = qualifier;
        return;
    }
    // "US" added to "informal" gives "US, informal", 12 characters, which fits.
    const QString both = qualifier + QStringLiteral(", ") + sense.qualifier;
    if (both.size() <= 24) {
        sense.qualifier = both;
        return;
    }
    // "chiefly British" before "old-fashioned" would take 30 characters, so the gloss "x" becomes
    // "old-fashioned: x" and the new qualifier stands alone. Its own length is not checked, so the
    // caller keeps it within 24.
    sense.gloss = sense.gloss.isEmpty() ? sense.qualifier : sense.qualifier + QStringLiteral(": ") + sense.gloss;
    sense.qualifier = qualifier;
}

} // namespace Text

ReportBlock senseReport(const Collection &collection, const DatabaseReport &)
{
    long long several = 0;
    long long repeated = 0;
    for (const auto &[word, article] : collection.articles(2)) {
        // Texts of all parts of speech go into one list, so the same text under two markers counts
        // as a repeat.
        QStringList texts;
        for (const PosGroup &group : article.groups) {
            for (const Sense &sense : group.senses)
                texts.append(sense.text);
        }
        // Entries with fewer than two senses cannot repeat one and stay out of the total, so the
        // share is of entries with several senses.
        if (texts.size() < 2)
            continue;
        ++several;
        // The set is smaller than the list as soon as two texts are equal. An entry counts once,
        // however many repeats it has.
        if (QSet<QString>(texts.begin(), texts.end()).size() != texts.size())
            ++repeated;
    }
    ReportBlock block{QStringLiteral("Bulgarian / English and the computer terms"), {}};
    // With no such entries the share is given as 0.0, which avoids a division by zero; 1 of 8
    // gives 12.5%.
    block.lines.append({QStringLiteral("Bulgarian / English entries with a repeated sense"),
                        QStringLiteral("%1 of %2 with several senses (%3%)")
                            .arg(repeated)
                            .arg(several)
                            .arg(several ? 100.0 * double(repeated) / double(several) : 0.0, 0, 'f', 1),
                        QStringLiteral("0%")});
    for (const SourceStats &stats : collection.stats) {
        if (!stats.notes.isEmpty())
            block.lines.append({stats.name + QStringLiteral(": made structure"), stats.notes.join(QStringLiteral(", ")),
                                QString()});
    }
    return block;
}
