/*
 * Builds a small SQLite dictionary database for tests and opens it through DictionaryStore. A Data
 * value holds word rows and entry rows; standard() fills one with edge cases, and write() turns it
 * into a file in a single transaction, scrambling each non-null meaning text on the way.
 * FixtureDatabase runs that path in its constructor, writing into its own directory first and
 * opening the result afterwards, and closes the store again in its destructor. addSearchAids() is
 * a separate step that needs a file already written.
 */
#include "fixturedb.h"

#include "searchaids.h"

#include "links/links.h"

#include <sqlite3.h>

namespace Fixture {

namespace {

// links has no key column of its own, so a link is identified by its implicit rowid, which write()
// sets explicitly. words_fts keeps its own copy of the text and is tied to words only by equal
// rowids.
const char *const schema =
    "CREATE TABLE words (_id INTEGER PRIMARY KEY, word TEXT, inflection_of INTEGER, transcription TEXT);"
    "CREATE VIRTUAL TABLE words_fts USING fts5(word);"
    "CREATE TABLE links (word_id INTEGER, dictionary_id INTEGER, meaning_id INTEGER);"
    "CREATE TABLE meanings (_id INTEGER PRIMARY KEY, meaning_blob BLOB);";

// Uses one linkRow() value both as the link's rowid and as its meaning id, so an entry built here
// gets a meaning row of its own as long as linkRow() differs for each word and dictionary pair.
Entry entry(qint32 wordId, DictionaryId dictionaryId, const QByteArray &text)
{
    return Entry{linkRow(wordId, dictionaryId), wordId, dictionaryId, linkRow(wordId, dictionaryId), text};
}

bool exec(sqlite3 *db, const char *sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // SQLite allocates the message, so it must be released with sqlite3_free, which accepts null,
    // and only after the text has been copied into error.
    sqlite3_free(message);
    return false;
}

// Runs sql once per row; bind fills the parameters of one row.
template <typename Row, typename Bind>
bool insertAll(sqlite3 *db, const char *sql, const QList<Row> &rows, Bind bind, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    for (const Row &row : rows) {
        // A statement that has been stepped refuses new bindings until it is reset. Reset keeps
        // the old values, so they are cleared too, and a parameter that bind leaves out becomes
        // NULL instead of repeating the previous row.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        bind(stmt, row);
        // An INSERT yields no rows, so SQLITE_DONE is the success result. The first failing row
        // ends the loop; undoing the earlier rows is left to the caller's transaction.
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            return false;
        }
    }
    sqlite3_finalize(stmt);
    return true;
}

// Keeps NULL and empty text apart: a null QVariant is stored as NULL, while the "" transcription
// of Category is stored as a zero-length string.
void bindText(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    // With its length, so that a zero byte inside is stored too.
    const QByteArray utf8 = value.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone when
    // this function returns, before the statement is stepped.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A zero is stored as 0, not NULL, so the fixture can hold both forms of inflection_of: NULL for
// Cat and 0 for Catch.
void bindInt(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_int64(stmt, index, value.toLongLong());
}

} // namespace

// Encodes by running the decoder over plain text, which relies on decoding being its own inverse
// for the same meaningId. The output has exactly the length of the input.
QByteArray scramble(const QByteArray &text, qint32 meaningId)
{
    QByteArray out(text.size(), '\0');
    DictionaryStore::decodeMeaningBlob(reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()),
                                       reinterpret_cast<unsigned char *>(out.data()), meaningId);
    return out;
}

QString idText(qint32 wordId, qint32 linkRowId)
{
    // sizeof counts the terminating zero of the prefix array, hence the minus one. wordPrefix has
    // to stay an array, since sizeof a pointer would cut at the wrong place.
    return makeWordLink(wordId, linkRowId).mid(qsizetype(sizeof(Links::wordPrefix)) - 1);
}

// Cats has a word row but no entry, while Kotka has entries in three dictionaries. Blank has a
// null text and Hollow an empty one, which write() stores differently. NulByte passes its length,
// 6 + 1 + 5 = 12, because the text would otherwise end at the zero byte. The Overflow entry is
// spelled out in full because its link rowid and its meaning id, 4000, differ.
Data standard()
{
    const QVariant none; // NULL
    Data data;
    data.words = {
        //  id           word              inflection_of  transcription
        {Cat,          "cat",            none,          "kæt"},
        {Cats,         "cats",           Cat,           none},
        {Catch,        "catch",          0,             "kætʃ"},
        {Category,     "category",       0,             ""},
        {CatCapital,   "Cat",            0,             none},
        {WildCat,      "wild cat",       0,             none},
        {CatFlap,      "cat flap",       0,             none},
        {Cate,         "cate",           0,             "keɪt"},
        {House,        "house",          0,             "haʊs"},
        {Hob,          "hob",            0,             "   "},
        {ALessB,       "a<b",            0,             "<b>ab</b>"},
        {RAndD,        "R&D",            0,             "ɑːr & diː"},
        {NearMiss,     "near miss",      0,             none},
        {RockAndRoll,  "rock and roll",  0,             none},
        {SayHi,        "say \"hi\"",     0,             none},
        {Kotka,        "котка",          0,             "ˈkɔtkə"},
        {Kotki,        "котки",          Kotka,         none},
        {Blank,        "blank",          0,             none},
        {Hollow,       "hollow",         0,             none},
        {NulByte,      "nul",            0,             none},
        {ZeroInWord,   QStringLiteral("zero\0hidden"), 0, none},
        {Overflow,     "overflow",       0,             none},
        {Dog,          "dog",            0,             none},
    };
    data.entries = {
        //     word id      dictionary  meaning text (plain, scrambled on writing)
        entry(Cat,          1,  "n.\n1. котка\n2. (зоол.) животно от семейство Felidae"),
        entry(Cat,          5,  "n.\n1. feline mammal, usually having thick soft fur \"the cat sat on the mat\"\n"
                                "2. (informal) a man \"a cool Cat\""),
        entry(Catch,        5,  "v.\n1. take hold of, seize"),
        entry(Category,     5,  QByteArray("a collection of things sharing a common attribute; ").repeated(4)),
        entry(CatCapital,   5,  "a proper name"),
        entry(WildCat,      5,  "a cat that lives in the wild"),
        entry(CatFlap,      5,  "a small door for a cat"),
        entry(Cate,         5,  "a dainty food"),
        entry(House,        1,  "1. къща\n2. HOUSE music \"house party\""),
        entry(House,        5,  "one,\r\ntwo, three\nfour"),
        entry(Hob,          5,  "a flat metal shelf"),
        entry(ALessB,       5,  "less <than> & more"),
        entry(RAndD,        5,  "research and development"),
        entry(NearMiss,     5,  "a narrow escape"),
        entry(RockAndRoll,  5,  "a kind of music"),
        entry(SayHi,        5,  "a greeting"),
        entry(Kotka,        2,  "cat"),
        entry(Kotka,        3,  "същ.\n1. домашно животно"),
        entry(Kotka,        4,  "мачка, писана"),
        entry(Kotki,        3,  "мн.ч. от котка"),
        entry(Blank,        5,  QByteArray()),
        entry(Hollow,       5,  QByteArray("")),
        entry(NulByte,      5,  QByteArray("before\0after", 12)),
        entry(ZeroInWord,   5,  "a word cut short"),
        Entry{overflowLinkRow, Overflow, 5, 4000, "past the signed range"},
        entry(Dog,          5,  "a domestic animal"),
    };
    // Many words that all match "dog", with lower ids than "dog" itself.
    for (int i = 1; i <= manyDogs; ++i) {
        // For i = 7 this gives id 1007 and the word "dog007". These ids must not meet those of the
        // named words, since _id is a primary key and a duplicate would make write() fail.
        const qint32 id = 1000 + i;
        data.words.append({id, QStringLiteral("dog%1").arg(i, 3, 10, QLatin1Char('0')), 0, QVariant()});
        data.entries.append(entry(id, 5, "a numbered dog"));
    }
    return data;
}

// Opens without SQLITE_OPEN_CREATE, so a missing file is an error and not a new empty database. A
// word absent from weights counts as 0. If error is given it is overwritten on success as well.
bool addSearchAids(const QString &path, QString *error, const QHash<QString, int> &weights)
{
    sqlite3 *db = nullptr;
    QString message;
    SearchAidsReport report;
    const bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                    && writeSearchAids(db, [&weights](const QString &word, int) { return weights.value(word); }, &report, &message);
    // Covers failures that left no message, such as a failed open. It has to run before the close,
    // while the handle can still be asked.
    if (!ok && message.isEmpty())
        message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (error)
        *error = message;
    return ok;
}

// Expects a path without these tables, since CREATE TABLE fails if they exist. On success error is
// left untouched.
bool write(const QString &path, const Data &data, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        // A failed open usually still hands back a handle, which has to be closed; closing null
        // does nothing.
        sqlite3_close(db);
        return false;
    }
    // The chain stops at the first failure, so COMMIT is reached only if every step worked. The
    // words must be in place before words_fts is filled, because that step selects from them.
    const bool ok =
        exec(db, "BEGIN", error) && exec(db, schema, error)
        && insertAll(
            db, "INSERT INTO words (_id, word, inflection_of, transcription) VALUES (?1, ?2, ?3, ?4)", data.words,
            [](sqlite3_stmt *stmt, const Word &w) {
                sqlite3_bind_int(stmt, 1, w.id);
                bindText(stmt, 2, w.word);
                bindInt(stmt, 3, w.inflectionOf);
                bindText(stmt, 4, w.transcription);
            },
            error)
        && exec(db, "INSERT INTO words_fts (rowid, word) SELECT _id, word FROM words", error)
        && insertAll(
            db, "INSERT INTO links (rowid, word_id, dictionary_id, meaning_id) VALUES (?1, ?2, ?3, ?4)",
            data.entries,
            [](sqlite3_stmt *stmt, const Entry &e) {
                // Bound as 64 bits, unlike the other ids, so that overflowLinkRow is not cut down
                // to an int.
                sqlite3_bind_int64(stmt, 1, e.linkRowId);
                sqlite3_bind_int(stmt, 2, e.wordId);
                sqlite3_bind_int(stmt, 3, e.dictionaryId);
                sqlite3_bind_int(stmt, 4, e.meaningId);
            },
            error)
        && insertAll(
            db, "INSERT OR REPLACE INTO meanings (_id, meaning_blob) VALUES (?1, ?2)", data.entries,
            [](sqlite3_stmt *stmt, const Entry &e) {
                // If two entries share a meaning id, the later text replaces the earlier one,
                // whereas a repeated link rowid fails the whole write.
                sqlite3_bind_int(stmt, 1, e.meaningId);
                if (e.text.isNull()) {
                    sqlite3_bind_null(stmt, 2);
                } else {
                    // The key is the same id the row is stored under, so a reader can decode the
                    // blob from the row alone: the Overflow text is scrambled with 4000 and saved
                    // as _id 4000.
                    const QByteArray blob = scramble(e.text, e.meaningId);
                    // A zero-length blob, not NULL, for an empty meaning.
                    sqlite3_bind_blob(stmt, 2, blob.isEmpty() ? "" : blob.constData(), int(blob.size()),
                                      SQLITE_TRANSIENT);
                }
            },
            error)
        && exec(db, "COMMIT", error);
    // insertAll() has finalized its statements by now, so nothing keeps the connection open.
    // Closing it rolls back a transaction that did not reach COMMIT.
    sqlite3_close(db);
    return ok;
}

} // namespace Fixture

// Reports failure through m_error, not by throwing, so a test should check the outcome before
// using the store. The early returns do not assign m_open, so it must start out false for the
// destructor.
FixtureDatabase::FixtureDatabase(const Fixture::Data &data)
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("content-all.db"));
    if (!Fixture::write(m_path, data, &m_error))
        return;
    m_open = DictionaryStore::openDatabase(m_path.toUtf8().constData());
    if (!m_open)
        m_error = QStringLiteral("cannot open %1").arg(m_path);
}

FixtureDatabase::~FixtureDatabase()
{
    // Members are destroyed after this body, so the store lets go of the file before m_dir is
    // destroyed.
    if (m_open)
        DictionaryStore::closeDatabase();
}
