/*
 * Turns the counts gathered while the dictionary database is built into a readable content report.
 * contentReport calls the functions listed in blocks one after another and collects a titled
 * ReportBlock from each; reportText then lays those blocks out as aligned lines of text. Some
 * figures are read straight from collection.counts or the DatabaseReport, others are recounted
 * here by walking the collected articles. The block functions take both inputs by const reference
 * and keep no state between them, so their order in blocks decides only the order of printing.
 * Articles are picked by dictionary number: 1 is English / Bulgarian, 3 the Bulgarian Dictionary,
 * 5 the English Dictionary.
 */
#include "report.h"

#include "sources.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <algorithm>

namespace {

// Writes a number with a comma between groups of three digits, whatever the locale: 1234567 gives
// "1,234,567", -1234 gives "-1,234".
QString number(long long n)
{
    QString digits = QString::number(n);
    // Works from the right, so that an inserted comma never shifts a position still to be visited.
    // The limit is 1 for a negative number, which keeps a comma from landing right after the minus
    // sign: "-123456" gets one at 4 and stops at 1.
    for (qsizetype at = digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// "6,654 of 6,654 (100%)"
QString share(long long part, long long whole)
{
    // An empty whole counts as fully covered, so a measure with nothing to count reads "0 of 0
    // (100%)" and there is no division by zero. Only an exact 0 or 100 is printed without a
    // decimal: 6,653 of 6,654 is 99.98 and rounds to "100.0%", while "100%" means that nothing is
    // left out.
    const double percent = whole > 0 ? 100.0 * double(part) / double(whole) : 100.0;
    return QStringLiteral("%1 of %2 (%3%)")
        .arg(number(part), number(whole), QString::number(percent, 'f', percent == 100.0 || percent == 0.0 ? 0 : 1));
}

// The largest block: coverage of WordNet's labels, pointers, frames and markers first, then checks
// on the written senses, then the common words. The DatabaseReport parameter is unnamed because it
// is not needed here; it stays so that the signature fits BlockFunction.
ReportBlock englishDictionary(const Collection &collection, const DatabaseReport &)
{
    const WordNetCounts &w = collection.counts.wordNet;
    ReportBlock block{QStringLiteral("English Dictionary"), {}};
    // The texts are matched to labelsShown and labels by index alone, so their order must follow
    // that of those arrays. The same holds for relations below.
    static const char *const labels[] = {"WordNet domain labels shown", "WordNet usage labels shown",
                                         "WordNet region labels shown"};
    long long shown = 0;
    long long all = 0;
    for (int l = 0; l < 3; ++l) {
        block.lines.append({QLatin1String(labels[l]), share(w.labelsShown[l], w.labels[l]), QStringLiteral("all")});
        shown += w.labelsShown[l];
        all += w.labels[l];
    }
    block.lines.append({QStringLiteral("WordNet labels shown, together"), share(shown, all), QStringLiteral("all")});
    block.lines.append({QStringLiteral("senses whose gloss says a label itself, the label left out"), number(w.labelsInGloss), QString()});
    static const char *const relations[] = {"antonyms shown", "\"a kind of\" (hypernyms) shown",
                                            "\"an instance of\" (instance hypernyms) shown", "\"see also\" shown"};
    for (int r = 0; r < 4; ++r)
        block.lines.append({QLatin1String(relations[r]), share(w.relationsShown[r], w.relations[r]), QStringLiteral("all")});
    // Every pointer type, those above included; a long list's rest is shown as its count.
    long long pointers = 0;
    long long pointersShown = 0;
    QStringList partly;
    // In each pair, first is the number of pointers of that type and second the number shown. A
    // type with fewer shown than present is also named after the total, with its own two numbers.
    for (const auto &[symbol, count] : w.pointerTypes) {
        pointers += count.first;
        pointersShown += count.second;
        if (count.second < count.first)
            partly.append(QStringLiteral("%1 %2 of %3").arg(symbol, number(count.second), number(count.first)));
    }
    QString types = share(pointersShown, pointers) + QStringLiteral(", %1 types").arg(w.pointerTypes.size());
    if (!partly.isEmpty())
        types += QStringLiteral("; not all shown: ") + partly.join(QStringLiteral(", "));
    block.lines.append({QStringLiteral("WordNet pointers shown, every type"), types, QStringLiteral("all")});
    // frames and markers hold the total at index 0 and the shown count at index 1, the reverse of
    // the order in which share takes them.
    block.lines.append({QStringLiteral("WordNet verb frames shown"), share(w.frames[1], w.frames[0]), QStringLiteral("all")});
    block.lines.append({QStringLiteral("WordNet adjective markers shown"), share(w.markers[1], w.markers[0]),
                        QStringLiteral("all")});

    // Counted on what is written: an odd number of straight quotes turns the rest of a sense into an example.
    long long unbalanced = 0;
    // The remainder is 1 for an odd number of quotes and 0 otherwise, so the sum is the number of
    // senses affected, not of quotes: three quotes in one sense add 1.
    for (const auto &[word, article] : collection.articles(5)) {
        for (const PosGroup &group : article.groups) {
            for (const Sense &sense : group.senses)
                unbalanced += sense.text.count(QLatin1Char('"')) % 2;
        }
    }
    block.lines.append({QStringLiteral("senses with an unbalanced quote"),
                        QStringLiteral("%1 (%2 WordNet glosses mended)").arg(number(unbalanced), number(w.mendedQuotes)),
                        QStringLiteral("0")});

    // Counted on the first line that is written: every form of the base word in it.
    long long irregular = 0;
    long long irregularShown = 0;
    QStringList notShown;
    for (const auto &[base, forms] : collection.counts.englishIrregular) {
        const auto it = collection.articles(5).find(base);
        // Words without a written entry are passed over before anything is counted, so the share
        // is taken among the words that have one, not among the whole exception list.
        if (it == collection.articles(5).end() || it->second.groups.isEmpty())
            continue;
        ++irregular;
        // The lead line is cut at ", " and "; ", then a part-of-speech marker is removed from the
        // front of each piece: "v. ran, run" becomes "ran" and "run". Without that step the first
        // form after a marker would never equal a form from the list. The comparison is of whole
        // pieces, so "run" is not found inside "runs".
        static const QRegularExpression separator(QStringLiteral("[,;] "));
        static const QRegularExpression marker(QStringLiteral("^(n|v|adj|adv)\\. "));
        QStringList shown = it->second.lead.text.split(separator);
        for (QString &form : shown)
            form.remove(marker);
        bool all = true;
        for (const QString &form : forms)
            all = all && shown.contains(form);
        irregularShown += all ? 1 : 0;
        // Up to ten words are named as a sample, which keeps the line short; the counts themselves
        // take in the rest too.
        if (!all && notShown.size() < 10)
            notShown.append(base);
    }
    block.lines.append({QStringLiteral("English words in WordNet's exception lists that show their forms"),
                        share(irregularShown, irregular)
                            + (notShown.isEmpty() ? QString() : QStringLiteral("; not: ") + notShown.join(QStringLiteral(", "))),
                        QStringLiteral("all")});

    const QStringList common = SourceFiles::commonEnglishWords();
    QStringList missing;
    for (const QString &word : common) {
        // An article may exist without any group, so finding the word is not enough: an article
        // with no groups is counted as missing.
        const auto it = collection.articles(5).find(word);
        if (it == collection.articles(5).end() || it->second.groups.isEmpty())
            missing.append(word);
    }
    QString value = share(common.size() - missing.size(), common.size());
    value += QStringLiteral(", %1 of them with GCIDE's").arg(number(collection.counts.gcideWords));
    if (!missing.isEmpty())
        value += QStringLiteral("; missing: ") + missing.join(QStringLiteral(", "));
    block.lines.append({QStringLiteral("the 300 most common English words with an entry"), value, QStringLiteral("100%")});
    {
        // On the Bulgarian side, but of the same kind: what a page lists as the word's own.
        long long pages = 0;
        // A page counts once however many such senses it has. The qualifier must equal the text
        // exactly, unlike the labels tested further down, which may be one part of a longer
        // qualifier.
        for (const auto &[word, article] : collection.articles(3)) {
            bool other = false;
            for (const PosGroup &group : article.groups) {
                for (const Sense &sense : group.senses)
                    other = other || sense.qualifier == QStringLiteral("други форми");
            }
            pages += other ? 1 : 0;
        }
        block.lines.append({QStringLiteral("Bulgarian Dictionary: pages with \"(други форми)\""),
                            share(pages, qint64(collection.articles(3).size()))
                                + QStringLiteral("; %1 forms there, %2 left to the word whose form they are")
                                      .arg(number(collection.counts.bulgarianOtherForms), number(collection.counts.bulgarianOtherFormsMoved)),
                            QString()});
    }
    block.lines.append({QStringLiteral("... opening with their reviewed sense (can, but, an)"),
                        share(collection.counts.gcideOpenings, collection.counts.gcideOpeningsListed)
                            + (collection.counts.gcideOpeningsMissed.isEmpty()
                                   ? QString()
                                   : QStringLiteral("; not found: ") + collection.counts.gcideOpeningsMissed.join(QStringLiteral(", "))),
                        QStringLiteral("all")});
    // What opens each entry: no archaic or obsolete sense, no usage note.
    QStringList oldFirst;
    for (const QString &word : common) {
        const auto it = collection.articles(5).find(word);
        // The tests run from left to right and guard the two calls to first() below, which need a
        // non-empty list. Words skipped here are not counted as old; those without an entry are
        // already reported as missing above.
        if (it == collection.articles(5).end() || it->second.groups.isEmpty() || it->second.groups.first().senses.isEmpty())
            continue;
        // Only the very first sense of the first group is judged; an archaic sense further down is
        // allowed.
        const Sense &first = it->second.groups.first().senses.first();
        bool old = first.text.startsWith(QLatin1String("Usage:"));
        for (const char *label : {"archaic", "archaism", "obsolete"})
            old = old || first.qualifier.contains(QLatin1String(label));
        if (old)
            oldFirst.append(word);
    }
    block.lines.append({QStringLiteral("... opening with an old sense or a usage note"),
                        number(oldFirst.size()) + (oldFirst.isEmpty() ? QString() : QStringLiteral(": ") + oldFirst.join(QStringLiteral(", "))),
                        QStringLiteral("0")});
    return block;
}

// Parts of speech whose WordNet counts do not fall from the first to the last;
// a part of speech led by the project's own sense is where the project put it.
bool againstTheCounts(const Article &article, const std::function<long long(int)> &count)
{
    // -1 stands for "no group compared yet", as the first group has nothing before it to exceed.
    // Counts of 12, 5, 5 pass, since equal counts are in order; 5 followed by 12 returns true at
    // once.
    long long last = -1;
    for (const PosGroup &group : article.groups) {
        const int p = SenseOrder::wordNetPartOfSpeech(group.marker);
        // A skipped group leaves last as it was, so its neighbours are compared with each other:
        // 10, skipped, 12 is still against the counts. A negative p means that the marker has no
        // WordNet part of speech to look up.
        if (p < 0 || (!group.senses.isEmpty() && group.senses.first().qualifier.contains(QStringLiteral("by Lexmere"))))
            continue;
        const long long n = count(p);
        if (last >= 0 && n > last)
            return true;
        last = n;
    }
    return false;
}

// Measures the English / Bulgarian entries, and at the end the order of parts of speech in the
// English Dictionary too, so that both results of againstTheCounts stand in one line.
ReportBlock englishBulgarian(const Collection &collection, const DatabaseReport &)
{
    ReportBlock block{QStringLiteral("English / Bulgarian"), {}};
    const QStringList common = SourceFiles::commonEnglishWords();
    long long withEntry = 0;
    long long own = 0;
    for (const QString &word : common) {
        const auto it = collection.articles(1).find(word);
        if (it == collection.articles(1).end() || it->second.groups.isEmpty())
            continue;
        ++withEntry;
        bool ours = false;
        // One sense with the project's own label, in any group, is enough for the word to count as
        // having its own; the number of such senses comes from the collection instead.
        for (const PosGroup &group : it->second.groups) {
            for (const Sense &sense : group.senses)
                ours = ours || sense.qualifier.contains(QStringLiteral("by Lexmere"));
        }
        own += ours ? 1 : 0;
    }
    block.lines.append({QStringLiteral("the 300 most common English words with an English / Bulgarian entry"),
                        QStringLiteral("%1, %2 of them with senses of our own (%3 senses, labelled \"by Lexmere\"); "
                                       "the common sense first: see the test table")
                            .arg(share(withEntry, common.size()), number(own), number(collection.counts.ownSenses)),
                        QStringLiteral("100%")});
    block.lines.append({QStringLiteral("FreeDict senses matched to the WordNet sense they name"),
                        number(collection.counts.matchedSenses), QString()});
    long long repeating = 0;
    long long against = 0;
    for (const auto &[word, article] : collection.articles(1)) {
        // Kept for the whole article, not per group, so a translation given under both the noun
        // and the verb is a repeat. Keys are compared rather than texts, and a key that occurs
        // twice within one sense counts as well. The entry adds 1 however many repeats it has.
        QSet<QString> seen;
        bool repeats = false;
        for (const PosGroup &group : article.groups) {
            for (const Sense &sense : group.senses) {
                for (const QString &key : SenseOrder::translationKeys(sense.text)) {
                    repeats = repeats || seen.contains(key);
                    seen.insert(key);
                }
            }
        }
        repeating += repeats ? 1 : 0;
        // The check is the same for both dictionaries, but the counts come from different places:
        // here from wordNetSenses, for the English Dictionary below from headWordCounts.
        against += againstTheCounts(article, [&](int p) { return collection.wordNetSenses.count(word, p); }) ? 1 : 0;
    }
    long long againstEnglish = 0;
    QStringList againstEnglishWords;
    for (const auto &[word, article] : collection.articles(5)) {
        // A reviewed opening (will, might: the modal before the noun) leads on purpose.
        if (collection.counts.gcideOpened.contains(word))
            continue;
        const bool out = againstTheCounts(article, [&](int p) {
            const auto it = collection.headWordCounts.find({word, p});
            // A word and part of speech without a recorded count is taken as 0. Such a group may
            // therefore follow a counted one, but puts the entry against the counts when it stands
            // before one: 0, then 3.
            return it == collection.headWordCounts.end() ? 0LL : it->second;
        });
        againstEnglish += out ? 1 : 0;
        if (out && againstEnglishWords.size() < 10)
            againstEnglishWords.append(word);
    }
    block.lines.append({QStringLiteral("entries that repeat a translation"),
                        QStringLiteral("%1 (%2 repeats merged)").arg(number(repeating), number(collection.counts.repeatedTranslations)),
                        QStringLiteral("0")});
    block.lines.append({QStringLiteral("parts of speech against WordNet's counts"),
                        QStringLiteral("%1 entries here, %2 in the English Dictionary%3; those a reviewed sense opens apart")
                            .arg(number(against), number(againstEnglish),
                                 againstEnglishWords.isEmpty() ? QString()
                                                               : QStringLiteral(" (%1)").arg(againstEnglishWords.join(QStringLiteral(", ")))),
                        QStringLiteral("0")});
    return block;
}

// Reports what was read from each source, then compares the entries collected for each dictionary
// with those the database holds.
ReportBlock sources(const Collection &collection, const DatabaseReport &database)
{
    ReportBlock block{QStringLiteral("Sources"), {}};
    for (const SourceStats &stats : collection.stats) {
        block.lines.append({stats.name + QStringLiteral(": records, malformed lines"),
                            QStringLiteral("%1, %2").arg(number(stats.records), number(stats.malformed)),
                            QStringLiteral("all accounted for")});
    }
    // Entries of a part of speech that WordNet has, or with obsolete senses only.
    block.lines.append({QStringLiteral("GCIDE: common-word entries left out"),
                        number(collection.counts.gcideLeftOut), QString()});
    // In the order of the dictionary numbers, which start at 1, hence the d - 1 for this array and
    // for database.entries. A new dictionary needs its name added here at its own position, or the
    // loop up to dictionaryCount would read past the end.
    static const char *const names[] = {"English / Bulgarian", "Bulgarian / English", "Bulgarian Dictionary",
                                        "Bulgarian Thesaurus", "English Dictionary"};
    for (int d = 1; d <= Collection::dictionaryCount; ++d) {
        long long collected = 0;
        // Articles without a group are left out of the whole, so 100% means as many entries
        // written as there were articles with content.
        for (const auto &[word, article] : collection.articles(d))
            collected += article.groups.isEmpty() ? 0 : 1;
        block.lines.append({QStringLiteral("%1: entries written").arg(QLatin1String(names[d - 1])),
                            share(database.entries[d - 1], collected), QStringLiteral("100%")});
    }
    return block;
}

// Takes its figures from the DatabaseReport alone, so the Collection parameter is unnamed.
ReportBlock searchAids(const Collection &, const DatabaseReport &database)
{
    const SearchAidsReport &aids = database.searchAids;
    ReportBlock block{QStringLiteral("Search aids"), {}};
    block.lines.append({QStringLiteral("head words that spelling suggestions offer"),
                        QStringLiteral("%1 (%2 keys)").arg(number(aids.spellingWords), number(aids.spellingKeys)),
                        QString()});
    // The Bulgarian Dictionary's entries are lists of forms, which the word search finds.
    block.lines.append({QStringLiteral("entries searched in the meanings, but for the Bulgarian Dictionary's"),
                        share(aids.fullTextMeanings, database.links - database.entries[2]), QStringLiteral("100%")});
    block.lines.append({QStringLiteral("of those, entries whose usage examples are searched apart"),
                        share(aids.exampleMeanings, aids.fullTextMeanings), QString()});
    return block;
}

using BlockFunction = ReportBlock (*)(const Collection &, const DatabaseReport &);

// One function per concern, in the order printed.
const BlockFunction blocks[] = {transcriptionReport, englishBulgarian, senseReport, englishDictionary, searchAids, sources};

} // namespace

// Runs the block functions in the order of the table and returns their results unchanged. To add a
// block, write a function with the BlockFunction signature and list it there.
QList<ReportBlock> contentReport(const Collection &collection, const DatabaseReport &database)
{
    QList<ReportBlock> report;
    for (const BlockFunction block : blocks)
        report.append(block(collection, database));
    return report;
}

// Goes through the report twice: first to find the longest measure, then to write the rows,
// because the padding of the first row already depends on the last.
QStringList reportText(const QList<ReportBlock> &blocks)
{
    // One width for the whole report, not one per block, so the values line up under each other
    // across blocks. It stays 0 for an empty report, which then gives the heading line alone.
    qsizetype width = 0;
    for (const ReportBlock &block : blocks) {
        for (const ReportLine &line : block.lines)
            width = std::max(width, line.measure.size());
    }
    QStringList text{QStringLiteral("Content report (measure, this database, target)")};
    for (const ReportBlock &block : blocks) {
        text.append(QStringLiteral("  ") + block.title);
        for (const ReportLine &line : block.lines) {
            // A negative field width aligns the measure to the left and pads it on the right. The
            // second arg call searches the text already filled in, so a measure must not contain a
            // marker such as %1; a percent sign in the value does no harm, as it goes in last.
            QString row = QStringLiteral("    %1  %2").arg(line.measure, -int(width)).arg(line.value);
            // Lines without a target are plain information, and no empty brackets are printed for
            // them.
            if (!line.target.isEmpty())
                row += QStringLiteral("  [target: %1]").arg(line.target);
            text.append(row);
        }
    }
    return text;
}
