#include "search/search.h"

#include "links/links.h"
#include "store/dictionarystore.h"


#include <QHash>

#include <algorithm>
#include <utility>

#include <sqlite3.h>

namespace {

constexpr int rowLimit = 100;
constexpr int previewLength = 160;
constexpr int maxFullTextWords = 8;
// The preview reads only a prefix of a blob: flattening only shrinks text,
// so a prefix that still gives more than 160 units gives the same preview as
// the whole blob. Nearly every meaning gives that from its first few hundred
// bytes; the rest get a second, longer read. Every real meaning's first 2048
// bytes give well over 160 units, so a megabyte meaning costs no more than a
// short one.
constexpr qsizetype firstPreviewBytes = 512;
constexpr qsizetype previewBytes = 2048;

// Shows text as shownText would and flattens each run of line feeds and
// carriage returns to one space (the expression "[\n\r]+"), unit by
// unit, until the preview is known to be cut.
class PreviewWriter
{
public:
    PreviewWriter()
        : m_preview(previewLength + 4, Qt::Uninitialized), m_out(m_preview.data()), m_full(m_out + previewLength + 1)
    {
    }

    // False once the preview is full: more than 160 units.
    bool put(QChar c) { return DictionaryStore::notShown(c, m_marks) || putShown(c); }

    bool cut() const { return m_out == m_full; }

    // The bytes from p on, as put would take them one by one, while they are
    // ASCII other than zero (or, in the second, whole two-byte UTF-8
    // characters) and the preview is not full; returns where it stopped.
    // Nearly all text is such runs, and through them the state stays in
    // registers.
    const unsigned char *putAsciiRun(const unsigned char *p, const unsigned char *end)
    {
        QChar *out = m_out;
        bool inRun = m_inRun;
        const unsigned char *const start = p;
        while (p < end && out < m_full) {
            const unsigned char b = *p;
            if (b == 0 || b >= 0x80)
                break;
            ++p;
            write(out, inRun, QChar(char16_t(b)));
        }
        if (p != start)
            m_marks = 0;
        m_out = out;
        m_inRun = inRun;
        return p;
    }

    const unsigned char *putTwoByteRun(const unsigned char *p, const unsigned char *end)
    {
        QChar *out = m_out;
        int marks = m_marks;
        bool inRun = m_inRun;
        while (end - p >= 2 && out < m_full) {
            const unsigned char b = p[0];
            const unsigned char next = p[1];
            if (b < 0xc2 || b > 0xdf || (next & 0xc0) != 0x80)
                break;
            p += 2;
            // U+0080 to U+07FF: no line break among them.
            const QChar c(char16_t((b & 0x1f) << 6 | (next & 0x3f)));
            if (!DictionaryStore::notShown(c, marks)) {
                *out++ = c;
                inRun = false;
            }
        }
        m_out = out;
        m_marks = marks;
        m_inRun = inRun;
        return p;
    }

    QString finish(bool *cut)
    {
        QChar *const begin = m_preview.data();
        *cut = this->cut();
        if (*cut) {
            // At most 160 units, not splitting a surrogate pair, then "...".
            m_out = begin + previewLength;
            if (m_out[-1].isHighSurrogate() && m_out->isLowSurrogate())
                --m_out;
            for (int i = 0; i < 3; ++i)
                *m_out++ = QLatin1Char('.');
        }
        m_preview.truncate(m_out - begin);
        return std::move(m_preview);
    }

private:
    // A shown character at out; inRun tells whether out follows a separator.
    static void write(QChar *&out, bool &inRun, QChar c)
    {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (!inRun)
                *out++ = QLatin1Char(' ');
            inRun = true;
        } else {
            *out++ = c;
            inRun = false;
        }
    }

    bool putShown(QChar c)
    {
        write(m_out, m_inRun, c);
        return !cut();
    }

    // Written in place: appending unit by unit cost more than the search.
    QString m_preview;
    QChar *m_out;
    QChar *const m_full;
    int m_marks = 0;
    bool m_inRun = false;
};

QString flattenedPreview(const QString &meaningText, bool *cut)
{
    PreviewWriter writer;
    for (const QChar c : meaningText) {
        if (!writer.put(c))
            break;
    }
    return writer.finish(cut);
}

// The preview of a row's meaning blob, decoded only as far as the preview
// needs (a few hundred bytes, at most previewBytes). Valid UTF-8 only: on
// anything else it gives false, and the caller reads the row as Qt decodes it.
bool fastPreview(sqlite3_stmt *row, int column, qint32 meaningId, QString *preview)
{
    const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(row, column));
    const int total = sqlite3_column_bytes(row, column);
    const int n = int(std::min<qsizetype>(total, previewBytes));
    if (!blob || n < 1) {
        *preview = QString();
        return true;
    }
    // Unscrambled in blocks as the reading goes; a block starts at a multiple
    // of 4, where the key starts again.
    constexpr int block = 128;
    unsigned char bytes[previewBytes];
    int decoded = 0;
    // Makes the bytes up to end readable; false beyond the prefix read.
    const auto need = [&](int end) {
        if (end > n)
            return false;
        if (end > decoded) {
            const int upTo = std::min(n, std::max(end, decoded + block));
            DictionaryStore::decodeMeaningBlob(blob + decoded, upTo - decoded, bytes + decoded, meaningId);
            decoded = upTo;
        }
        return true;
    };
    PreviewWriter writer;
    int i = 0;
    // Qt's decoding drops a byte order mark at the start.
    if (need(3) && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        i = 3;
    bool room = true;
    while (room && i < n) {
        need(i + 1);
        // Most text is runs of ASCII, and of Cyrillic letters.
        i = int(writer.putAsciiRun(bytes + i, bytes + decoded) - bytes);
        i = int(writer.putTwoByteRun(bytes + i, bytes + decoded) - bytes);
        room = !writer.cut();
        if (!room || i >= n)
            break;
        if (i == decoded)
            continue;
        const unsigned char b = bytes[i];
        if (b == 0)
            break; // the text ends at its first zero byte
        if (b < 0x80)
            continue; // ASCII after two-byte characters
        const int length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
        if (length == 0)
            return false;
        if (!need(i + length)) {
            // Cut off by the prefix read: the preview ends before it.
            if (n < total)
                break;
            return false;
        }
        char32_t c = b & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3f);
        }
        // Overlong, a surrogate, or beyond U+10FFFF.
        if ((length == 3 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) || (length == 4 && (c < 0x10000 || c > 0x10ffff)))
            return false;
        i += length;
        if (QChar::requiresSurrogates(c))
            room = writer.put(QChar(QChar::highSurrogate(c))) && writer.put(QChar(QChar::lowSurrogate(c)));
        else
            room = writer.put(QChar(char16_t(c)));
    }
    bool cut = false;
    *preview = writer.finish(&cut);
    return true;
}

struct ScoredHit {
    SearchHit hit;
    qint32 score;
    qint32 entry; // links.rowid
};

// The hits of a prepared search or meanings statement, in row order, each
// scored by score(word).
template<typename Score>
QList<ScoredHit> readHits(DictionaryStore::Statement &stmt, Score score)
{
    QList<ScoredHit> scored;
    scored.reserve(rowLimit);
    while (stmt.step()) {
        sqlite3_stmt *row = stmt.get();
        SearchHit hit;
        hit.word = DictionaryStore::columnText(row, 0, DictionaryStore::headWordLength);
        const qint32 wordId = sqlite3_column_int(row, 1);
        hit.dictionaryId = sqlite3_column_int(row, 4);
        const qint32 meaningId = sqlite3_column_int(row, 5);
        if (!fastPreview(row, 6, meaningId, &hit.preview)) {
            bool cut = false;
            bool whole = true;
            hit.preview = flattenedPreview(
                DictionaryStore::columnMeaningPrefix(row, 6, meaningId, firstPreviewBytes, &whole), &cut);
            if (!cut && !whole)
                hit.preview = flattenedPreview(
                    DictionaryStore::columnMeaningPrefix(row, 6, meaningId, previewBytes, &whole), &cut);
        }
        const qint32 entry = sqlite3_column_int(row, 7);
        hit.link = makeWordLink(wordId, entry);
        const qint32 s = score(hit.word);
        scored.append({std::move(hit), s, entry});
    }
    return scored;
}

// The hits in their order, each entry once: a form with a row of its own
// shows its base word's entries again, right after them.
QList<SearchHit> distinctHits(QList<ScoredHit> &&scored)
{
    QList<SearchHit> hits;
    hits.reserve(scored.size());
    QHash<qint32, bool> seen;
    seen.reserve(scored.size());
    for (ScoredHit &s : scored) {
        if (!std::exchange(seen[s.entry], true))
            hits.append(std::move(s.hit));
    }
    return hits;
}

} // namespace

QByteArray buildMatchExpression(const QString &text)
{
    QString phrase = text;
    phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (QLatin1Char('"') + phrase + QLatin1String("\"*")).toUtf8();
}

int hitScore(const QString &query, const QString &written)
{
    // A head word written with its stress mark (и́мам) fits as its letters do.
    QString word = written;
    if (word.contains(QChar(0x0301)) || word.contains(QChar(0x0300))) {
        word.remove(QChar(0x0301));
        word.remove(QChar(0x0300));
    }
    const qsizetype shorter = std::min(query.size(), word.size());
    qsizetype p = 0;
    while (p < shorter && query.at(p) == word.at(p))
        ++p;
    int score = int(p);
    if (p == query.size()) {
        const qsizetype extra = word.size() - query.size();
        if (extra < 50)
            score += int(50 - extra);
    }
    return score;
}

QString shapePreview(const QString &meaningText)
{
    bool cut = false;
    return flattenedPreview(meaningText, &cut);
}

QList<SearchHit> searchWords(const QString &text, int &rowCount, int mode)
{
    return searchMatching(buildMatchExpression(text), {text}, rowCount, mode);
}

QList<SearchHit> searchMatching(const QByteArray &match, const QStringList &texts, int &rowCount, int mode)
{
    rowCount = 0;
    // An interrupted statement ends like a stepping error: the hits read so far stay.
    const DictionaryStore::Deadline deadline(DictionaryStore::searchDeadlineMs);
    DictionaryStore::Statement stmt = DictionaryStore::prepareSearch(match.constData(), mode, rowLimit);
    if (!stmt)
        return {};
    QList<ScoredHit> scored = readHits(stmt, [&texts](const QString &word) {
        int best = 0;
        for (const QString &text : texts)
            best = std::max(best, hitScore(text, word));
        return best;
    });
    std::stable_sort(scored.begin(), scored.end(),
                     [](const ScoredHit &a, const ScoredHit &b) { return a.score > b.score; });
    QList<SearchHit> hits = distinctHits(std::move(scored));
    rowCount = int(hits.size());
    return hits;
}

QList<SearchHit> searchMeanings(const QString &text, int &rowCount)
{
    rowCount = 0;
    const QByteArray match = fullTextExpression(text);
    if (match.isEmpty())
        return {};
    const DictionaryStore::Deadline deadline(DictionaryStore::searchDeadlineMs);
    DictionaryStore::Statement stmt = DictionaryStore::prepareFullText(match.constData(), rowLimit);
    if (!stmt)
        return {};
    // Already in the order of relevance.
    QList<SearchHit> hits = distinctHits(readHits(stmt, [](const QString &) { return 0; }));
    rowCount = int(hits.size());
    return hits;
}

QStringList fullTextWords(const QString &text)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty() && !words.contains(word) && words.size() < maxFullTextWords)
            words.append(word);
        word.clear();
    };
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            word += c;
        else if (!c.isMark())
            flush(); // stress marks and accents are no word break
    }
    flush();
    return words;
}

QByteArray fullTextExpression(const QString &text)
{
    QStringList phrases;
    for (const QString &word : fullTextWords(text))
        phrases.append(QLatin1Char('"') + word + QLatin1Char('"'));
    return phrases.join(QLatin1Char(' ')).toUtf8();
}
