// The Bulgarian thesaurus (MyThes): "word|count" followed by count lines of
// "(part of speech)|synonym|synonym...".

#include "sources.h"

#include <QHash>

namespace {

// The thesaurus' part-of-speech labels as the markers of the meaning markup;
// labels without a marker become qualifiers.
void posOf(const QString &label, QString *marker, QString *qualifier)
{
    // Different labels may share a marker, as the two kinds of numeral do. The lookup is exact, so
    // the full stops are part of the keys.
    static const QHash<QString, QString> markers = {
        {"същ.", "същ."}, {"гл.", "гл."}, {"прил.", "прил."}, {"нар.", "нар."}, {"предл.", "предл."},
        {"частица", "част."}, {"межд.", "межд."}, {"съюз", "съюз."}, {"числ.ред.", "числ."}, {"числ.бр.", "числ."},
    };
    const auto it = markers.constFind(label);
    if (it != markers.constEnd()) {
        *marker = *it;
        // Both outputs are set on every path, so nothing is left over from an earlier call.
        qualifier->clear();
    } else if (label.endsWith(QStringLiteral("мест."))) {
        *marker = QStringLiteral("мест.");
        qualifier->clear();
    } else {
        // An unknown label is cut to 24 characters to keep the qualifier short; an empty one
        // leaves both outputs empty.
        marker->clear();
        *qualifier = label == QStringLiteral("словосъч.") ? QStringLiteral("словосъчетание") : label.left(24);
    }
}

} // namespace

bool readThesaurus(const QString &path, Collection &collection, QString *error)
{
    QByteArray data;
    if (!SourceFiles::readAll(path, &data, error))
        return false;
    SourceStats stats;
    stats.name = QStringLiteral("Bulgarian thesaurus");
    const QStringList lines = SourceFiles::lines(data);
    // The first line names the encoding.
    qsizetype i = 1;
    while (i < lines.size()) {
        const QString &line = lines.at(i++);
        if (line.trimmed().isEmpty())
            continue;
        // The count follows the last bar. A bar at position 0 would mean an empty word, hence the
        // test for more than 0.
        const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
        bool ok = bar > 0;
        const int count = ok ? line.mid(bar + 1).toInt(&ok) : 0;
        const QString word = Text::oneLine(line.left(bar));
        // Only the header line has been consumed here, so the lines after it are tried as headers
        // in their turn.
        if (!ok || count < 1 || count > 1000 || !Text::usableHeadWord(word)) {
            ++stats.malformed;
            continue;
        }
        Article *article = nullptr;
        for (int n = 0; n < count && i < lines.size(); ++n) {
            const QString &meaning = lines.at(i);
            if (!meaning.startsWith(QLatin1Char('(')))
                break; // a short record: the next line is the next word
            // Advanced only once the line is known to be a meaning; otherwise the outer loop would
            // miss the next word.
            ++i;
            QStringList fields = meaning.split(QLatin1Char('|'));
            QString label = fields.takeFirst().trimmed();
            // Takes off the parentheses: "(същ.)" becomes "същ.", the form posOf looks up.
            label = label.mid(1, label.size() - 2).trimmed();
            QStringList synonyms;
            for (const QString &field : fields) {
                const QString synonym = Text::oneLine(field);
                // The head word itself and repeated synonyms are dropped, which can leave a
                // meaning with none.
                if (!synonym.isEmpty() && synonym != word && !synonyms.contains(synonym))
                    synonyms.append(synonym);
            }
            if (synonyms.isEmpty())
                continue;
            QString marker;
            QString qualifier;
            posOf(label, &marker, &qualifier);
            // Fetched at the first meaning that has synonyms, so a word without any asks for no
            // article and the pointer stays null for the count below.
            if (!article)
                article = &collection.article(4, word);
            // Straight quotes are taken out because in a sense they mark examples.
            article->addSense(marker, Sense{qualifier, Text::withoutStraightQuotes(synonyms.join(QStringLiteral(", ")))});
        }
        // Counts words, not meanings: one usable meaning makes a record.
        if (article)
            ++stats.records;
        else
            ++stats.malformed;
    }
    collection.stats.push_back(stats);
    return true;
}
