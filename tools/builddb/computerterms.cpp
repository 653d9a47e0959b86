// The English-Bulgarian dictionary of computer terms (CP1251, one NUL-separated
// record per term): its senses join the English / Bulgarian entries, marked as
// computing, and its leading translations become Bulgarian / English head words.

#include "sources.h"

#include <QHash>
#include <QRegularExpression>

namespace {

struct PosNames {
    const char *english;
    const char *bulgarian;
};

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
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        char16_t u = b;
        if (b >= 0xC0)
            u = char16_t(0x0410 + (b - 0xC0));
        else if (b >= 0x80)
            u = high[b - 0x80];
        out[i] = QChar(u);
    }
    return out;
}

// "ез. ударение; acute accent остро ударение": the first translations, before the
// phrases that follow a semicolon, without field labels and notes.
QStringList leadingTranslations(const QString &text)
{
    static const QRegularExpression notes(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression label(QStringLiteral("^(?:[\\p{L}]{1,6}\\.,?\\s+)+"));
    QString first = text.section(QLatin1Char(';'), 0, 0);
    first.remove(notes);
    first.remove(label);
    QStringList words;
    for (const QString &part : first.split(QRegularExpression(QStringLiteral("[,/]")))) {
        const QString word = Text::oneLine(part);
        bool ok = Text::usableHeadWord(word) && word.count(QLatin1Char(' ')) <= 3;
        for (const QChar c : word) {
            if (!(c.script() == QChar::Script_Cyrillic || c == QLatin1Char(' ') || c == QLatin1Char('-')))
                ok = false;
        }
        if (ok && !words.contains(word))
            words.append(word);
    }
    return words;
}

} // namespace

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

    const QList<QByteArray> records = data.split('\0');
    // The first record is the file's header.
    for (qsizetype r = 1; r < records.size(); ++r) {
        QString text = fromCp1251(records.at(r));
        text.remove(QLatin1Char('\r'));
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (lines.isEmpty())
            continue;
        const QString word = lines.takeFirst().trimmed();
        if (!Text::usableHeadWord(word) || lines.isEmpty()) {
            ++stats.malformed;
            continue;
        }
        PosNames pos{"", ""};
        QList<std::pair<PosNames, QString>> senses;
        for (const QString &raw : lines) {
            QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch tag = tagLine.match(line);
            PosNames names;
            if (tag.hasMatch() && posTag(tag.captured(1), &names)) {
                pos = names;
                line = tag.captured(2).trimmed();
                if (line.isEmpty())
                    continue;
            }
            const QRegularExpressionMatch number = numbered.match(line);
            if (number.hasMatch())
                line = number.captured(1).trimmed();
            senses.append({pos, Text::withoutStraightQuotes(Text::oneLine(line))});
        }
        if (senses.isEmpty()) {
            ++stats.malformed;
            continue;
        }
        ++stats.records;
        for (const auto &[names, sense] : senses) {
            collection.article(1, word).addSense(QLatin1String(names.english), Sense{computing, sense});
            for (const QString &bulgarian : leadingTranslations(sense))
                collection.article(2, bulgarian).addSense(QString::fromUtf8(names.bulgarian), Sense{QStringLiteral("комп."), word});
        }
    }
    collection.stats.push_back(stats);
    return true;
}
