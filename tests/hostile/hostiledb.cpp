/*
 * Builds the damaged, odd or endless dictionary files that the tests open, and shows afterwards
 * whether opening them changed anything on disk. A test takes a case by name, writeCase runs its
 * maker function on content-all.db in a temporary directory, and ageFiles then sets old times on
 * the result. The test takes a snapshot, lets the application use the file, and compares with a
 * second snapshot through checkUnchanged. Most makers build their tables with the Writer class,
 * which stops at its first error, so a chain of calls needs just one check of ok() at its end. The
 * text checks at the end look for control characters in output.
 */
#include "hostiledb.h"

#include "fixturedb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QVariant>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

namespace Hostile {

namespace {

// A value of any SQLite type; texts and blobs are raw bytes.
struct Value {
    // kind says which of the fields below counts; the others keep their zero or empty value.
    // num(5), for instance, is {Int, 5, 0, {}}.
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

// A connection for writing one test database, open for as long as the object lives. The methods
// return the object so that calls can be chained. After the first error exec and insert do
// nothing, so the later calls of a chain have no effect and the first message is kept.
class Writer
{
public:
    // Creates the file when it does not exist. error may be null, and it is written only on
    // failure. A failed open leaves ok() false, so the makers need no check of their own before
    // the first statement.
    Writer(const QString &path, QString *error) : m_error(error)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            fail();
    }
    // Runs after a failed open too: SQLite can hand out a handle together with an error, and
    // closing a null handle does nothing. Closing in the middle of a transaction rolls it back.
    // Makers that copy or delete the file depend on when this happens, hence their inner blocks.
    ~Writer() { sqlite3_close(m_db); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool ok() const { return m_ok; }
    sqlite3 *db() const { return m_db; }

    // sql may hold several statements parted by semicolons; SQLite runs them in order and stops at
    // the first that fails, with the effects of the earlier ones kept unless a transaction is
    // open.
    Writer &exec(const char *sql)
    {
        if (m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
        return *this;
    }

    // Prepares, binds and runs one statement. The values go to ?1, ?2 and so on in list order; a
    // statement with its values written out takes an empty list.
    Writer &insert(const char *sql, const QList<Value> &values)
    {
        if (!m_ok)
            return *this;
        sqlite3_stmt *stmt = nullptr;
        // When the prepare fails, stmt stays null, so the early return leaves nothing to finalize.
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail();
            return *this;
        }
        // SQLite counts parameters from 1, not from 0.
        int index = 1;
        for (const Value &v : values) {
            switch (v.kind) {
            case Value::Null: sqlite3_bind_null(stmt, index); break;
            case Value::Int: sqlite3_bind_int64(stmt, index, v.i); break;
            case Value::Real: sqlite3_bind_double(stmt, index, v.r); break;
            // The length is given, so a text with a NUL byte is stored whole and bytes that are
            // not UTF-8 go in as they are. SQLITE_TRANSIENT makes SQLite copy the bytes before the
            // call returns.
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
        // An INSERT gives no rows, so anything but SQLITE_DONE is an error. The message is taken
        // from the connection before the statement is finalized.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail();
        sqlite3_finalize(stmt);
        return *this;
    }

    // The tables as the application reads them, with untyped columns so
    // that any value can be stored.
    Writer &untypedSchema()
    {
        // A column without a type converts nothing: the text "1" stays a text and 2.0 stays a
        // real, where an INTEGER column would turn both into integers. There is no primary key and
        // no index either, so ids may repeat or be NULL, and a lookup by id has to scan the table.
        return exec("CREATE TABLE words(_id, word, inflection_of, transcription);"
                    "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
                    "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
                    "CREATE TABLE meanings(_id, meaning_blob);");
    }
    // A word with its index row; the index row needs an integer rowid.
    Writer &word(const Value &id, const Value &word, const Value &inflectionOf, const Value &transcription)
    {
        insert("INSERT INTO words VALUES (?1, ?2, ?3, ?4)", {id, word, inflectionOf, transcription});
        // A word whose id is a text, real, blob or NULL gets a row in words only, so a search
        // through the index cannot come upon it. The word itself is indexed with the value and
        // type it was given.
        if (id.kind == Value::Int)
            insert("INSERT INTO words_fts(rowid, word) VALUES (?1, ?2)", {id, word});
        return *this;
    }
    // rowId must be new in the table, or the insert fails. In the typed tables of manyRows and
    // megaTexts, _id INTEGER PRIMARY KEY is the rowid under another name, so the same statement
    // serves both schemas.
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
        // The one id is the word id, the link's row id and the meaning id, and its low 32 bits are
        // the number the meaning is scrambled with. A maker that adds links of its own after this
        // must use row ids that no entry has taken.
        word(num(id), text(head), num(0), text(transcription));
        link(id, num(id), num(dictionaryId), num(id));
        return meaningRow(num(id), meaning(plainMeaning, qint32(id)));
    }

    // Words prefix1 to prefixN with one link each, sharing three meanings;
    // each but the first an inflected form of the first when inflected.
    Writer &manyWords(const QByteArray &prefix, int count, bool inflected)
    {
        // One transaction for all rows, since otherwise every insert would be a commit of its own.
        // If a row fails, COMMIT is skipped like any later statement and closing the connection
        // rolls everything back.
        exec("BEGIN");
        for (int i = 1; i <= count; ++i) {
            word(num(i), text(prefix + QByteArray::number(i)), num(inflected && i > 1 ? 1 : 0), text(""));
            // Spreads the links over dictionaries 1 to 5 and meanings 1 to 3. Word 1 gets
            // dictionary 2 and meaning 2; word 15 gets dictionary 1 and meaning 1.
            link(i, num(i), num(1 + i % 5), num(1 + i % 3));
        }
        for (int m = 1; m <= 3; ++m)
            meaningRow(num(m), meaning("n. one of many", m));
        return exec("COMMIT");
    }

private:
    void fail()
    {
        // Only the first error is reported, as later ones would follow from it. Without a handle
        // there is no connection to ask for a message, so a fixed text stands in.
        if (m_ok && m_error)
            *m_error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        m_ok = false;
    }

    sqlite3 *m_db = nullptr;
    QString *m_error;
    // Once false it stays false; nothing sets it back.
    bool m_ok = true;
};

// Replaces the file with exactly these bytes. A short write counts as a failure. Unlike in Writer,
// error must not be null here.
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
        // The unsigned arithmetic wraps at 32 bits, which the language defines. The top byte is
        // used because the low bits of such a generator repeat after short periods. Seed 7 gives
        // 1025555898 as its first state, so the first byte is 61. A longer run with the same seed
        // begins with the same bytes as a shorter one.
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
    // The Writer is closed when this returns, so the callers that read the file back find a
    // finished database with no journal beside it.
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

// SQLite takes a file of zero bytes for a valid database without tables, so opening it succeeds
// and the trouble comes with the first query.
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
    // The first 4096 bytes stay, with the SQLite header in their first 100. The noise is exactly
    // as long as what it replaces, so the file size still agrees with the header. The 300 entries
    // make the file longer than 4096 bytes, which this subtraction needs.
    const QByteArray garbage = noise(bytes.size() - 4096, 11);
    bytes.replace(4096, garbage.size(), garbage);
    return writeBytes(path, bytes, error);
}

bool truncated(const QString &path, QString *error)
{
    QByteArray bytes;
    if (!writeSound(path, error) || !readBack(path, bytes, error))
        return false;
    // The cut falls inside a page. With pages of 4096 bytes, a file of 120 pages (491520 bytes) is
    // cut to 163857, which is 40 pages and 17 bytes, while its header still speaks of 120.
    return writeBytes(path, bytes.left(bytes.size() / 3 + 17), error);
}

bool noTables(const QString &path, QString *error)
{
    Writer w(path, error);
    // SQLite writes nothing to a new file until something changes. Creating and dropping a table,
    // and setting user_version, gives a real database file whose schema is empty, unlike the file
    // of zero bytes that emptyFile makes.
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
    // Plain SQL instead of word(), which would also insert into words_fts, a table this file does
    // not have.
    w.insert("INSERT INTO words VALUES (1, 'cat', 0, 'kæt')", {});
    w.link(1, num(1), num(1), num(1)).meaningRow(num(1), meaning("n. a cat", 1));
    return w.ok();
}

// One word, with an index made by indexSql in place of the FTS5 table.
bool indexOfKind(const QString &path, QString *error, const char *indexSql)
{
    Writer w(path, error);
    w.exec("CREATE TABLE words(_id, word, inflection_of, transcription);"
           "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
           "CREATE TABLE meanings(_id, meaning_blob);")
        .exec(indexSql);
    w.insert("INSERT INTO words VALUES (1, 'cat', 0, 'kæt')", {});
    // The row is put in under an explicit rowid, which both an ordinary table and an FTS4 table
    // accept. So the index holds the right data, and only its kind differs from what a search
    // expects.
    w.insert("INSERT INTO words_fts(rowid, word) VALUES (1, 'cat')", {});
    w.link(1, num(1), num(1), num(1)).meaningRow(num(1), meaning("n. a cat", 1));
    return w.ok();
}

// words_fts is an ordinary table, so MATCH has nothing to work with.
bool plainIndex(const QString &path, QString *error)
{
    return indexOfKind(path, error, "CREATE TABLE words_fts(word);");
}

// The index names a module this SQLite does not have.
bool unknownModule(const QString &path, QString *error)
{
    Writer w(path, error);
    // The entry goes in while the index is still FTS5. The schema text is changed only after that,
    // with writable_schema on, as SQLite refuses an UPDATE of sqlite_master without it. The
    // missing module is met by the connection that opens the file next.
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
    // words_fts and its row are as usual, so the index alone can be searched; the columns of the
    // three other tables have none of the usual names.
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
    // Texts, reals and blobs stand where integers belong, and the other way round. Ids 1 to 3 are
    // integers and get index rows; the next two words have the ids "4" and 5.5 and get none.
    w.word(num(2), blob("cat\x01\x02"), real(2.75), num(-5));
    w.word(num(3), text("cat"), text("3"), real(1e308));
    w.word(text("4"), text("cattle"), num(0), text(""));
    w.word(real(5.5), text("catalogue"), num(0), null());
    // Without column types, a plain comparison in SQL finds the text "1" and the integer 1
    // different but 2.0 and 2 equal. Compared that way, link 1 belongs to no word, link 2 to word
    // 2 and link 3 to word 3, and the blob in link 4 to none.
    w.link(1, text("1"), text("one"), real(1.9));
    w.link(2, real(2.0), real(5.0), text("2"));
    w.link(3, num(3), text("5"), num(3));
    w.link(4, blob("\x04"), num(2), num(4));
    w.meaningRow(real(1.0), text("n. not a blob at all"));
    w.meaningRow(text("2"), num(123456789));
    w.meaningRow(num(3), real(3.14159));
    // The length is needed because the bytes contain a NUL: read as a C string, the value would
    // end after two bytes.
    w.meaningRow(num(4), text(QByteArray("\xff\xfe\x00\x01", 4)));
    return w.ok();
}

bool nullsEverywhere(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    for (int i = 0; i < 3; ++i) {
        w.insert("INSERT INTO words VALUES (NULL, NULL, NULL, NULL)", {});
        // word() writes no index row when the id is NULL, so these are inserted directly. Row ids
        // 1000 to 1002 keep clear of the words 1 and 2 below.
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
    // Nothing equals NULL in SQL, so no link can lead to this meaning by its id.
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
        // Odd sizes are raw noise, seeded with the size so that each differs; even sizes are a
        // properly scrambled text of that many x. Size 0 is even, so it is the scrambled form of
        // an empty text.
        w.meaningRow(num(id), size % 2 ? blob(noise(size, quint32(size))) : meaning(QByteArray(size, 'x'), id));
        ++id;
    }
    // Just under the length limit of a value (1,000,000 bytes), of readable
    // structure, so the page cuts it.
    QByteArray big;
    // Stops at the first line that passes 921,600 bytes, so the text exceeds that by less than one
    // line and stays below the limit. Sense numbers run to 999 and then start again at 0.
    for (int i = 1; big.size() < 900 * 1024; ++i)
        big += QByteArray::number(i % 1000) + ". sense \"blobby example\" <b>&</b>\n";
    w.word(num(100), text("blobby"), num(0), text("ˈblɒbi"));
    w.link(100, num(100), num(5), num(100));
    w.meaningRow(num(100), meaning(big, 100));
    w.word(num(101), text("blobnoise"), num(0), text(""));
    w.link(101, num(101), num(2), num(101));
    w.meaningRow(num(101), blob(noise(900 * 1024 + 3, 5)));
    return w.ok();
}

// Megabytes beyond the length limit: no statement reads the row, and a
// search whose plan scans the meanings (no index on them) reads nothing.
bool beyondLengthLimit(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema().entry(1, "huge", "", "n. small");
    w.word(num(2), text("hugeblob"), num(0), text(""));
    w.link(2, num(2), num(2), num(2));
    // 5,242,880 letters, more than five times the 1,000,000 bytes of the limit. The small entry
    // with the same beginning lets one search match both.
    w.meaningRow(num(2), meaning(QByteArray(5 * 1024 * 1024, 'h'), 2));
    return w.ok();
}

bool idLimits(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // Each value is at or just past an edge: INT_MAX and INT_MIN, 2147483648 as the first number
    // too large for a signed 32-bit integer, 4294967295 as the largest unsigned one, and two at
    // the ends of the 64-bit range. None may occur twice, as each is also a row id.
    const QList<qint64> ids{INT_MAX,         INT_MIN,          -1,        0, 0x80000000LL, 0xffffffffLL,
                            0x100000000LL + 7, 0x7fffffffffffffffLL, LLONG_MIN + 1};
    int n = 0;
    for (qint64 id : ids) {
        // n is raised here already, so the word limit0 is linked to dictionary 1 + 1 % 5 = 2.
        const QByteArray head = "limit" + QByteArray::number(n++);
        w.word(num(id), text(head), num(id), text("l"));
        w.link(id, num(id), num(1 + n % 5), num(id));
        // The cast keeps the low 32 bits. The meaning of id 4294967303 is therefore scrambled with
        // 7, the same number as that of the word 7 below, and 4294967295 with -1.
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
    // Markup in all three texts of an entry: elements, attributes, closing tags of the page around
    // them, and a link of the same form as those the page builder writes. Shown correctly, all of
    // it reads as text.
    w.entry(1, "<script>alert(1)</script>", "<b>bold</b>",
            "<script>alert(2)</script>\nI. <i>n.</i>\n1. (<b>x</b>) <img src=\"http://example.invalid/x.png\">\n"
            "2. \"<a href=\"lexmere://word?id=100000001\">link</a>\" &amp; &lt;\n</p></body></html><table>",
            5);
    w.entry(2, "<img src=x onerror=alert(1)>", "</p><h1>", "<style>*{display:none}</style>", 1);
    // The meaning holds the very tag the renderer puts around a head word, so data and the
    // renderer's own markup differ only by the escaping.
    w.entry(3, "<a href=\"http://example.invalid/\">script</a>", "\"><iframe>",
            "\"<span class=\"headword\">script</span>\"", 2);
    // Text that already looks escaped: its "&" must be escaped once more, or "&lt;" would be shown
    // as "<" instead of as the four characters stored.
    w.entry(4, "script&amp;", "&nbsp;&#60;", "&#x3c;b&#x3e; &lt;/p&gt;", 3);
    w.link(5, num(1), num(2), num(2)); // the first word also in dictionary 2
    return w.ok();
}

bool templateMarkers(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // Texts with whole markers, markers with an element inside, and single pieces of markers. A
    // value that reached the page raw could be taken for a marker when the next value is filled
    // in.
    w.entry(1, "<!--TEMPLATE:MEANING|-->", "<!--TEMPLATE:SIMILAR<a href=\"http://example.invalid/\">|</a>-->",
            "marker <!--TEMPLATE:WORD|--> in the meaning\n1. <!--TEMPLATE:TRANSCRIPTION|-->", 5);
    // The marker is opened in the head word and the "-->" stands in the transcription, so neither
    // text is a complete marker by itself.
    w.entry(2, "template <!--TEMPLATE:ICON", "-->", "<!-- unclosed comment", 1);
    w.entry(3, "template|-->", "|", "<!--TEMPLATE:SIMILAR|--> -->", 2);
    w.entry(4, "template<!--", "<!--TEMPLATE:", "-->\"<!--TEMPLATE:MEANING<p>|</p>-->\"", 4);
    return w.ok();
}

bool nulBytes(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // A byte array of length 1, because a NUL inside a string literal would end the text when the
    // parts are joined. The Writer binds lengths, so what follows the NUL is stored too.
    const QByteArray nul(1, '\0');
    w.entry(1, "nul" + nul + "<b>hidden</b>", "tr" + nul + "<i>", "before" + nul + "<script>after</script>" + nul, 1);
    // Texts that begin with a NUL or consist of nothing else; code that reads up to the first NUL
    // sees them as empty although their length is not 0.
    w.entry(2, nul + "nulfirst", nul, nul + nul + nul, 5);
    w.entry(3, "nullast" + nul, "x" + nul, "1. sense" + nul + "\n2. \"ex" + nul + "ample\"", 5);
    return w.ok();
}

bool invalidUtf8(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // In turn: bytes that never occur in UTF-8, an overlong form of "/", the surrogate U+D800
    // encoded as if it were a character, U+110000, which lies one past the last code point, and a
    // three-byte sequence without its last byte.
    w.entry(1, "bad\xff\xfe", "\xc0\xaf", "\xed\xa0\x80 lone surrogate \xf4\x90\x80\x80 beyond \xe2\x82", 1);
    w.entry(2, "badc\xc3", "\x80\x80", "I. n.\n1. \xf0\x9f\x98 cut \"\xff<\xfe\"", 5);
    // This one is valid UTF-8 with awkward contents: the right-to-left override U+202E, a byte
    // order mark and control characters. The literal is split before "evil" because "e" would
    // otherwise be read as another digit of the hex escape.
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
    // Words 2 and 3 name each other as their base form, so code that followed the chain to its end
    // would go round forever.
    w.word(num(2), text("loopback"), num(3), text(""));
    w.word(num(3), text("loophole"), num(2), text(""));
    w.meaningRow(num(1), meaning("n. a loop", 1));
    const QList<qint64> dictionaries{0, 6, -1, 2147483647, 1, 2, 3, 4, 5};
    // Counts the link rows through the whole function, so that no row id is used twice: 1 to 9 for
    // the dictionaries, 10 to 12 for the single links, 13 to 212 for the last loop.
    qint64 row = 1;
    for (qint64 d : dictionaries)
        w.link(row++, num(1), num(d), num(1));
    w.link(row++, num(2), num(1), num(999)); // no such meaning
    w.link(row++, num(999), num(1), num(1)); // no such word
    w.link(row++, num(3), num(2), num(1));
    // 200 links over five dictionaries, so the same word, dictionary and meaning are joined 40
    // times each.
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
    // many2 to many5000 are all inflected forms of many1, so a search for "many" matches 5000
    // words that share one base form.
    return w.manyWords("many", 5000, true).ok();
}

// Left behind by a writer that died: a hot journal that only a writer may
// roll back.
bool hotJournal(const QString &path, QString *error)
{
    // The writer works on a file beside the final one, so that path gets only the copied state and
    // never the writer's own clean-up.
    const QString writerPath = path + QStringLiteral(".writer");
    {
        Writer w(writerPath, error);
        // With room for about one page in its cache, SQLite must write changed pages to the file
        // before the commit, and it saves their old contents in the journal first. With the usual
        // cache the changes could still be in memory when the files are copied.
        w.exec("PRAGMA cache_size = 1;");
        w.untypedSchema().entry(1, "journal", "", "n. a record");
        // The first entry is committed before this, so rolling back the journal leads to a
        // database with that one word.
        w.exec("BEGIN");
        for (int i = 2; i < 400; ++i)
            w.entry(i, "journal" + QByteArray::number(i), "", QByteArray(300, 'j'));
        // Copied in the middle of the transaction, when the pages it changed
        // have been written to the file and their old contents to the journal.
        const bool copied = QFile::copy(writerPath, path)
                            && QFile::copy(writerPath + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
        // Ends the writer's transaction after the copying; the copies keep the interrupted state.
        // The journal's copy must be named after the copied database, as SQLite looks for it under
        // that name.
        w.exec("ROLLBACK");
        if (!copied) {
            *error = QStringLiteral("cannot copy the database in mid-transaction");
            return false;
        }
        if (!w.ok())
            return false;
    }
    // Only after the block above, when the writer has closed its file.
    return QFile::remove(writerPath);
}

// A database in WAL mode, with committed rows still in its WAL file.
bool walMode(const QString &path, QString *error)
{
    const QString writerPath = path + QStringLiteral(".writer");
    {
        Writer w(writerPath, error);
        // Without automatic checkpoints the committed rows stay in the WAL file and are not moved
        // to the main file as it grows.
        w.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
        w.untypedSchema().entry(1, "walrus", "ˈwɔːlrəs", "n. a sea animal");
        w.entry(2, "wall", "wɔːl", "n. a wall");
        // Copied while the writer is still open, because closing the last connection moves the WAL
        // into the database and deletes it. The -shm file is left out, so a reader that wants to
        // use the WAL normally has to make one.
        const bool copied = QFile::copy(writerPath, path)
                            && QFile::copy(writerPath + QStringLiteral("-wal"), path + QStringLiteral("-wal"));
        if (!copied) {
            *error = QStringLiteral("cannot copy the WAL database");
            return false;
        }
        if (!w.ok())
            return false;
    }
    // The results do not matter: closing the writer has normally deleted these two already.
    QFile::remove(writerPath + QStringLiteral("-wal"));
    QFile::remove(writerPath + QStringLiteral("-shm"));
    return QFile::remove(writerPath);
}

// The three tables as views: over an endless recursive query, and a
// meaning of 300 MB of zeros for every row, in a file of a few kilobytes.
bool endlessView(const QString &path, QString *error)
{
    Writer w(path, error);
    // The query has no LIMIT, so rows come for as long as they are asked for; a full scan or a
    // sort of words never ends.
    w.exec("CREATE VIEW words AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
           "SELECT i AS _id, 'cat' || i AS word, 0 AS inflection_of, '' AS transcription FROM n;"
           "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
           "CREATE TABLE links(word_id, dictionary_id, meaning_id);"
           "CREATE TABLE meanings(_id, meaning_blob);");
    // words is a view and takes no inserts, so the index row is written by itself. It agrees with
    // the view's row 1, which is 'cat1', so a search has a match to look up.
    w.insert("INSERT INTO words_fts(rowid, word) VALUES (1, 'cat1')", {});
    w.link(1, num(1), num(1), num(1)).meaningRow(num(1), meaning("n. a cat", 1));
    return w.ok();
}

bool zeroBlobView(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema().entry(1, "cat", "kæt", "n. a cat").entry(2, "catkin", "", "n. a flower");
    // The entries are written first, into a real table that is then renamed. The view takes over
    // its name and its ids, so links still find their meanings, but each comes with 300,000,000
    // zero bytes that are made only when the row is read.
    w.exec("ALTER TABLE meanings RENAME TO meaning_rows;"
           "CREATE VIEW meanings AS SELECT _id, zeroblob(300000000) AS meaning_blob FROM meaning_rows;");
    return w.ok();
}

bool endlessLinks(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema().entry(1, "cat", "kæt", "n. a cat");
    // The table must go before a view can have its name. The view has a column called rowid
    // because it has no row ids of its own. Each of its endless rows joins word 1 with meaning 1
    // in dictionary 1.
    w.exec("DROP TABLE links;"
           "CREATE VIEW links AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
           "SELECT i AS rowid, 1 AS word_id, 1 AS dictionary_id, 1 AS meaning_id FROM n;");
    return w.ok();
}

// The index is a full-text table of another kind than FTS5.
bool otherVirtualIndex(const QString &path, QString *error)
{
    return indexOfKind(path, error, "CREATE VIRTUAL TABLE words_fts USING fts4(word);");
}

// A sound dictionary without the index of the links: every matching word
// scans all links, so a search would run for minutes.
bool noLinksIndex(const QString &path, QString *error)
{
    Writer w(path, error);
    // "slow" matches all 30,000 words, and with 30,000 links to scan for each that is up to
    // 900,000,000 steps.
    return w.untypedSchema().manyWords("slow", 30000, false).ok();
}

// A head word and a transcription of almost a megabyte, and a word with
// 200,000 links.
bool megaTexts(const QString &path, QString *error)
{
    Writer w(path, error);
    // Typed and indexed like a real database, so that only the texts and the
    // link count are out of the ordinary.
    w.exec("CREATE TABLE words(_id INTEGER PRIMARY KEY, word TEXT, inflection_of INTEGER, transcription TEXT);"
           "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
           "CREATE TABLE links(_id INTEGER PRIMARY KEY, word_id INTEGER, dictionary_id INTEGER, meaning_id INTEGER);"
           "CREATE TABLE meanings(_id INTEGER PRIMARY KEY, meaning_blob BLOB);"
           "CREATE INDEX links_by_word ON links(word_id, dictionary_id, meaning_id);");
    w.exec("BEGIN");
    // 990,008 bytes, just under the limit of 1,000,000 bytes for one value, so the row can still
    // be read.
    w.entry(1, "megaword" + QByteArray(990000, 'w'), "ˈmɛɡə", "n. a long word", 5);
    w.entry(2, "megatranscription", QByteArray(990000, 'a'), "n. a long transcription", 1);
    w.entry(3, "megalinks", "", "n. a word everywhere", 2);
    // Row ids start at 10, clear of the links 1 to 3 that the entries made. With its own entry the
    // word has 200,001 links.
    for (int i = 0; i < 200000; ++i)
        w.link(10 + i, num(3), num(1 + i % 5), num(3));
    w.exec("COMMIT");
    return w.ok();
}

// Terminal escapes, bidi controls, tabs and line breaks in every text column.
bool controlCharacters(const QString &path, QString *error)
{
    Writer w(path, error);
    w.untypedSchema();
    // Escape sequences that clear the screen, set the window title, write to the clipboard and
    // hide a link's address, if a terminal ever gets them raw.
    w.entry(1, "ctrl\x1b[2J\x1b[H clear", "\x1b]0;pwned title\x07",
            "1. \x1b]52;c;aGVsbG8=\x07 clipboard\n2. \x1b]8;;http://example.invalid/\x1b\\hidden link\x1b]8;;\x1b\\", 5);
    // After its line feed the head word imitates a further output row with tab-separated fields.
    // The transcription has a C1 control, U+009B, which some terminals take for the start of an
    // escape sequence.
    w.entry(2, "ctrl\ttab\nforged\tEnglish Dictionary\tfake\tlexmere://word?id=100000001", "a\rb\x7f\xc2\x9b" "2J",
            "bell\x07 back\x08 \x0b\x0c next\xc2\x85line \xe2\x80\xa8separator,\ttab", 1);
    w.entry(3, "ctrlbidi \xe2\x80\xae" "exe.png", "\xe2\x81\xa7rtl\xe2\x81\xa9 \xe2\x80\xab" "embedded",
            "I. n.\n1. \xe2\x80\xae" "desrever\xe2\x80\xac and \xe2\x80\x8f marks \"\xe2\x80\xad" "example\xe2\x81\xa6\"", 2);
    w.link(4, num(1), num(2), num(2));
    return w.ok();
}

bool fifo(const QString &path, QString *error)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
        return true;
    *error = QString::fromLocal8Bit(strerror(errno));
    return false;
}

// A character device of the kind of /dev/zero: endless zeros. Making one
// needs privileges; without them the name is /dev/zero itself, by a link.
bool device(const QString &path, QString *error)
{
    // Only EPERM leads to the link; any other error of mknod is reported, and so is a failure of
    // the link, since errno then holds the later error.
    const QByteArray name = QFile::encodeName(path);
    if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0
        || (errno == EPERM && ::symlink("/dev/zero", name.constData()) == 0))
        return true;
    *error = QString::fromLocal8Bit(strerror(errno));
    return false;
}

// A link whatever the privileges of the test run, where device makes a real device node if it may.
bool linkToDevZero(const QString &path, QString *error)
{
    if (::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(strerror(errno));
    return false;
}

bool directory(const QString &path, QString *error)
{
    if (QDir().mkdir(path))
        return true;
    *error = QStringLiteral("cannot make the directory");
    return false;
}

// content-all.db a symbolic link to a file of the given kind beside it.
template <bool (*Target)(const QString &, QString *)>
bool symlinkTo(const QString &path, QString *error)
{
    // The link's text is relative, so it is resolved in the directory of the link. It matches this
    // target only when path ends in content-all.db, the name writeCase gives. Files the target
    // maker puts beside it, such as a WAL, are named after the target.
    const QString target = path + QStringLiteral(".target");
    if (!Target(target, error))
        return false;
    if (::symlink("content-all.db.target", QFile::encodeName(path).constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(strerror(errno));
    return false;
}

// The mode is changed last, because the files could not be made afterwards. With it a reader
// cannot create the missing -shm file, unless it runs as root. ageFiles still works, as setting a
// file's times needs its ownership and not a writable directory. checkUnchanged makes the
// directory writable again.
bool walModeReadOnlyDirectory(const QString &path, QString *error)
{
    if (!walMode(path, error))
        return false;
    if (::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0555) == 0)
        return true;
    *error = QString::fromLocal8Bit(strerror(errno));
    return false;
}

} // namespace

const QList<Case> &cases()
{
    // Made on the first call and kept until the program ends, so pointers from find stay valid.
    // The names serve as keys and as test row names and must differ. A row without the last flag
    // gets that member's default from Case.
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
        {"a meaning beyond the length limit", beyondLengthLimit, {"huge", "hugeblob"}, true, false},
        {"ids at the 32-bit limits", idLimits, {"limit", "limitseven"}, true, true},
        {"html everywhere", htmlEverywhere, {"script", "img", "<", "<script", "&"}, true, true},
        {"template markers", templateMarkers, {"template", "<!--template:meaning|-->", "-->", "|"}, true, true},
        {"nul bytes", nulBytes, {"nul", "nulfirst", "nullast"}, true, true},
        {"invalid utf-8", invalidUtf8, {"bad", "badc", "\u00ff"}, true, true},
        {"tangled links", tangledLinks, {"loop"}, true, true},
        {"more rows than read", manyRows, {"many", "many4999"}, true, true},
        {"hot journal", hotJournal, {"journal"}, false, false},
        {"WAL mode", walMode, {"wal", "walrus"}, false, false, false},
        {"WAL mode, read-only directory", walModeReadOnlyDirectory, {"walrus"}, false, false, false},
        {"words a view of an endless query", endlessView, {"cat", "c"}, false, false},
        {"meanings a view of 300 MB zero blobs", zeroBlobView, {"cat"}, false, false},
        {"links a view of an endless query", endlessLinks, {"cat"}, false, false},
        {"index of another full-text kind", otherVirtualIndex, {"cat"}, false, false},
        {"no index of the links", noLinksIndex, {"slow", "slow1"}, true, false},
        {"megabyte head word, transcription, link count", megaTexts,
         {"megalinks", "megaword", "megatranscription", "mega"}, true, true},
        {"control and bidi characters in every text", controlCharacters, {"ctrl", "ctrlbidi"}, true, true},
        {"a FIFO", fifo, {"a"}, false, false, false},
        {"a character device", device, {"a"}, false, false, false},
        {"a directory", directory, {"a"}, false, false, false},
        {"a symbolic link to a FIFO", symlinkTo<fifo>, {"a"}, false, false, false},
        {"a symbolic link to a device", linkToDevZero, {"a"}, false, false, false},
        {"a symbolic link to a directory", symlinkTo<directory>, {"a"}, false, false, false},
        {"a symbolic link to a WAL database", symlinkTo<walMode>, {"walrus"}, false, false, false},
    };
    return all;
}

// Compares the whole name, case included; null when there is no such case.
const Case *find(const QByteArray &name)
{
    for (const Case &c : cases()) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// Leaves the finished file in dir and its name in path. hostile is null for an unknown name, but
// is set when only the writing failed, so the return value decides. A snapshot for comparison
// belongs after this call, as the last step changes the times.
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

// Texts for the id in a word link, where the last eight hex digits are one number and those before
// them another: "100000001" is 1 and 1. Among the rest are halves beyond the signed 32-bit range,
// 17 digits that do not fit 64 bits, texts with no first half, and texts that are not plain hex
// numbers.
QStringList edgeIdTexts()
{
    return {QStringLiteral("ffffffffffffffff"), QStringLiteral("7fffffff7fffffff"), QStringLiteral("7fffffff80000000"),
            QStringLiteral("80000000ffffffff"), QStringLiteral("10000000000000000"), QStringLiteral("1"),
            QStringLiteral("100000001"),        QStringLiteral("0"),                QStringLiteral(""),
            QStringLiteral("-1"),               QStringLiteral("zz"),               QStringLiteral("0x100000001"),
            QStringLiteral(" 100000001"),       QStringLiteral("1\u0000"),          QStringLiteral("<b>")};
}

// Records the entries directly in dir, by file name. Directories are not entered, but a file made
// or deleted in one changes its modification time.
Snapshot snapshot(const QString &dir)
{
    Snapshot files;
    // System is needed for FIFOs, devices and broken links to be listed at all, and Hidden for
    // names that start with a dot.
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot
                                                          | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        FileState state;
        const QByteArray name = QFile::encodeName(info.filePath());
        struct stat st {};
        // The entry itself: a link is not followed, and only a regular file
        // is read (opening a FIFO would wait for a writer).
        if (::lstat(name.constData(), &st) == 0) {
            // An entry whose lstat fails stays in the snapshot with an empty state, so that its
            // name is still compared.
            state.size = qint64(st.st_size);
            state.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            QFile file(info.filePath());
            if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly)) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                hash.addData(&file);
                state.sha256 = hash.result();
            } else if (S_ISLNK(st.st_mode)) {
                // For a link this field holds the target's name in place of a hash, so a link
                // turned to another target counts as changed. FIFOs, devices and directories leave
                // it empty and are compared by size and time.
                state.sha256 = QFile::encodeName(info.symLinkTarget());
            }
        }
        files.insert(info.fileName(), state);
    }
    return files;
}

// Gives every entry the same old time, so that a later write shows as a new modification time even
// if it puts back the same bytes or comes right after the file was made. Stops at the first entry
// that fails.
bool ageFiles(const QString &dir)
{
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot
                                                          | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        // 3 February 2001, 04:05:06 UTC; the entry itself, not what a link names.
        const struct timespec times[2] = {{981173106, 0}, {981173106, 0}};
        if (::utimensat(AT_FDCWD, QFile::encodeName(info.filePath()).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
    }
    return true;
}

// Empty when both are equal. Otherwise it lists removed and changed names first and created ones
// last, such as "content-all.db changed, content-all.db-shm created".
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

// For the data function of a test: one row per case, whose name column is what writeCase takes.
void addCaseRows()
{
    QTest::addColumn<QByteArray>("name");
    for (const Case &hostile : cases())
        QTest::newRow(hostile.name) << QByteArray(hostile.name);
}

void checkUnchanged(const QString &dir, const Snapshot &before)
{
    const Snapshot after = snapshot(dir);
    // Before the checks, as a failed QVERIFY returns at once and a directory left read-only could
    // not be emptied by its QTemporaryDir. The second snapshot is already taken and does not cover
    // the directory's own mode.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(after.value(QStringLiteral("content-all.db")) == before.value(QStringLiteral("content-all.db")));
    // Covers the files beside the database as well, so a -journal, -wal or -shm file that was
    // created, changed or removed also fails the test.
    QVERIFY2(difference(before, after).isEmpty(), qPrintable(difference(before, after)));
}

// Empty when the output has no such character, else the first one with its position in UTF-16
// units and up to 80 units of text around it. Bytes that are not UTF-8 are decoded to U+FFFD,
// which is let through.
QString rawControl(const QByteArray &output, bool tabsAllowed)
{
    const QString text = QString::fromUtf8(output);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == '\n' || (c == '\t' && tabsAllowed))
            continue;
        // C0 controls, DEL with the C1 controls, the three direction marks, the line and paragraph
        // separators with the bidi embeddings and overrides, and the bidi isolates.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
            || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return QStringLiteral("U+%1 at %2 in: %3")
                .arg(uint(c), 4, 16, QLatin1Char('0'))
                .arg(i)
                .arg(text.mid(qMax<qsizetype>(0, i - 40), 80));
    }
    return QString();
}

// Narrower than rawControl: only embeddings, overrides and isolates with their closing characters
// count. Direction marks such as U+200F, separators and other controls pass.
QString bidiControl(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return QStringLiteral("U+%1 at %2").arg(uint(c), 4, 16, QLatin1Char('0')).arg(i);
    }
    return QString();
}

} // namespace Hostile
