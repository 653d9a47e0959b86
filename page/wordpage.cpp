#include "page/wordpage.h"

#include "links/links.h"
#include "page/pagetemplate.h"

#include <QFile>

#include <algorithm>

#include <sqlite3.h>

namespace {

// A transcription between slashes, unless it brings its own, as the US and
// British ones do: "/wɔk/ US, /wɔːk/ UK".
QString betweenSlashes(const QString &transcription)
{
    return transcription.startsWith(QLatin1Char('/')) ? transcription
                                                      : QLatin1Char('/') + transcription + QLatin1Char('/');
}

// What the browser view can lay out and paint within half a second on a
// busy machine, whatever the meaning is made of (measured with
// bench_hostilepages: at 16,384 units the slowest kinds, head words and
// examples everywhere, take about 170 ms, at 32,768 units about 450 ms),
// and above any real entry (the longest has 9,861 units and 77 lines).
// Many short lines cost more than their length says (each is a paragraph
// of its own), so their number is bounded too.
constexpr qsizetype maxMeaningLength = 16384;
constexpr int maxMeaningLines = 1024;

// Cuts an overlong meaning at a line end where there is one, else between
// two characters, and says that it was cut.
QString boundedMeaning(QString text)
{
    qsizetype lineCut = -1;
    for (qsizetype i = 0, lines = 0; i < text.size() && i <= maxMeaningLength; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines == maxMeaningLines) {
            lineCut = i;
            break;
        }
    }
    if (lineCut < 0 && text.size() <= maxMeaningLength)
        return text;
    qsizetype cut = lineCut;
    if (cut < 0) {
        cut = text.lastIndexOf(QLatin1Char('\n'), maxMeaningLength);
        if (cut < maxMeaningLength / 2)
            cut = DictionaryStore::leftWhole(text, maxMeaningLength).size();
    }
    text.truncate(cut);
    return text + QStringLiteral("\n\u2026");
}

QString readTemplate()
{
    QFile file(QStringLiteral(":/assets/word.html"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A field of its own line in the plain-text page.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

// The rows of the same Bulgarian word written with other stress marks, or
// none: those whose text is the head word's without its marks.
QList<qint32> otherStresses(const QString &headWord, qint32 wordId, qint32 baseWordId)
{
    QList<qint32> ids;
    if (std::none_of(headWord.cbegin(), headWord.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
        return ids;
    const QString plain = DictionaryStore::withoutStressMarks(headWord);
    QString phrase = plain;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    DictionaryStore::Statement rows =
        DictionaryStore::prepareWordRows((QLatin1Char('"') + phrase + QLatin1Char('"')).toUtf8().constData());
    while (rows.step()) {
        const qint32 id = sqlite3_column_int(rows.get(), 0);
        const QString text = DictionaryStore::columnText(rows.get(), 1, DictionaryStore::headWordLength);
        if (id != wordId && id != baseWordId && text != headWord && DictionaryStore::withoutStressMarks(text) == plain)
            ids.append(id);
    }
    return ids;
}

} // namespace

namespace WordPage {

bool read(const QString &idText, Entry &entry, QStringList *dictionaryLinks)
{
    // Only bare hex digits: the number parser would also take "0x", "+" and spaces.
    const bool hexOnly = !idText.isEmpty() && std::all_of(idText.cbegin(), idText.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
    bool ok = false;
    const EntryKey key = hexOnly ? idText.toULongLong(&ok, 16) : 0;
    if (!ok || key == 0)
        return false;
    const qint32 wordId = qint32(quint32(key >> 32));

    // An interrupted statement ends like a stepping error: what was read stays.
    const DictionaryStore::Deadline deadline(DictionaryStore::pageDeadlineMs);
    DictionaryStore::Statement row = DictionaryStore::prepareEntry(key);
    if (!row.step())
        return false;
    sqlite3_stmt *stmt = row.get();

    entry = Entry();
    entry.headWord = DictionaryStore::columnText(stmt, 0, DictionaryStore::headWordLength);
    const qint32 baseWordId = sqlite3_column_int(stmt, 1);
    entry.transcription = DictionaryStore::columnText(stmt, 2, DictionaryStore::transcriptionLength);
    entry.dictionaryId = sqlite3_column_int(stmt, 3);
    const qint32 meaningId = sqlite3_column_int(stmt, 4);
    const QString meaningText = boundedMeaning(
        DictionaryStore::columnMeaning(stmt, 5, meaningId, DictionaryStore::MeaningExtent::WholeBuffer));
    entry.meaning = parseMeaning(meaningText, entry.headWord, entry.dictionaryId == 5);

    // The word's own rows, and the rows of its other stresses: a homograph
    // split by its stress (чета́, че́та) and its plain spelling (чета, in the
    // Bulgarian Dictionary and the Thesaurus) are one word there.
    QList<std::pair<qint32, qint32>> rows{{wordId, baseWordId}};
    const auto byDictionary = [](const Entry::Link &a, const Entry::Link &b) { return a.dictionaryId < b.dictionaryId; };
    for (const qint32 id : otherStresses(entry.headWord, wordId, baseWordId))
        rows.append({id, id});
    for (const auto &[id, base] : rows) {
        DictionaryStore::Statement others = DictionaryStore::prepareOtherDictionaryLinks(id, base, entry.dictionaryId);
        while (entry.otherDictionaries.size() < DictionaryStore::pageLinks && others.step()) {
            entry.otherDictionaries.append(
                {sqlite3_column_int(others.get(), 1),
                 makeWordLink(sqlite3_column_int(others.get(), 0), sqlite3_column_int(others.get(), 2))});
        }
    }
    std::stable_sort(entry.otherDictionaries.begin(), entry.otherDictionaries.end(), byDictionary);

    if (dictionaryLinks) {
        QList<Entry::Link> all;
        for (const auto &[id, base] : rows) {
            DictionaryStore::Statement links = DictionaryStore::prepareAllLinks(id, base);
            while (all.size() < DictionaryStore::pageLinks && links.step())
                all.append({sqlite3_column_int(links.get(), 1),
                            makeWordLink(sqlite3_column_int(links.get(), 0), sqlite3_column_int(links.get(), 2))});
        }
        std::stable_sort(all.begin(), all.end(), byDictionary);
        for (const Entry::Link &link : std::as_const(all))
            dictionaryLinks->append(link.link);
    }
    return true;
}

QString build(const QString &idText, QStringList *dictionaryLinks, Entry *shown)
{
    Entry local;
    Entry &entry = shown ? *shown : local;
    if (!read(idText, entry, dictionaryLinks))
        return QString();

    QString page = readTemplate();
    PageTemplate::expand(page, QStringLiteral("ICON"),
                         QStringLiteral("<img width=\"48\" height=\"48\" src=\"qrc:/assets/dict%1")
                                 .arg(entry.dictionaryId)
                             + QStringLiteral("_48.png\" />"));
    // Database text is escaped: a head word such as "R&D" or "a<b" must not become markup.
    PageTemplate::expand(page, QStringLiteral("WORD"), entry.headWord.toHtmlEscaped());
    if (!entry.transcription.isEmpty())
        PageTemplate::expand(page, QStringLiteral("TRANSCRIPTION"), betweenSlashes(entry.transcription).toHtmlEscaped());
    PageTemplate::expand(page, QStringLiteral("MEANING"), renderMeaning(entry.meaning));

    QString similar;
    for (const Entry::Link &other : entry.otherDictionaries) {
        similar += QStringLiteral("<a href=\"") + other.link
                   + QStringLiteral("\"><img src=\"qrc:/assets/dict%1_36.png\" /></a>&nbsp;").arg(other.dictionaryId);
    }
    PageTemplate::expand(page, QStringLiteral("SIMILAR"), similar);
    return page;
}

QString text(const QString &idText)
{
    Entry entry;
    if (!read(idText, entry))
        return QString();
    QString text;
    const QString dictionary = DictionaryStore::dictionaryName(entry.dictionaryId);
    if (!dictionary.isEmpty())
        text += QLatin1Char('[') + dictionary + QLatin1String("]\n");
    text += oneLine(entry.headWord) + QLatin1Char('\n');
    if (!entry.transcription.isEmpty())
        text += betweenSlashes(oneLine(entry.transcription)) + QLatin1Char('\n');
    const QString meaning = renderMeaningText(entry.meaning);
    if (!meaning.isEmpty())
        text += meaning + QLatin1Char('\n');
    if (!entry.otherDictionaries.isEmpty()) {
        text += QLatin1String("\nAlso in:\n");
        for (const Entry::Link &other : entry.otherDictionaries)
            text += QStringLiteral("  %1: %2\n").arg(DictionaryStore::dictionaryName(other.dictionaryId), other.link);
    }
    return text;
}

} // namespace WordPage
