// The English-Bulgarian dictionary of computer terms (CP1251, one NUL-separated
// record per term): its senses join the English / Bulgarian entries, marked as
// computing, and its leading translations become Bulgarian / English head words.

#include "sources.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// The two forms of one part of speech travel together because each sense may be filed twice, under
// an English head word with the first and under Bulgarian head words with the second.
struct PosNames {
    const char *english;
    const char *bulgarian;
};

// Looks up a tag by exact spelling. On an unknown tag it returns false and leaves `*names`
// untouched, and readComputerTerms relies on that: a sense keeps the part of speech it already
// had.
bool posTag(const QString &tag, PosNames *names)
{
    static const QHash<QString, PosNames> tags = {
        {"n", {"n.", "същ."}}, {"v", {"v.", "гл."}}, {"adj", {"adj.", "прил."}}, {"adv", {"adv.", "нар."}},
        {"abbr", {"abbr.", ""}}, {"attr", {"adj.", "прил."}}, {"prep", {"prep.", "предл."}},
    };
    const auto it = tags.constFind(tag);
    if (it == tags.constEnd())
        return false;
    *names = *it;
    return true;
}

// CP1251 is a single-byte code; decoded by table so that no codec plug-in is needed.
QString fromCp1251(const QByteArray &bytes)
{
    static const char16_t high[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
        0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
        0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
        0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    QString out;
    // One byte gives exactly one UTF-16 unit, so the result has its final length from the start
    // and is filled by index.
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        char16_t u = b;
        // From 0xC0 up the Cyrillic letters run in Unicode order, so an offset is enough: 0xC0
        // gives U+0410 (А), 0xE0 gives U+0430 (а) and 0xFF gives U+044F (я). Bytes below 0x80 are
        // ASCII and stay as they are.
        if (b >= 0xC0)
            u = char16_t(0x0410 + (b - 0xC0));
        else if (b >= 0x80)
            u = high[b - 0x80];
        out[i] = QChar(u);
    }
    return out;
}

// The field labels the terms begin with ("ГПИ поле", "тип. наклон"), and the
// English name each is shown with on the English / Bulgarian page.
const QHash<QString, QString> &domainLabels()
{
    // Keys are matched exactly, with case and full stop, so "мат." is a label while "мат" is an
    // ordinary word.
    static const QHash<QString, QString> labels = {
        {"тип.", "typography"}, {"граф.", "graphics"}, {"ГПИ", "GUI"},       {"мр.", "networking"},
        {"мат.", "mathematics"}, {"печ.", "printing"},  {"ООП", "OOP"},       {"ез.", "linguistics"},
        {"геом.", "geometry"},   {"зв.", "sound"},      {"стат.", "statistics"}, {"ОС", "OS"},
        {"фин.", "finance"},     {"БД", "database"},    {"фот.", "photography"}, {"счет.", "accounting"},
        {"Win", "Windows"},      {"муз.", "music"},     {"ИИ", "AI"},         {"ав.", "aviation"},
        {"ЕП", "compilers"},     {"опт.", "optics"},    {"ИРС", "IDE"},       {"гр.", "graphics"},
        {"изк.", "art"},         {"крипт.", "cryptography"}, {"разг.", "colloquial"}, {"физ.", "physics"},
        {"кино", "cinema"},      {"ам.", "American"},
    };
    return labels;
}

struct Labelled {
    QString text;
    // Runs parallel to `english`: the same index is the same label, so both lists must be appended
    // to together.
    QStringList labels;  // as the source writes them
    QStringList english; // their English names
    bool attributive = false;
    QString posTag; // "n" written inside the sense
};

// Takes the labels, "attr" and a part of speech off the front of a sense.
Labelled takeLabels(const QString &line)
{
    Labelled out;
    QString rest = line;
    // Each round takes one token off the front, and the first ordinary word ends the loop. "ГПИ
    // поле" gives the label "ГПИ", the English name "GUI" and the text "поле". A token counts only
    // if a space follows it, so the last word of a line always stays as text.
    while (true) {
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space <= 0)
            break;
        QString token = rest.left(space);
        // Labels may be listed with commas: "мат., физ. поле" yields both "мат." and "физ.".
        if (token.endsWith(QLatin1Char(',')))
            token.chop(1);
        if (domainLabels().contains(token)) {
            // A repeated label is still taken off the text, but recorded once.
            if (!out.labels.contains(token)) {
                out.labels.append(token);
                out.english.append(domainLabels().value(token));
            }
        } else if (token == QLatin1String("attr")) {
            out.attributive = true;
        } else if (token == QLatin1String("n") || token == QLatin1String("v") || token == QLatin1String("adj")) {
            out.posTag = token;
        } else {
            break;
        }
        // Trimming matters for the next round: a leading space would make `space` 0 and stop the
        // loop early.
        rest = rest.mid(space + 1).trimmed();
    }
    out.text = rest;
    return out;
}

// "ударение; acute accent остро ударение": the first translations, before the
// phrases that follow a semicolon, without notes.
QStringList leadingTranslations(const QString &text)
{
    static const QRegularExpression notes(QStringLiteral("\\([^)]*\\)"));
    QString first = text.section(QLatin1Char(';'), 0, 0);
    // Notes go before the split, so that a comma or slash inside parentheses doesn't cut a
    // translation in two.
    first.remove(notes);
    QStringList words;
    for (const QString &part : first.split(QRegularExpression(QStringLiteral("[,/]")))) {
        const QString word = Text::oneLine(part);
        // Three spaces at most means up to four words; longer pieces are not taken as head words.
        bool ok = Text::usableHeadWord(word) && word.count(QLatin1Char(' ')) <= 3;
        for (const QChar c : word) {
            // A single Latin letter, digit or full stop disqualifies the whole piece, since only
            // Cyrillic, spaces and hyphens may form a Bulgarian head word here.
            if (!(c.script() == QChar::Script_Cyrillic || c == QLatin1Char(' ') || c == QLatin1Char('-')))
                ok = false;
        }
        if (ok && !words.contains(word))
            words.append(word);
    }
    return words;
}

} // namespace

// Fails only when the file can't be read, and then adds nothing to the collection. Records it
// can't use are counted as malformed and skipped.
bool readComputerTerms(const QString &path, Collection &collection, QString *error)
{
    QByteArray data;
    if (!SourceFiles::readAll(path, &data, error))
        return false;
    SourceStats stats;
    stats.name = QStringLiteral("Computer terms");
    static const QRegularExpression tagLine(QStringLiteral("^\\(([a-z]+)\\)\\s*(.*)$"));
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{1,3}\\.\\s+(.*)$"));
    const QString computing = QStringLiteral("computing");
    long long fieldLabels = 0;
    long long mendedHeads = 0;

    const QList<QByteArray> records = data.split('\0');
    // The first record is the file's header.
    for (qsizetype r = 1; r < records.size(); ++r) {
        QString text = fromCp1251(records.at(r));
        text.remove(QLatin1Char('\r'));
        QStringList lines = text.split(QLatin1Char('\n'));
        // A record of blank lines ends up empty here, such as the piece after a final NUL, and is
        // passed over without counting as malformed.
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (lines.isEmpty())
            continue;
        QString word = lines.takeFirst().trimmed();
        // "design 1." numbers the term itself where its senses are numbered;
        // the number is no part of the word, nor of the phrases that repeat it.
        static const QRegularExpression headNumber(QStringLiteral("\\s+1\\.$"));
        // Keeps the head word with its number, so that the lines below can be mended too: with
        // "design 1." as the head, "design 1. pattern" becomes "design pattern".
        QString numberedWord;
        if (headNumber.match(word).hasMatch()) {
            numberedWord = word;
            word.remove(headNumber);
            ++mendedHeads;
        }
        if (!Text::usableHeadWord(word) || lines.isEmpty()) {
            ++stats.malformed;
            continue;
        }
        // Holds across lines: a tag such as "(n)" applies to its own line and to those after it
        // until another known tag comes. Senses before the first tag have empty names.
        PosNames pos{"", ""};
        struct Term {
            PosNames names;
            Labelled sense;
        };
        QList<Term> senses;
        for (const QString &raw : lines) {
            QString line = raw.trimmed();
            if (!numberedWord.isEmpty())
                line.replace(numberedWord + QLatin1Char(' '), word + QLatin1Char(' '));
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch tag = tagLine.match(line);
            PosNames names;
            // `names` is read only after posTag() succeeds. With an unknown tag the line stays
            // whole, parentheses included, and `pos` doesn't change.
            if (tag.hasMatch() && posTag(tag.captured(1), &names)) {
                pos = names;
                line = tag.captured(2).trimmed();
                // A tag alone on its line has done its work by setting `pos` for the lines below.
                if (line.isEmpty())
                    continue;
            }
            // "ГПИ 1. изчиствам": a label may stand before the sense number, too.
            Labelled labelled = takeLabels(line);
            const QRegularExpressionMatch number = numbered.match(labelled.text);
            if (number.hasMatch()) {
                // Labels may also follow the number, as in "1. ГПИ изчиствам", so they are taken
                // off a second time and merged with those found before it.
                const Labelled more = takeLabels(number.captured(1).trimmed());
                for (qsizetype i = 0; i < more.labels.size(); ++i) {
                    if (!labelled.labels.contains(more.labels.at(i))) {
                        labelled.labels.append(more.labels.at(i));
                        labelled.english.append(more.english.at(i));
                    }
                }
                labelled.attributive = labelled.attributive || more.attributive;
                if (!more.posTag.isEmpty())
                    labelled.posTag = more.posTag;
                labelled.text = more.text;
            }
            labelled.text = Text::withoutStraightQuotes(Text::oneLine(labelled.text));
            if (labelled.text.isEmpty())
                continue;
            // A copy, because "attr" or a part of speech written inside a sense holds for that
            // sense alone and must not carry over to the next lines. "attr" wins if both are
            // present.
            PosNames own = pos;
            if (labelled.attributive || !labelled.posTag.isEmpty())
                posTag(labelled.attributive ? QStringLiteral("attr") : labelled.posTag, &own);
            senses.append({own, labelled});
        }
        if (senses.isEmpty()) {
            ++stats.malformed;
            continue;
        }
        ++stats.records;
        for (const Term &term : std::as_const(senses)) {
            if (!term.sense.labels.isEmpty())
                ++fieldLabels;
            // The field says more than "computing" where the source names one.
            const QString english = term.sense.english.isEmpty() ? computing : term.sense.english.join(QStringLiteral(", "));
            // The Bulgarian side shows the labels as the source writes them, not their English
            // names.
            const QString bulgarianLabel =
                term.sense.labels.isEmpty() ? QStringLiteral("комп.") : term.sense.labels.join(QStringLiteral(", "));
            // A qualifier over 24 characters is replaced, not cut: "typography, graphics" has 20
            // and stays, while "cryptography, mathematics" has 25 and becomes "computing".
            collection.article(1, word).addSense(QLatin1String(term.names.english),
                                                 Sense{english.size() <= 24 ? english : computing, term.sense.text});
            // The reverse direction: each leading translation becomes a head word whose sense is
            // the English term. The Bulgarian names need fromUtf8() because they hold Cyrillic,
            // whereas the English ones are plain ASCII.
            for (const QString &bulgarian : leadingTranslations(term.sense.text))
                collection.article(2, bulgarian)
                    .addDistinctSense(QString::fromUtf8(term.names.bulgarian),
                                      Sense{bulgarianLabel.size() <= 24 ? bulgarianLabel : QStringLiteral("комп."), word});
        }
    }
    stats.notes = QStringList{QStringLiteral("%1 senses with their field as a qualifier").arg(fieldLabels),
                              QStringLiteral("%1 numbered head words mended").arg(mendedHeads)};
    collection.stats.push_back(stats);
    return true;
}
