#pragma once

// One small dictionary database for all core tests, written as a real SQLite
// file with the application's schema and its meaning blobs scrambled with the
// configured keys.

#include "store/dictionarystore.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace Fixture {

// A null QVariant is stored as NULL.
struct Word {
    qint32 id;
    QString word;
    QVariant inflectionOf;
    QVariant transcription;
};

// One entry: links row, meanings row. text is the plain meaning, scrambled on
// writing; a null QByteArray is stored as a NULL blob.
struct Entry {
    qint64 linkRowId;
    qint32 wordId;
    DictionaryId dictionaryId;
    qint32 meaningId;
    QByteArray text;
};

struct Data {
    QList<Word> words;
    QList<Entry> entries;
};

// Word ids of the standard data (see fixturedb.cpp for the whole table).
enum WordId : qint32 {
    Cat = 1,
    Cats = 2, // inflected form of cat, no entries of its own
    Catch = 3,
    Category = 4,
    CatCapital = 5, // "Cat"
    WildCat = 6,
    CatFlap = 7,
    Cate = 8,
    House = 10,
    Hob = 11, // transcription of spaces only
    ALessB = 12, // "a<b"
    RAndD = 13, // "R&D"
    NearMiss = 14,
    RockAndRoll = 15,
    SayHi = 16, // say "hi"
    Kotka = 20,
    Kotki = 21, // inflected form of kotka with an entry of its own
    Blank = 30, // NULL meaning blob
    Hollow = 31, // empty meaning blob
    NulByte = 32, // meaning with a zero byte inside
    ZeroInWord = 33, // word text with a zero byte inside: "zero", 0, "hidden"
    Overflow = 40, // its only link row id needs 32 unsigned bits
    Dog = 2000, // exact match with a high id, beyond the 100-row limit
};

// In the standard data a link row id is word id * 10 + dictionary id, and
// the meaning id equals the link row id.
constexpr qint32 linkRow(qint32 wordId, DictionaryId dictionaryId)
{
    return wordId * 10 + dictionaryId;
}
constexpr qint64 overflowLinkRow = 2147483649; // 0x80000001
constexpr int manyDogs = 120; // "dog001" .. "dog120", word ids 1001 .. 1120

Data standard();

// The id text of a word link (what follows "lexmere://word?id=").
QString idText(qint32 wordId, qint32 linkRowId);

// Writes data into a new SQLite file at path (which must not exist yet).
bool write(const QString &path, const Data &data, QString *error = nullptr);
// Adds the builder's search aids (the spelling keys, the words' weights and
// the index of the meanings) to a database written by write(), each word of
// the weight weights gives it, else 0.
bool addSearchAids(const QString &path, QString *error = nullptr, const QHash<QString, int> &weights = {});

// Scrambles text for a meaning id as the database builder does.
QByteArray scramble(const QByteArray &text, qint32 meaningId);

} // namespace Fixture

// The standard data (or the given data) in a temporary file, opened as the
// application's one read-only connection for the lifetime of the object.
class FixtureDatabase
{
public:
    explicit FixtureDatabase(const Fixture::Data &data = Fixture::standard());
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_open = false;
};
