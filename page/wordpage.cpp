#include "page/wordpage.h"

#include "links/links.h"
#include "meaning/meaning.h"
#include "page/pagetemplate.h"
#include "store/dictionarystore.h"

#include <QFile>

#include <algorithm>

#include <sqlite3.h>

namespace {

// Finalises the statement on every way out of the page builder.
struct Statement {
    sqlite3_stmt *stmt;
    explicit Statement(sqlite3_stmt *s) : stmt(s) {}
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
};

// Far above any real entry (the longest is about 10,000 characters); a page
// of megabytes would freeze the browser view for as long as it lays it out.
constexpr qsizetype maxMeaningLength = 65536;

// Cuts an overlong meaning at a line end where there is one, else between
// two characters, and says that it was cut.
QString boundedMeaning(QString text)
{
    if (text.size() <= maxMeaningLength)
        return text;
    qsizetype cut = text.lastIndexOf(QLatin1Char('\n'), maxMeaningLength);
    if (cut < maxMeaningLength / 2) {
        cut = maxMeaningLength;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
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

} // namespace

namespace WordPage {

QString build(const QString &idText, QStringList *dictionaryLinks)
{
    // Only bare hex digits: the number parser would also take "0x", "+" and spaces.
    const bool hexOnly = !idText.isEmpty() && std::all_of(idText.cbegin(), idText.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    });
    bool ok = false;
    const EntryKey key = hexOnly ? idText.toULongLong(&ok, 16) : 0;
    if (!ok || key == 0)
        return QString();
    const qint32 wordId = qint32(quint32(key >> 32));

    Statement entry(DictionaryStore::prepareEntry(key));
    if (!entry.stmt || sqlite3_step(entry.stmt) != SQLITE_ROW)
        return QString();

    const QString headWord = DictionaryStore::columnText(entry.stmt, 0);
    const qint32 baseWordId = sqlite3_column_int(entry.stmt, 1);
    const QString transcription = DictionaryStore::columnText(entry.stmt, 2);
    const qint32 dictionaryId = sqlite3_column_int(entry.stmt, 3);
    const qint32 meaningId = sqlite3_column_int(entry.stmt, 4);
    const QString meaningText = boundedMeaning(DictionaryStore::columnMeaning(entry.stmt, 5, meaningId, true));

    QString page = readTemplate();
    PageTemplate::expand(page, QStringLiteral("ICON"),
                         QStringLiteral("<img width=\"48\" height=\"48\" src=\"qrc:/assets/dict%1")
                                 .arg(dictionaryId)
                             + QStringLiteral("_48.png\" />"));
    // Database text is escaped: a head word such as "R&D" or "a<b" must not become markup.
    PageTemplate::expand(page, QStringLiteral("WORD"), headWord.toHtmlEscaped());
    if (!transcription.isEmpty())
        PageTemplate::expand(page, QStringLiteral("TRANSCRIPTION"), transcription.toHtmlEscaped());
    const bool wordNetMode = dictionaryId == 5;
    PageTemplate::expand(page, QStringLiteral("MEANING"),
                         renderMeaning(parseMeaning(meaningText, headWord, wordNetMode)));

    QString similar;
    {
        Statement others(DictionaryStore::prepareOtherDictionaryLinks(wordId, baseWordId, dictionaryId));
        while (others.stmt && sqlite3_step(others.stmt) == SQLITE_ROW) {
            similar += QStringLiteral("<a href=\"")
                       + makeWordLink(sqlite3_column_int(others.stmt, 0), sqlite3_column_int(others.stmt, 2))
                       + QStringLiteral("\"><img src=\"qrc:/assets/dict%1_36.png\" /></a>&nbsp;")
                             .arg(sqlite3_column_int(others.stmt, 1));
        }
    }
    PageTemplate::expand(page, QStringLiteral("SIMILAR"), similar);

    if (dictionaryLinks) {
        Statement all(DictionaryStore::prepareAllLinks(wordId, baseWordId));
        while (all.stmt && sqlite3_step(all.stmt) == SQLITE_ROW)
            dictionaryLinks->append(makeWordLink(sqlite3_column_int(all.stmt, 0), sqlite3_column_int(all.stmt, 2)));
    }
    return page;
}

} // namespace WordPage
