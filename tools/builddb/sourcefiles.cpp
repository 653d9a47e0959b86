/*
 * Loads the builder's raw inputs into memory: plain and gzip files, dictd dictionaries, WordNet
 * index lines and the word tables compiled in as Qt resources. Files are read whole as bytes, and
 * their text goes through one line splitter before each reader picks its fields. The file readers
 * return false with an error text when a file cannot be opened, while the resource readers return
 * an empty result. missingSources stands apart: it only looks at the paths and says which packages
 * to install.
 */
#include "sources.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace SourceFiles {

bool readAll(const QString &path, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *data = file.readAll();
    return true;
}

bool readGzip(const QString &path, QByteArray *data, QString *error)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // Cleared first because the loop below appends, so nothing the caller left in the buffer
    // survives.
    data->clear();
    char buffer[1 << 16];
    for (;;) {
        const int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The message has to be copied before gzclose, which frees the state that gzerror's
            // string belongs to.
            int code = 0;
            *error = QStringLiteral("%1 is not a readable gzip file: %2").arg(path, QString::fromUtf8(gzerror(file, &code)));
            gzclose(file);
            return false;
        }
        if (n == 0)
            break;
        data->append(buffer, n);
    }
    gzclose(file);
    return true;
}

// The fields between the count and the offsets vary in number, so the offsets are taken from the
// end of the line. For "dog n 2 1 @ 2 1 00000001 00000002" the third field gives 2 senses, and the
// last two of the nine fields are the offsets. The outputs are written only on success.
bool wordNetIndexLine(const QString &line, QString *lemma, QStringList *offsets)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
        return false; // the licence
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = fields.size() >= 4;
    // With fewer than four fields ok is already false and nothing is parsed; otherwise toInt
    // clears ok when the field is not a number.
    const int senseCount = ok ? fields.at(2).toInt(&ok) : 0;
    if (!ok || senseCount < 1 || fields.size() < 4 + senseCount)
        return false;
    *lemma = fields.first();
    *offsets = fields.mid(fields.size() - senseCount);
    return true;
}

QStringList lines(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    text.remove(QLatin1Char('\r'));
    // Empty parts are kept, so text ending in a newline yields a last empty string, and empty
    // input yields a single one. Callers have to skip empty lines.
    return text.split(QLatin1Char('\n'));
}

namespace {

// dictd's base-64 numbers.
bool decodeNumber(const QString &text, qint64 *value)
{
    static const QString digits = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // Ten digits of 6 bits make at most 60 bits, so the value cannot overflow or turn negative,
    // and an offset plus a length still fits.
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 v = 0;
    for (const QChar c : text) {
        const qsizetype d = digits.indexOf(c);
        if (d < 0)
            return false;
        // The most significant digit comes first: "Bk" is 1 * 64 + 36 = 100.
        v = v * 64 + d;
    }
    *value = v;
    return true;
}

} // namespace

// Entries and the malformed count are added to what the Dictd already holds, so pass a fresh one
// for each dictionary.
bool readDictd(const QString &basePath, Dictd *dictd, QString *error)
{
    QByteArray index;
    if (!readAll(basePath + QStringLiteral(".index"), &index, error))
        return false;
    const QString plain = basePath + QStringLiteral(".dict");
    // The text must be loaded before the index is walked, because each entry is checked against
    // its size. A .dict that exists but cannot be opened is an error; the .dict.dz is not tried
    // instead.
    if (QFileInfo::exists(plain) ? !readAll(plain, &dictd->text, error)
                                 : !readGzip(basePath + QStringLiteral(".dict.dz"), &dictd->text, error))
        return false;
    for (const QString &line : lines(index)) {
        if (line.isEmpty() || line.startsWith(QStringLiteral("00database")) || line.startsWith(QStringLiteral("00-")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        DictdEntry entry;
        // The numbers are decoded before the range test uses them. An entry may end exactly at the
        // end of the text: with 100 bytes, offset 90 and length 10 pass, while length 11 is
        // counted as malformed.
        if (fields.size() < 3 || !decodeNumber(fields.at(1), &entry.offset) || !decodeNumber(fields.at(2), &entry.length)
            || entry.offset + entry.length > dictd->text.size() || entry.length <= 0) {
            ++dictd->malformed;
            continue;
        }
        entry.headWord = fields.at(0);
        dictd->entries.push_back(entry);
    }
    return true;
}

QStringList commonEnglishWords()
{
    QFile file(QStringLiteral(":/builddb/common-english-words.txt"));
    QStringList words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    for (const QString &line : lines(file.readAll())) {
        // A # marks a comment only in the first column, since that test looks at the untrimmed
        // line.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            words.append(line.trimmed());
    }
    return words;
}

// The rows of one of the project's reviewed tables, compiled in: each line
// that is not blank or a # comment, split on tabs and trimmed, if it has at
// least the fields the table needs.
static QList<QStringList> reviewedRows(const QString &resource, qsizetype fields)
{
    QFile file(resource);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QString &line : lines(file.readAll())) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splitting comes before trimming, so empty fields keep their position and count towards
        // the required number.
        QStringList row = line.split(QLatin1Char('\t'));
        for (QString &field : row)
            field = field.trimmed();
        if (row.size() >= fields)
            rows.append(row);
    }
    return rows;
}

std::map<QString, QList<QPair<QString, QStringList>>> reviewedStress()
{
    std::map<QString, QList<QPair<QString, QStringList>>> out;
    // The third column is optional: value(2) gives an empty string when it is absent, and so an
    // empty list of English words. Rows of the same word are appended in file order, which callers
    // rely on for the first stress.
    for (const QStringList &row : reviewedRows(QStringLiteral(":/builddb/bulgarian-stress.txt"), 2))
        out[row.at(0)].append({row.at(1), row.value(2).split(QLatin1Char('|'), Qt::SkipEmptyParts)});
    return out;
}

QHash<QString, QString> reviewedFirstTranslations()
{
    QHash<QString, QString> out;
    // The tab in the key cannot occur inside either field, as the rows were split on it. When a
    // key repeats, the last row wins.
    for (const QStringList &row : reviewedRows(QStringLiteral(":/builddb/english-first-translations.txt"), 3))
        out.insert(row.at(0) + QLatin1Char('\t') + row.at(1), row.at(2));
    return out;
}

QHash<QString, QString> reviewedFormOwners()
{
    QHash<QString, QString> out;
    for (const QStringList &row : reviewedRows(QStringLiteral(":/builddb/bulgarian-form-owners.txt"), 2))
        out.insert(row.at(0), row.at(1));
    return out;
}

} // namespace SourceFiles

// Reports each package once, naming its first missing file in list order, even if several of its
// files are absent.
QStringList missingSources(const SourcePaths &paths)
{
    struct Need {
        QString path;
        const char *package;
        const char *dictionary;
    };
    const QList<Need> needs = {
        {paths.freeDict + QStringLiteral(".index"), "dict-freedict-eng-bul", "dictionaries English / Bulgarian and Bulgarian / English"},
        {QFileInfo::exists(paths.freeDict + QStringLiteral(".dict")) ? paths.freeDict + QStringLiteral(".dict")
                                                                     : paths.freeDict + QStringLiteral(".dict.dz"),
         "dict-freedict-eng-bul", "dictionaries English / Bulgarian and Bulgarian / English"},
        {paths.gcide + QStringLiteral(".index"), "dict-gcide", "common words of the English Dictionary"},
        {QFileInfo::exists(paths.gcide + QStringLiteral(".dict")) ? paths.gcide + QStringLiteral(".dict")
                                                                  : paths.gcide + QStringLiteral(".dict.dz"),
         "dict-gcide", "common words of the English Dictionary"},
        {paths.computerTerms, "bgoffice-computer-terms", "dictionaries English / Bulgarian and Bulgarian / English"},
        {paths.englishWords, "wamerican", "inflected forms of the English Dictionary"},
        {paths.hunspell + QStringLiteral(".aff"), "hunspell-bg", "dictionary Bulgarian Dictionary"},
        {paths.hunspell + QStringLiteral(".dic"), "hunspell-bg", "dictionary Bulgarian Dictionary"},
        {paths.bulgarianWords, "wbulgarian", "inflected forms of the Bulgarian Dictionary"},
        {paths.thesaurus, "mythes-bg", "dictionary Bulgarian Thesaurus"},
        {paths.cmuDict, "festlex-cmu", "transcriptions of the English words"},
    };
    QList<Need> all = needs;
    for (const char *pos : {"noun", "verb", "adj", "adv"}) {
        // Each pattern is filled in per part of speech, so "noun" gives /index.noun, /data.noun
        // and /noun.exc.
        for (const char *file : {"/index.%1", "/data.%1", "/%1.exc"}) {
            all.append({paths.wordNet + QString::fromLatin1(file).arg(QLatin1String(pos)), "wordnet-base",
                        "dictionary English Dictionary"});
        }
    }
    QStringList messages;
    QStringList reported;
    for (const Need &need : std::as_const(all)) {
        if (QFileInfo(need.path).isFile() || reported.contains(QLatin1String(need.package)))
            continue;
        reported.append(QLatin1String(need.package));
        messages.append(QStringLiteral("%1 is missing: install the Debian package %2 (it feeds the %3)")
                            .arg(need.path, QLatin1String(need.package), QLatin1String(need.dictionary)));
    }
    return messages;
}
