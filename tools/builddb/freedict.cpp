// FreeDict English-Bulgarian (dictd format): each entry feeds the English /
// Bulgarian dictionary, and each of its Bulgarian translations becomes a head
// word of the Bulgarian / English dictionary.

#include "pronunciation.h"
#include "sources.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct PosNames {
    const char *english;
    const char *bulgarian;
};

PosNames posNames(const QString &tag)
{
    static const QHash<QString, PosNames> names = {
        {"n", {"n.", "същ."}},          {"pn", {"n.", "същ."}},         {"v", {"v.", "гл."}},
        {"adj", {"adj.", "прил."}},     {"adv", {"adv.", "нар."}},      {"preposition", {"prep.", "предл."}},
        {"postposition", {"prep.", "предл."}}, {"conjunction", {"conj.", "съюз."}},
        {"pronoun", {"pron.", "мест."}}, {"interjection", {"int.", "межд."}}, {"numeral", {"", "числ."}},
        {"particle", {"", "част."}},
    };
    return names.value(tag, PosNames{"", ""});
}

struct RawSense {
    QString translations;
    QStringList glosses;
};

// "кни́га, книга" lists a word with and without its stress mark; keep the first.
QStringList translationItems(const QString &line)
{
    QStringList items;
    QStringList seen;
    for (const QString &part : line.split(QLatin1Char(','))) {
        const QString item = Text::oneLine(part);
        const QString bare = Text::withoutStress(item);
        if (item.isEmpty() || seen.contains(bare))
            continue;
        seen.append(bare);
        items.append(item);
    }
    return items;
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

bool readFreeDict(const QString &basePath, Collection &collection, QString *error)
{
    SourceFiles::Dictd dict;
    if (!SourceFiles::readDictd(basePath, &dict, error))
        return false;

    SourceStats stats;
    stats.name = QStringLiteral("FreeDict English-Bulgarian");
    stats.malformed = dict.malformed;
    static const QRegularExpression trailingNumber(QStringLiteral("\\s+[0-9]{1,3}\\.$"));
    static const QRegularExpression senseNumber(QStringLiteral("^\\s*[0-9]{1,3}\\.(\\s+(.*))?$"));

    for (const SourceFiles::DictdEntry &entry : dict.entries) {
        QStringList body = SourceFiles::lines(dict.text.mid(entry.offset, entry.length));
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
        if (slash > 0)
            collection.addPronunciationVariants(word, Pronunciation::freeDictVariants(head.mid(slash)));
        const PosNames pos = posNames(tag);
        Article &english = collection.article(1, word);
        for (const RawSense &sense : senses) {
            const QStringList items = translationItems(sense.translations);
            if (items.isEmpty())
                continue;
            const QString gloss = Text::withoutStraightQuotes(sense.glosses.join(QStringLiteral("; ")));
            english.addSense(QLatin1String(pos.english),
                             Text::senseWithGloss(Text::withoutStraightQuotes(items.join(QStringLiteral(", "))), gloss));
            for (const QString &item : items) {
                const QString spelling = bulgarianSpelling(item);
                const QString bulgarian = Text::withoutStress(spelling);
                if (bulgarian.isEmpty())
                    continue;
                collection.addStressedSpelling(bulgarian, spelling);
                collection.article(2, bulgarian)
                    .addSense(QString::fromUtf8(pos.bulgarian), Text::senseWithGloss(word, gloss));
            }
        }
    }
    collection.stats.push_back(stats);
    return true;
}
