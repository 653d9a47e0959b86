/*
 * Turns the raw text of a meaning into blocks of senses. The text is cut into sections at lines
 * that open with a roman numeral; a section gives a block with an optional part of speech, and its
 * other lines gather in a SenseBuilder until a number line or the end closes the sense. Closing
 * tidies the lines, takes off a leading qualifier and hands the body to segmentSenseBody. If no
 * section gives a block, the whole text becomes one unnumbered sense.
 */
#include "meaning/meaning.h"

#include <QSet>
#include <QStringList>

namespace {

const QSet<QString> &romanNumerals()
{
    static const QSet<QString> numerals{
        QStringLiteral("I"),  QStringLiteral("II"),  QStringLiteral("III"), QStringLiteral("IV"),
        QStringLiteral("V"),  QStringLiteral("VI"),  QStringLiteral("VII"), QStringLiteral("VIII"),
        QStringLiteral("IX"), QStringLiteral("X")};
    return numerals;
}

const QSet<QString> &partOfSpeechMarkers()
{
    // Compared with a whole lower-cased line, so an entry here must be in lower case and carry its
    // full stop if it has one.
    static const QSet<QString> markers{
        QStringLiteral("съюз."), QStringLiteral("част."),  QStringLiteral("прил."), QStringLiteral("нар."),
        QStringLiteral("същ."),  QStringLiteral("гл."),    QStringLiteral("межд."), QStringLiteral("предл."),
        QStringLiteral("мест."), QStringLiteral("числ."),  QStringLiteral("adv."),  QStringLiteral("adv"),
        QStringLiteral("prep."), QStringLiteral("conj."),  QStringLiteral("n."),    QStringLiteral("v."),
        QStringLiteral("adj."),  QStringLiteral("pron."),  QStringLiteral("int."),  QStringLiteral("abbr.")};
    return markers;
}

struct Section {
    QString roman;
    QStringList lines;
};

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "1. text", "1 text", "1." and "1" open a sense; the rest of the line goes to rest.
bool senseNumberLine(const QString &line, qint32 &number, QString &rest)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    if (i == n)
        return false;
    qsizetype j = i;
    while (j < n && isAsciiDigit(line.at(j)))
        ++j;
    const qsizetype digits = j - i;
    // Four digits or more are text, so a line that begins with a year such as "1984" opens no
    // sense.
    if (digits < 1 || digits > 3)
        return false;
    qsizetype restStart;
    if (j == n) {
        restStart = j;
    } else if (line.at(j) == QLatin1Char('.')) {
        // Text right behind the full stop, as in "1.5 litres", makes this an ordinary line.
        if (j + 1 != n && !line.at(j + 1).isSpace())
            return false;
        restStart = j + 1;
    } else if (line.at(j).isSpace()) {
        restStart = j;
    } else {
        return false;
    }
    number = line.mid(i, digits).toInt();
    rest = line.mid(restStart).trimmed();
    return true;
}

QList<Section> divideIntoSections(const QString &text)
{
    QList<Section> sections;
    Section current;
    bool lineSeen = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype stop = trimmed.indexOf(QLatin1Char('.'));
        // The numeral must match exactly: "IV. text" opens a section, while "iv. text" and "XI.
        // text" stay ordinary lines.
        if (stop >= 1 && romanNumerals().contains(trimmed.left(stop))) {
            // Keeps the empty initial section out when the text opens with a numeral. Lines ahead
            // of the first numeral get a section without one.
            if (lineSeen)
                sections.append(current);
            current = Section{trimmed.left(stop + 1), {}};
            const QString first = trimmed.mid(stop + 1).trimmed();
            if (!first.isEmpty())
                current.lines.append(first);
        } else {
            current.lines.append(line);
        }
        lineSeen = true;
    }
    sections.append(current);
    return sections;
}

struct SenseBuilder {
    // Held by reference, so the builder must not outlive the caller's string.
    const QString &headWord;
    bool wordNetMode;
    QStringList pending;
    bool numbered = false;
    qint32 number = 0;

    void close(QList<MeaningSense> &senses) const
    {
        QString joined = pending.join(QLatin1Char('\n'));
        // Leaves at most two line feeds in a row. One pass turns six into four, hence the loop.
        while (joined.contains(QLatin1String("\n\n\n")))
            joined.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
        QString body = joined.trimmed();
        // A bare "2." keeps its place as a numbered sense without text; an empty unnumbered sense
        // is dropped.
        if (body.isEmpty() && !numbered)
            return;
        QString qualifier;
        if (body.startsWith(QLatin1Char('('))) {
            const qsizetype close = body.indexOf(QLatin1Char(')'));
            if (close >= 0) {
                const QString q = body.mid(1, close - 1).trimmed();
                // "(med.) text" gives the qualifier "med." and the body "text". Empty brackets, or
                // more than 24 units between them, stay in the body.
                if (q.size() >= 1 && q.size() <= 24) {
                    qualifier = q;
                    body = body.mid(close + 1).trimmed();
                }
            }
        }
        senses.append(MeaningSense{numbered, number, qualifier, segmentSenseBody(body, headWord, wordNetMode)});
    }
};

bool parseSection(Section section, const QString &headWord, bool wordNetMode, MeaningBlock &block)
{
    QStringList &lines = section.lines;
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        return false;

    block = MeaningBlock{section.roman, QString(), {}};
    const QString first = lines.first().trimmed();
    // The marker must fill the line: "n." alone is taken off, "n. text" stays part of the sense.
    // Case is ignored here, but the block keeps the spelling of the text.
    if (partOfSpeechMarkers().contains(first.toLower())) {
        block.partOfSpeech = first;
        lines.removeFirst();
    }

    SenseBuilder sense{headWord, wordNetMode, {}};
    bool lineSeen = false;
    for (const QString &line : lines) {
        qint32 number = 0;
        QString rest;
        if (senseNumberLine(line, number, rest)) {
            // Closes the sense before this line, so it must run before number and numbered are
            // overwritten. Lines ahead of the first number become an unnumbered sense.
            if (lineSeen)
                sense.close(block.senses);
            sense.numbered = true;
            sense.number = number;
            sense.pending.clear();
            if (!rest.isEmpty())
                sense.pending.append(rest);
        } else {
            sense.pending.append(line);
        }
        lineSeen = true;
    }
    if (lineSeen)
        sense.close(block.senses);
    // A part of speech alone is enough to keep the block.
    return !block.senses.isEmpty() || !block.partOfSpeech.isEmpty();
}

} // namespace

QList<MeaningBlock> parseMeaning(const QString &text, const QString &headWord, bool wordNetMode)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString t = normalised.trimmed();
    if (t.isEmpty())
        return {};

    QList<MeaningBlock> blocks;
    for (const Section &section : divideIntoSections(t)) {
        MeaningBlock block;
        if (parseSection(section, headWord, wordNetMode, block))
            blocks.append(block);
    }
    // Reached when the sections hold nothing but their numerals: the text "I." is then shown as a
    // plain sense and does not vanish.
    if (blocks.isEmpty()) {
        blocks.append(MeaningBlock{QString(), QString(),
                                   {MeaningSense{false, 0, QString(), segmentSenseBody(t, headWord, wordNetMode)}}});
    }
    return blocks;
}
