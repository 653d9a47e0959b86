#include "hostiledb.h"

#include "fixturedb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QVariant>

#include <sqlite3.h>
#include <sys/stat.h>
#include <utime.h>

#include <climits>
#include <functional>

namespace Hostile {

namespace {

// A value of any SQLite type; texts and blobs are raw bytes.
struct Value {
    enum Kind { Null, Int, Real, Text, Blob } kind = Null;
    qint64 i = 0;
    double r = 0;
    QByteArray bytes;
};
Value null() { return {}; }
Value num(qint64 i) { return {Value::Int, i, 0, {}}; }
Value real(double r) { return {Value::Real, 0, r, {}}; }
Value text(const QByteArray &b) { return {Value::Text, 0, 0, b}; }
Value blob(const QByteArray &b) { return {Value::Blob, 0, 0, b}; }
// A meaning blob as the database builder writes it.
Value meaning(const QByteArray &plain, qint32 meaningId) { return blob(Fixture::scramble(plain, meaningId)); }

class Writer
{
public:
    Writer(const QString &path, QString *error) : m_error(error)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            fail();
    }
    ~Writer() { sqlite3_close(m_db); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool ok() const { return m_ok; }
    sqlite3 *db() const { return m_db; }

    Writer &exec(const char *sql)
    {
        if (m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
        return *this;
    }

    Writer &insert(const char *sql, const QList<Value> &values)
    {
        if (!m_ok)
            return *this;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail();
            return *this;
        }
        int index = 1;
        for (const Value &v : values) {
            switch (v.kind) {
            case Value::Null: sqlite3_bind_null(stmt, index); break;
            case Value::Int: sqlite3_bind_int64(stmt, index, v.i); break;
            case Value::Real: sqlite3_bind_double(stmt, index, v.r); break;
            case Value::Text:
                sqlite3_bind_text(stmt, index, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            case Value::Blob:
                // A zero-length blob stays a blob, not NULL.
                sqlite3_bind_blob(stmt, index, v.bytes.isEmpty() ? "" : v.bytes.constData(), int(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            ++index;
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail();
        sqlite3_finalize(stmt);
        return *this;
    }

    // The tables as the application reads them, with untyped columns so
    // that any value can be stored.
    Writer &untypedSchema()
    {
        return exec("CREATE TABLE words(_id, word, inflection_of, transcription);"
                    "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
                    "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
                    "CREATE TABLE meanings(_id, meaning_blob);");
    }
    // A word with its index row; the index row needs an integer rowid.
    Writer &word(const Value &id, const Value &word, const Value &inflectionOf, const Value &transcription)
    {
        insert("INSERT INTO words VALUES (?1, ?2, ?3, ?4)", {id, word, inflectionOf, transcription});
        if (id.kind == Value::Int)
            insert("INSERT INTO words_fts(rowid, word) VALUES (?1, ?2)", {id, word});
        return *this;
    }
    Writer &link(qint64 rowId, const Value &wordId, const Value &dictionaryId, const Value &meaningId)
    {
        return insert("INSERT INTO links(rowid, word_id, dictionary_id, meaning_id) VALUES (?1, ?2, ?3, ?4)",
                      {num(rowId), wordId, dictionaryId, meaningId});
    }
    Writer &meaningRow(const Value &id, const Value &blobValue)
    {
        return insert("INSERT INTO meanings VALUES (?1, ?2)", {id, blobValue});
    }
    // One word with one entry in one dictionary; ids of the same number.
    Writer &entry(qint64 id, const QByteArray &head, const QByteArray &transcription, const QByteArray &plainMeaning,
                  qint64 dictionaryId = 1)
    {
        word(num(id), text(head), num(0), text(transcription));
        link(id, num(id), num(dictionaryId), num(id));
        return meaningRow(num(id), meaning(plainMeaning, qint32(id)));
    }

private:
    void fail()
    {
        if (m_ok && m_error)
            *m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        m_ok = false;
    }

    sqlite3 *m_db = nullptr;
    QString *m_error;
    bool m_ok = true;
};

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Deterministic noise, the same on every run.
QByteArray noise(qsizetype n, quint32 seed)
{
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// A small well-formed dictionary, the base of the damaged files.
bool writeSound(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    w.exec("BEGIN");
    for (int i = 1; i <= 300; ++i)
        w.entry(i, "apple" + QByteArray::number(i), "ˈæpəl", "n.\n1. a fruit\n2. \"an apple a day\"", 1 + i % 5);
    w.exec("COMMIT");
    return w.ok();
}

bool readBack(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

bool notSqlite(const QString &path, QString *error)
{
    return writeBytes(path, QByteArray("This is no database, only some words.\n").repeated(200), error);
}

bool emptyFile(const QString &path, QString *error)
{
    return writeBytes(path, QByteArray(), error);
}

bool noise64k(const QString &path, QString *error)
{
    return writeBytes(path, noise(65536, 7), error);
}

// A valid header followed by pages of noise.
bool damagedPages(const QString &path, QString *error)
{
    QByteArray bytes;
    if (!writeSound(path, error) || !readBack(path, bytes, error))
        return false;
    const QByteArray garbage = noise(bytes.size() - 4096, 11);
    bytes.replace(4096, garbage.size(), garbage);
    return writeBytes(path, bytes, error);
}

bool truncated(const QString &path, QString *error)
{
    QByteArray bytes;
    if (!writeSound(path, error) || !readBack(path, bytes, error))
        return false;
    return writeBytes(path, bytes.left(bytes.size() / 3 + 17), error);
}

bool noTables(const QString &path, QString *error)
{
    Writer w(path, error);
    w.exec("CREATE TABLE gone(x); DROP TABLE gone; PRAGMA user_version = 7;");
    return w.ok();
}

bool otherTables(const QString &path, QString *error)
{
    Writer w(path, error);
    w.exec("CREATE TABLE dictionary(word TEXT, meaning TEXT);"
           "INSERT INTO dictionary VALUES ('cat', 'a small animal');");
    return w.ok();
}

bool noIndex(const QString &path, QString *error)
{
    Writer w(path, error);
    w.exec("CREATE TABLE words(_id, word, inflection_of, transcription);"
           "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
           "CREATE TABLE meanings(_id, meaning_blob);");
    w.insert("INSERT INTO words VALUES (1, 'cat', 0, 'kæt')", {});
    w.link(1, num(1), num(1), num(1)).meaningRow(num(1), meaning("n. a cat", 1));
    return w.ok();
}

// words_fts is an ordinary table, so MATCH has nothing to work with.
bool plainIndex(const QString &path, QString *error)
{
    Writer w(path, error);
    w.exec("CREATE TABLE words(_id, word, inflection_of, transcription);"
           "CREATE TABLE words_fts(word);"
           "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
           "CREATE TABLE meanings(_id, meaning_blob);");
    w.insert("INSERT INTO words VALUES (1, 'cat', 0, 'kæt')", {});
    w.insert("INSERT INTO words_fts(rowid, word) VALUES (1, 'cat')", {});
    w.link(1, num(1), num(1), num(1)).meaningRow(num(1), meaning("n. a cat", 1));
    return w.ok();
}

// The index names a module this SQLite does not have.
bool unknownModule(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema().entry(1, "cat", "kæt", "n. a cat");
    w.exec("PRAGMA writable_schema = ON;"
           "UPDATE sqlite_master SET sql = 'CREATE VIRTUAL TABLE words_fts USING nosuchmodule(word)' "
           "WHERE name = 'words_fts';"
           "PRAGMA writable_schema = OFF;");
    return w.ok();
}

// The columns exist, but under other names than the ones read.
bool wrongColumns(const QString &path, QString *error)
{
    Writer w(path, error);
    w.exec("CREATE TABLE words(id, text, base, ipa);"
           "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
           "CREATE TABLE links(word, dictionary, meaning);"
           "CREATE TABLE meanings(id, blob);"
           "INSERT INTO words VALUES (1, 'cat', 0, 'kæt');"
           "INSERT INTO words_fts(rowid, word) VALUES (1, 'cat');");
    return w.ok();
}

bool wrongTypes(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // Integers as texts and reals, texts as integers and blobs, blobs as texts.
    w.word(num(1), num(42), text("one"), blob(noise(9, 3)));
    w.word(num(2), blob("cat\x01\x02"), real(2.75), num(-5));
    w.word(num(3), text("cat"), text("3"), real(1e308));
    w.word(text("4"), text("cattle"), num(0), text(""));
    w.word(real(5.5), text("catalogue"), num(0), null());
    w.link(1, text("1"), text("one"), real(1.9));
    w.link(2, real(2.0), real(5.0), text("2"));
    w.link(3, num(3), text("5"), num(3));
    w.link(4, blob("\x04"), num(2), num(4));
    w.meaningRow(real(1.0), text("n. not a blob at all"));
    w.meaningRow(text("2"), num(123456789));
    w.meaningRow(num(3), real(3.14159));
    w.meaningRow(num(4), text(QByteArray("\xff\xfe\x00\x01", 4)));
    return w.ok();
}

bool nullsEverywhere(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    for (int i = 0; i < 3; ++i) {
        w.insert("INSERT INTO words VALUES (NULL, NULL, NULL, NULL)", {});
        w.insert("INSERT INTO words_fts(rowid, word) VALUES (?1, NULL)", {num(1000 + i)});
        w.insert("INSERT INTO links(rowid, word_id, dictionary_id, meaning_id) VALUES (?1, NULL, NULL, NULL)",
                 {num(1000 + i)});
        w.insert("INSERT INTO meanings VALUES (NULL, NULL)", {});
    }
    // Rows that can be found, with NULL in every column that is read.
    w.word(num(1), text("cat"), null(), null());
    w.word(num(2), text("catkin"), null(), null());
    w.link(1, num(1), null(), null());
    w.link(2, num(2), null(), num(2));
    w.meaningRow(num(2), null());
    w.meaningRow(null(), meaning("n. lost", 0));
    return w.ok();
}

bool blobSizes(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    const QList<int> sizes{0, 1, 2, 3, 5, 7, 9, 4095, 4097};
    int id = 1;
    for (int size : sizes) {
        w.word(num(id), text("blob" + QByteArray::number(size)), num(0), text("b"));
        w.link(id, num(id), num(1 + id % 5), num(id));
        w.meaningRow(num(id), size % 2 ? blob(noise(size, quint32(size))) : meaning(QByteArray(size, 'x'), id));
        ++id;
    }
    // Several megabytes: one of readable structure, one of noise.
    QByteArray big;
    for (int i = 1; big.size() < 6 * 1024 * 1024; ++i)
        big += QByteArray::number(i % 1000) + ". sense \"blobby example\" <b>&</b>\n";
    w.word(num(100), text("blobby"), num(0), text("ˈblɒbi"));
    w.link(100, num(100), num(5), num(100));
    w.meaningRow(num(100), meaning(big, 100));
    w.word(num(101), text("blobnoise"), num(0), text(""));
    w.link(101, num(101), num(2), num(101));
    w.meaningRow(num(101), blob(noise(5 * 1024 * 1024 + 3, 5)));
    return w.ok();
}

bool idLimits(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    const QList<qint64> ids{INT_MAX,         INT_MIN,          -1,        0, 0x80000000LL, 0xffffffffLL,
                            0x100000000LL + 7, 0x7fffffffffffffffLL, LLONG_MIN + 1};
    int n = 0;
    for (qint64 id : ids) {
        const QByteArray head = "limit" + QByteArray::number(n++);
        w.word(num(id), text(head), num(id), text("l"));
        w.link(id, num(id), num(1 + n % 5), num(id));
        w.meaningRow(num(id), meaning("n. at the edge " + head, qint32(id)));
    }
    // Ids that alias a small one when read as 32 bits.
    w.word(num(7), text("limitseven"), num(0x100000000LL + 7), text(""));
    w.link(7, num(7), num(3), num(7));
    w.meaningRow(num(7), meaning("the low bits of a larger id", 7));
    return w.ok();
}

bool htmlEverywhere(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    w.entry(1, "<script>alert(1)</script>", "<b>bold</b>",
            "<script>alert(2)</script>\nI. <i>n.</i>\n1. (<b>x</b>) <img src=\"http://example.invalid/x.png\">\n"
            "2. \"<a href=\"lexmere://word?id=100000001\">link</a>\" &amp; &lt;\n</p></body></html><table>",
            5);
    w.entry(2, "<img src=x onerror=alert(1)>", "</p><h1>", "<style>*{display:none}</style>", 1);
    w.entry(3, "<a href=\"http://example.invalid/\">script</a>", "\"><iframe>",
            "\"<span class=\"headword\">script</span>\"", 2);
    w.entry(4, "script&amp;", "&nbsp;&#60;", "&#x3c;b&#x3e; &lt;/p&gt;", 3);
    w.link(5, num(1), num(2), num(2)); // the first word also in dictionary 2
    return w.ok();
}

bool templateMarkers(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    w.entry(1, "<!--TEMPLATE:MEANING|-->", "<!--TEMPLATE:SIMILAR<a href=\"http://example.invalid/\">|</a>-->",
            "marker <!--TEMPLATE:WORD|--> in the meaning\n1. <!--TEMPLATE:TRANSCRIPTION|-->", 5);
    w.entry(2, "template <!--TEMPLATE:ICON", "-->", "<!-- unclosed comment", 1);
    w.entry(3, "template|-->", "|", "<!--TEMPLATE:SIMILAR|--> -->", 2);
    w.entry(4, "template<!--", "<!--TEMPLATE:", "-->\"<!--TEMPLATE:MEANING<p>|</p>-->\"", 4);
    return w.ok();
}

bool nulBytes(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    const QByteArray nul(1, '\0');
    w.entry(1, "nul" + nul + "<b>hidden</b>", "tr" + nul + "<i>", "before" + nul + "<script>after</script>" + nul, 1);
    w.entry(2, nul + "nulfirst", nul, nul + nul + nul, 5);
    w.entry(3, "nullast" + nul, "x" + nul, "1. sense" + nul + "\n2. \"ex" + nul + "ample\"", 5);
    return w.ok();
}

bool invalidUtf8(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    w.entry(1, "bad\xff\xfe", "\xc0\xaf", "\xed\xa0\x80 lone surrogate \xf4\x90\x80\x80 beyond \xe2\x82", 1);
    w.entry(2, "badc\xc3", "\x80\x80", "I. n.\n1. \xf0\x9f\x98 cut \"\xff<\xfe\"", 5);
    w.entry(3, "bad\xe2\x80\xae" "evil", "\xef\xbb\xbf", "\x1b[31m\x07\x08 control", 2);
    return w.ok();
}

// The inflection of a word is itself, links point nowhere, dictionary ids
// outside 1 to 5, and a word with many links.
bool tangledLinks(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    w.word(num(1), text("loop"), num(1), text("l"));
    w.word(num(2), text("loopback"), num(3), text(""));
    w.word(num(3), text("loophole"), num(2), text(""));
    w.meaningRow(num(1), meaning("n. a loop", 1));
    const QList<qint64> dictionaries{0, 6, -1, 2147483647, 1, 2, 3, 4, 5};
    qint64 row = 1;
    for (qint64 d : dictionaries)
        w.link(row++, num(1), num(d), num(1));
    w.link(row++, num(2), num(1), num(999)); // no such meaning
    w.link(row++, num(999), num(1), num(1)); // no such word
    w.link(row++, num(3), num(2), num(1));
    for (int i = 0; i < 200; ++i)
        w.link(row++, num(2), num(1 + i % 5), num(1));
    return w.ok();
}

// More matching rows than the search reads.
bool manyRows(const QString &path, QString *error)
{
    Writer w(path, error);
    // Typed and indexed like a real database: without indexes every search
    // would scan the links once per matching word.
    w.exec("CREATE TABLE words(_id INTEGER PRIMARY KEY, word TEXT, inflection_of INTEGER, transcription TEXT);"
           "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
           "CREATE TABLE links(_id INTEGER PRIMARY KEY, word_id INTEGER, dictionary_id INTEGER, meaning_id INTEGER);"
           "CREATE TABLE meanings(_id INTEGER PRIMARY KEY, meaning_blob BLOB);"
           "CREATE INDEX links_by_word ON links(word_id);");
    w.exec("BEGIN");
    for (int i = 1; i <= 5000; ++i) {
        w.word(num(i), text("many" + QByteArray::number(i)), num(i > 1 ? 1 : 0), text(""));
        w.link(i, num(i), num(1 + i % 5), num(1 + i % 3));
    }
    for (int m = 1; m <= 3; ++m)
        w.meaningRow(num(m), meaning("n. one of many", m));
    w.exec("COMMIT");
    return w.ok();
}

// Left behind by a writer that died: a hot journal that only a writer may
// roll back.
bool hotJournal(const QString &path, QString *error)
{
    const QString writerPath = path + QStringLiteral(".writer");
    {
        Writer w(writerPath, error);
        w.exec("PRAGMA cache_size = 1;");
        w.untypedSchema().entry(1, "journal", "", "n. a record");
        w.exec("BEGIN");
        for (int i = 2; i < 400; ++i)
            w.entry(i, "journal" + QByteArray::number(i), "", QByteArray(300, 'j'));
        // Copied in the middle of the transaction, when the pages it changed
        // have been written to the file and their old contents to the journal.
        const bool copied = QFile::copy(writerPath, path)
                            && QFile::copy(writerPath + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
        w.exec("ROLLBACK");
        if (!copied) {
            *error = QStringLiteral("cannot copy the database in mid-transaction");
            return false;
        }
        if (!w.ok())
            return false;
    }
    return QFile::remove(writerPath);
}

// A database in WAL mode, with committed rows still in its WAL file.
bool walMode(const QString &path, QString *error)
{
    const QString writerPath = path + QStringLiteral(".writer");
    {
        Writer w(writerPath, error);
        w.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        w.untypedSchema().entry(1, "walrus", "ˈwɔːlrəs", "n. a sea animal");
        w.entry(2, "wall", "wɔːl", "n. a wall");
        const bool copied = QFile::copy(writerPath, path)
                            && QFile::copy(writerPath + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        if (!copied) {
            *error = QStringLiteral("cannot copy the WAL database");
            return false;
        }
        if (!w.ok())
            return false;
    }
    QFile::remove(writerPath + QStringLiteral("-wal"));
    QFile::remove(writerPath + QStringLiteral("-shm"));
    return QFile::remove(writerPath);
}

} // namespace

const QList<Case> &cases()
{
    static const QList<Case> all{
        {"not an SQLite file", notSqlite, {"a", "no"}, false, false},
        {"empty file", emptyFile, {"a"}, false, false},
        {"random bytes", noise64k, {"a"}, false, false},
        {"valid header, damaged pages", damagedPages, {"apple", "a"}, false, false},
        {"truncated database", truncated, {"apple", "a"}, false, false},
        {"no tables", noTables, {"a"}, false, false},
        {"other tables only", otherTables, {"cat"}, false, false},
        {"no full-text index", noIndex, {"cat"}, false, false},
        {"index is a plain table", plainIndex, {"cat"}, false, false},
        {"index of an unknown module", unknownModule, {"cat"}, false, false},
        {"columns under other names", wrongColumns, {"cat"}, false, false},
        {"wrong column types", wrongTypes, {"cat", "42", "one"}, true, true},
        {"nulls everywhere", nullsEverywhere, {"cat", "a"}, true, true},
        {"blobs of 0 bytes, odd lengths, megabytes", blobSizes, {"blob", "blobby", "blobnoise"}, true, true},
        {"ids at the 32-bit limits", idLimits, {"limit", "limitseven"}, true, true},
        {"html everywhere", htmlEverywhere, {"script", "img", "<", "<script", "&"}, true, true},
        {"template markers", templateMarkers, {"template", "<!--template:meaning|-->", "-->", "|"}, true, true},
        {"nul bytes", nulBytes, {"nul", "nulfirst", "nullast"}, true, true},
        {"invalid utf-8", invalidUtf8, {"bad", "badc", "\u00ff"}, true, true},
        {"tangled links", tangledLinks, {"loop"}, true, true},
        {"more rows than read", manyRows, {"many", "many4999"}, true, true},
        {"hot journal", hotJournal, {"journal"}, false, false},
        {"WAL mode", walMode, {"wal", "walrus"}, true, true},
    };
    return all;
}

const Case *find(const QByteArray &name)
{
    for (const Case &c : cases()) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

bool writeCase(const QByteArray &name, const QTemporaryDir &dir, QString &path, const Case *&hostile)
{
    hostile = find(name);
    if (!hostile || !dir.isValid())
        return false;
    path = dir.filePath(QStringLiteral("content-all.db"));
    QString error;
    if (!hostile->write(path, &error)) {
        qWarning("cannot write %s: %s", name.constData(), qPrintable(error));
        return false;
    }
    return ageFiles(dir.path());
}

QStringList edgeIdTexts()
{
    return {QStringLiteral("ffffffffffffffff"), QStringLiteral("7fffffff7fffffff"), QStringLiteral("7fffffff80000000"),
            QStringLiteral("80000000ffffffff"), QStringLiteral("10000000000000000"), QStringLiteral("1"),
            QStringLiteral("100000001"),        QStringLiteral("0"),                QStringLiteral(""),
            QStringLiteral("-1"),               QStringLiteral("zz"),               QStringLiteral("0x100000001"),
            QStringLiteral(" 100000001"),       QStringLiteral("1\u0000"),          QStringLiteral("<b>")};
}

Snapshot snapshot(const QString &dir)
{
    Snapshot files;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        FileState state;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            state.sha256 = hash.result();
        }
        struct stat st {};
        if (::stat(QFile::encodeName(info.filePath()).constData(), &st) == 0) {
            state.size = qint64(st.st_size);
            state.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        files.insert(info.fileName(), state);
    }
    return files;
}

bool ageFiles(const QString &dir)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        // 3 February 2001, 04:05:06 UTC.
        const struct utimbuf times {981173106, 981173106};
        if (::utime(QFile::encodeName(info.filePath()).constData(), &times) != 0)
            return false;
    }
    return true;
}

QString difference(const Snapshot &before, const Snapshot &after)
{
    QStringList changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes << it.key() + QStringLiteral(" removed");
        else if (!(after.value(it.key()) == it.value()))
            changes << it.key() + QStringLiteral(" changed");
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changes << it.key() + QStringLiteral(" created");
    }
    return changes.join(QStringLiteral(", "));
}

void addCaseRows()
{
    QTest::addColumn<QByteArray>("name");
    for (const Case &hostile : cases())
        QTest::newRow(hostile.name) << QByteArray(hostile.name);
}

void checkUnchanged(const QString &dir, const Snapshot &before, bool queried)
{
    const Snapshot after = snapshot(dir);
    QVERIFY(after.value(QStringLiteral("content-all.db")) == before.value(QStringLiteral("content-all.db")));
    if (queried)
        QEXPECT_FAIL("WAL mode",
                     "SQLite's WAL index: a read-only connection to a WAL database creates its -shm file "
                     "(and an empty -wal) beside it; the database file itself stays untouched",
                     Continue);
    QVERIFY2(difference(before, after).isEmpty(), qPrintable(difference(before, after)));
}

} // namespace Hostile
