// The store: blob unscrambling, opening, the statements on a real file, and
// files that are no dictionary database.

#include "fixturedb.h"

#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns what decodeMeaningBlob makes of the input as a new array of the same size. The decode
// tests compare through this wrapper, so a wrong length and wrong bytes both show up as an unequal
// array.
QByteArray decoded(const QByteArray &in, qint32 meaningId)
{
    // The decoder writes into a buffer its caller owns and takes only the input's length, so the
    // output must have at least that many bytes before the call.
    QByteArray out(in.size(), '\0');
    DictionaryStore::decodeMeaningBlob(reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()),
                                       reinterpret_cast<unsigned char *>(out.data()), meaningId);
    return out;
}

// Lets a test show that a file's bytes stayed the same. A file that cannot be opened gives an
// empty array, which never equals the 32 bytes of a real SHA-256 digest.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One row of a links statement. The fields stand in the order of the result columns 0, 1 and 2,
// because readLinks fills the struct by position.
struct LinkRow {
    qint32 wordId;
    qint32 dictionaryId;
    qint32 rowId;
    bool operator==(const LinkRow &o) const
    {
        return wordId == o.wordId && dictionaryId == o.dictionaryId && rowId == o.rowId;
    }
    // Sorts by dictionary first, then word, then row, so an expected list reads dictionary by
    // dictionary: both words' links in dictionary 3 come before any link in dictionary 4.
    bool operator<(const LinkRow &o) const
    {
        return std::tie(dictionaryId, wordId, rowId) < std::tie(o.dictionaryId, o.wordId, o.rowId);
    }
};

// The standard fixture at path, then changed by sql as a crafted file could be.
QString writeChanged(const QString &path, const QByteArray &sql)
{
    QString error;
    // A failed write returns at once, so the changes are never run on a file that is not the
    // fixture.
    if (!Fixture::write(path, Fixture::standard(), &error))
        return error;
    sqlite3 *w = nullptr;
    // The second call runs only if the first succeeded. sqlite3_exec takes several statements
    // separated by semicolons and stops at the first that fails, so later changes are then not
    // made.
    if (sqlite3_open(path.toUtf8().constData(), &w) != SQLITE_OK
        || sqlite3_exec(w, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        error = QString::fromUtf8(sqlite3_errmsg(w));
    // The message belongs to the connection and is copied before this close. SQLite may hand out a
    // handle even when opening fails, so the close is needed on both paths.
    sqlite3_close(w);
    return error;
}

// Takes the statement by value, so it is given up when the function returns and a caller cannot
// step it further. A stepping error ends the loop just as the last row does; callers compare the
// rows or their number to notice missing ones.
QList<LinkRow> readLinks(DictionaryStore::Statement stmt)
{
    QList<LinkRow> rows;
    while (stmt.step())
        rows.append({sqlite3_column_int(stmt.get(), 0), sqlite3_column_int(stmt.get(), 1),
                     sqlite3_column_int(stmt.get(), 2)});
    return rows;
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialisation to print both sides when a comparison of rows fails. Qt Test
// releases the text with delete[], so it has to be a heap copy such as qstrdup makes.
template <>
char *toString(const LinkRow &r)
{
    return qstrdup(QByteArray::number(r.wordId) + '/' + QByteArray::number(r.dictionaryId) + '/'
                   + QByteArray::number(r.rowId));
}
} // namespace QTest

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the table
// for the test of the same name. The store's connection is shared by the whole process, so tests
// that open a file in their own temporary directory close it as their last step; the next test
// would otherwise start with it open.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void decodeUsesConfiguredKeys();
    void decodeIsItsOwnInverse_data();
    void decodeIsItsOwnInverse();
    void decodeKeyByParity_data();
    void decodeKeyByParity();
    void decodeEmptyLeavesBuffer();

    void openMissingFileFails();
    void refusedBeforeOpening_data();
    void refusedBeforeOpening();
    void secondOpenClosesTheFirst();
    void connectionRunsOnlyWhatADictionaryNeeds();
    void deadlineInterruptsAStatement();
    void shownText_data();
    void shownText();
    void notADatabase_data();
    void notADatabase();
    void schemaOfNoDictionary_data();
    void schemaOfNoDictionary();

    void entryStatementReadsTheRow();
    void entryKeyWithBit31FindsNoRow();
    void entryDoesNotCheckThatLinkBelongsToWord();
    void otherDictionaryLinks();
    void allLinksOrderedByDictionary();
    void keptStatementsStartAfresh();
    void rejectedMatchTextGivesNoRows();
    void searchStatementRowsOfInflectedForm();
    void steppingErrorEndsTheRows();
    void databaseFileIsNotChanged();
    void fileOverwrittenWhileOpen_data();
    void fileOverwrittenWhileOpen();
};

// Ties the decoder to the two keys given to the build as hex text. The comparisons hold only for
// keys of four bytes, since eight zero bytes must come out as one key twice.
void TestStore::decodeUsesConfiguredKeys()
{
    // Zero bytes unscramble to the key itself, repeated.
    const QByteArray zeros(8, '\0');
    const QByteArray even = QByteArray::fromHex(LEXMERE_TEST_KEY_EVEN);
    const QByteArray odd = QByteArray::fromHex(LEXMERE_TEST_KEY_ODD);
    QCOMPARE(decoded(zeros, 6), even + even);
    QCOMPARE(decoded(zeros, 7), odd + odd);
    // Five bytes take the whole key and then its first byte again, so the key restarts at byte 4
    // and a short tail is decoded too. Id 0 counts as even.
    QCOMPARE(decoded(zeros.left(5), 0), even + even.left(1));
}

// Texts of different lengths with ids of both parities, among them a negative id and the largest
// 32-bit one.
void TestStore::decodeIsItsOwnInverse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint32>("meaningId");
    QTest::newRow("one byte") << QByteArray("x") << 2;
    QTest::newRow("four bytes") << QByteArray("abcd") << 3;
    QTest::newRow("not a multiple of four") << QByteArray("hello, world") << 8;
    QTest::newRow("utf-8") << QByteArray("котка \xe2\x80\x9cx\xe2\x80\x9d") << 11;
    // The explicit size 5 keeps the zero bytes; without it the array would end at the first one
    // and hold only "a".
    QTest::newRow("zero bytes inside") << QByteArray("a\0b\0c", 5) << 12;
    QTest::newRow("negative odd id") << QByteArray("minus") << -3;
    QTest::newRow("largest id") << QByteArray("max") << 2147483647;
}

// Scrambles by decoding once and restores by decoding again with the same id. The tests need no
// separate encoder because of this property.
void TestStore::decodeIsItsOwnInverse()
{
    QFETCH(QByteArray, text);
    QFETCH(qint32, meaningId);
    const QByteArray once = decoded(text, meaningId);
    QCOMPARE(once.size(), text.size());
    // Without this check a decoder that merely copied its input would pass the round trip below.
    QVERIFY(once != text);
    QCOMPARE(decoded(once, meaningId), text);
}

// Pairs of ids with whether they must share a key: only the lowest bit of the id may matter, not
// its size or sign.
void TestStore::decodeKeyByParity_data()
{
    QTest::addColumn<qint32>("a");
    QTest::addColumn<qint32>("b");
    QTest::addColumn<bool>("sameKey");
    QTest::newRow("6 and 7") << 6 << 7 << false;
    QTest::newRow("6 and 8") << 6 << 8 << true;
    QTest::newRow("0 and 2") << 0 << 2 << true;
    // In C++ the remainder of -3 divided by 2 is -1, not 1. A parity test written as "% 2 == 1"
    // would take -3 for even and fail this row.
    QTest::newRow("7 and -3 (odd negative)") << 7 << -3 << true;
    QTest::newRow("6 and -4") << 6 << -4 << true;
    QTest::newRow("-1 and -2") << -1 << -2 << false;
}

void TestStore::decodeKeyByParity()
{
    QFETCH(qint32, a);
    QFETCH(qint32, b);
    QFETCH(bool, sameKey);
    const QByteArray text("same text");
    // The keys are not visible here, so equal output for the same text stands for an equal key.
    // The text has nine bytes, enough to use every byte of a four-byte key.
    QCOMPARE(decoded(text, a) == decoded(text, b), sameKey);
}

// A length of zero or less must write nothing. The 'k' placed in the buffer beforehand would be
// overwritten by any stray byte.
void TestStore::decodeEmptyLeavesBuffer()
{
    unsigned char out[2] = {'k', 0};
    // With length 0 the input pointer may be null, so the length has to be looked at before the
    // input is read.
    DictionaryStore::decodeMeaningBlob(nullptr, 0, out, 1);
    QCOMPARE(out[0], static_cast<unsigned char>('k'));
    const unsigned char in[1] = {'z'};
    // A negative length must not turn into a huge unsigned count; here there is real input that
    // could be copied by mistake.
    DictionaryStore::decodeMeaningBlob(in, -1, out, 1);
    QCOMPARE(out[0], static_cast<unsigned char>('k'));
}

// After a failed open the callers above the store must still work: a search and a page come back
// empty instead of using a connection that is not there.
void TestStore::openMissingFileFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    QVERIFY(!DictionaryStore::openDatabase(path.toUtf8().constData()));
    QVERIFY(!DictionaryStore::connection());
    QVERIFY(!QFileInfo::exists(path)); // read-only opening never creates the file
    // Starting at -1 shows that the search itself sets the count to 0, even when it has no
    // database to ask.
    int rowCount = -1;
    QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    QCOMPARE(rowCount, 0);
    QVERIFY(WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5))).isEmpty());
}

// Each row names a kind of file to create and a part of the reason expected from openError.
void TestStore::refusedBeforeOpening_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "no such file";
    QTest::newRow("directory") << "directory" << "not a regular file";
    QTest::newRow("FIFO") << "fifo" << "not a regular file";
    QTest::newRow("link to a FIFO") << "link to fifo" << "not a regular file";
    QTest::newRow("WAL database") << "wal" << "WAL mode";
}

// Builds the file of the given kind, then checks that the open fails with its reason, leaves no
// connection and adds nothing to the directory. The kind "missing" matches no branch, so nothing
// is created at the path.
void TestStore::refusedBeforeOpening()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("link to fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
        // The target is relative and is resolved from the directory of the link, so it names the
        // FIFO made just above.
        QCOMPARE(::symlink("pipe", name.constData()), 0);
    } else if (kind == QLatin1String("wal")) {
        QVERIFY(Fixture::write(path, Fixture::standard()));
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(name.constData(), &writer), SQLITE_OK);
        // SQLite records WAL mode in the file itself, so it lasts after this connection closes and
        // the store meets it on a file nobody is writing.
        QCOMPARE(sqlite3_exec(writer, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(writer);
    }
    // Taken before the open, to be compared afterwards. QDir::System is needed for the listing to
    // include FIFOs.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    // A FIFO would block the open forever; what is refused fails at once,
    // as a missing file does, and says why.
    QVERIFY(DictionaryStore::openDatabase(name.constData()) == false);
    QVERIFY(!DictionaryStore::connection());
    QVERIFY2(DictionaryStore::openError().contains(reason), qPrintable(DictionaryStore::openError()));
    int rowCount = -1;
    QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    // An open that went ahead on the WAL database could leave -wal or -shm files beside it; equal
    // listings show that none remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);

    // A refused file leaves no connection behind, and a good one opens after it.
    FixtureDatabase db;
    QVERIFY(db.isOpen());
    QVERIFY(DictionaryStore::openError().isEmpty());
}

// Opens the same file many times without closing it in between; each open must replace the
// connection before it rather than add one.
void TestStore::secondOpenClosesTheFirst()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    const QByteArray path = QFile::encodeName(db.path());
    // Every connection holds the file open: the descriptors on it count them.
    const QString file = QFileInfo(db.path()).canonicalFilePath();
    // Linux lists the descriptors of a process as links under /proc/self/fd. Their targets are
    // resolved paths, which is why the file's canonical path is used for the comparison.
    const auto connections = [&file] {
        int n = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            n += QFileInfo(fds.filePath(fd)).symLinkTarget() == file ? 1 : 0;
        return n;
    };
    // The fixture has opened the file already, so these are 200 replacements. If each one left its
    // predecessor open, the count below would be 201 instead of 1.
    for (int i = 0; i < 200; ++i)
        QVERIFY(DictionaryStore::openDatabase(path.constData()));
    QCOMPARE(connections(), 1);
    // The one connection left must also be usable, not just open.
    int rowCount = 0;
    QVERIFY(!searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
}

// Each setting read back, and each defence shown by the statement it
// stops: with the setting gone, the statement would run to its end.
void TestStore::connectionRunsOnlyWhatADictionaryNeeds()
{
    // A view and a trigger in the file, as a crafted database could carry.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    // The extra objects are written through an ordinary connection first, because the store's own
    // connection could not create them in the file.
    const QString error = writeChanged(path, "CREATE VIEW extra AS SELECT word FROM words;"
                                             "CREATE TABLE log (x);"
                                             "CREATE TRIGGER noted AFTER INSERT ON log BEGIN SELECT 1; END;");
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(path.toUtf8().constData()));
    sqlite3 *c = DictionaryStore::connection();
    QVERIFY(c);

    // The result code of preparing, or else of stepping to the end.
    const auto rc = [c](const QByteArray &sql) {
        // Stays null when preparing fails, and sqlite3_finalize accepts null, so both paths end in
        // the same call.
        sqlite3_stmt *stmt = nullptr;
        int code = sqlite3_prepare_v2(c, sql.constData(), -1, &stmt, nullptr);
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
        }
        sqlite3_finalize(stmt);
        return code;
    };
    // These two must reach SQLITE_DONE first. They show that the refusals further down come from
    // the settings and not from a connection that refuses everything.
    QCOMPARE(rc("SELECT 1"), SQLITE_DONE);
    QCOMPARE(rc("SELECT word FROM words"), SQLITE_DONE);

    struct Setting {
        int option;
        const char *name;
        int value;
    };
    const Setting settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, "defensive", 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, "trusted schema", 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, "load extension", 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, "views", 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, "triggers", 0},
    };
    // Passing -1 leaves the option as it is and only writes its present value to the last
    // argument, so reading back does not alter what is tested afterwards.
    for (const Setting &setting : settings) {
        int value = -1;
        QCOMPARE(sqlite3_db_config(c, setting.option, -1, &value), SQLITE_OK);
        QVERIFY2(value == setting.value, setting.name);
    }
    struct LimitValue {
        int id;
        int value;
    };
    const LimitValue limits[] = {
        {SQLITE_LIMIT_LENGTH, 1000000},       {SQLITE_LIMIT_SQL_LENGTH, 10000},
        {SQLITE_LIMIT_COLUMN, 64},            {SQLITE_LIMIT_EXPR_DEPTH, 100},
        {SQLITE_LIMIT_COMPOUND_SELECT, 8},    {SQLITE_LIMIT_VDBE_OP, 1000},
        {SQLITE_LIMIT_FUNCTION_ARG, 8},       {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100}, {SQLITE_LIMIT_VARIABLE_NUMBER, 16},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 1},      {SQLITE_LIMIT_WORKER_THREADS, 0},
    };
    // A negative new value makes sqlite3_limit return the present limit without changing it.
    for (const LimitValue &limit : limits)
        QCOMPARE(sqlite3_limit(c, limit.id, -1), limit.value);

    // No second database.
    QCOMPARE(rc("ATTACH ':memory:' AS other"), SQLITE_ERROR);
    QVERIFY2(QByteArray(sqlite3_errmsg(c)).contains("too many attached"), sqlite3_errmsg(c));
    // No view of the file runs.
    QCOMPARE(rc("SELECT * FROM extra"), SQLITE_ERROR);
    QVERIFY2(QByteArray(sqlite3_errmsg(c)).contains("prohibited"), sqlite3_errmsg(c));
    // The schema cannot be edited, not even that of the connection's own
    // temporary tables: defensive mode ignores writable_schema.
    QCOMPARE(rc("CREATE TEMP TABLE scratch (x)"), SQLITE_DONE);
    QCOMPARE(rc("PRAGMA writable_schema = ON"), SQLITE_DONE);
    QCOMPARE(rc("UPDATE sqlite_temp_master SET sql = sql WHERE name = 'scratch'"), SQLITE_ERROR);
    QVERIFY2(QByteArray(sqlite3_errmsg(c)).contains("may not be modified"), sqlite3_errmsg(c));
    // No extensions, no value beyond the length limit, no statement beyond its own.
    QCOMPARE(rc("SELECT load_extension('libm.so.6')"), SQLITE_ERROR);
    // The two sizes lie on either side of the limit of 1000000 bytes: 900000 passes and 2000000 is
    // refused.
    QCOMPARE(rc("SELECT zeroblob(900000)"), SQLITE_DONE);
    QCOMPARE(rc("SELECT zeroblob(2000000)"), SQLITE_TOOBIG);
    // The literal alone has 20000 characters, twice the 10000 allowed for the text of a statement,
    // so the text is refused whatever it says.
    QCOMPARE(rc("SELECT '" + QByteArray(20000, 'x') + "'"), SQLITE_TOOBIG);
    // Ten SELECT terms against a limit of eight.
    QCOMPARE(rc("SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION "
                "SELECT 7 UNION SELECT 8 UNION SELECT 9 UNION SELECT 10"),
             SQLITE_ERROR);
    // Parameter numbers may go up to 16, so ?17 is refused although the statement has only two
    // parameters.
    QCOMPARE(rc("SELECT ?1, ?17"), SQLITE_ERROR);
    DictionaryStore::closeDatabase();
}

// Runs a statement that would never finish by itself and expects the deadline to stop it with
// SQLITE_INTERRUPT.
void TestStore::deadlineInterruptsAStatement()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    sqlite3_stmt *stmt = nullptr;
    // The recursion has no end condition and count(*) gives its row only after the last input row,
    // so the first step never returns unless it is interrupted.
    QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                "SELECT count(*) FROM n",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    // Takes over the raw statement, which is thus released even if a check below returns early.
    // The raw pointer stays usable for as long as this object lives.
    DictionaryStore::Statement endless(stmt);
    QElapsedTimer clock;
    clock.start();
    {
        // The inner block sets the deadline's lifetime: it must end before the search further
        // down, which has to run without it.
        const DictionaryStore::Deadline deadline(50);
        QCOMPARE(sqlite3_step(stmt), SQLITE_INTERRUPT);
    }
    // The upper bound is far above the 50 ms so that a slow machine does not fail the test; the
    // lower bound below shows that the statement was not stopped early.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() >= 50);
    // Past its scope the deadline holds no more.
    sqlite3_reset(stmt);
    int rowCount = 0;
    QVERIFY(!searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
}

// Each row gives a text, a bound and the text to show. A bound of -1 stands for no bound; lengths
// count UTF-16 units, which matters for the surrogate pair.
void TestStore::shownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("shown");
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("plain") << "cat" << -1 << "cat";
    QTest::newRow("override dropped") << "gnp\u202E.exe" << -1 << "gnp.exe";
    QTest::newRow("every embedding and isolate dropped")
        << "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i" << -1 << "abcdefghi";
    // The right-to-left mark and the Arabic letter mark are kept, unlike the embeddings, overrides
    // and isolates in the row above, and so are the Arabic letters themselves.
    QTest::newRow("marks kept") << "a\u200Fb\u061Cc \u0644\u0627" << -1 << "a\u200Fb\u061Cc \u0644\u0627";
    QTest::newRow("30 combining marks kept") << "e" + QString(30, QChar(0x0301)) << -1 << "e" + QString(30, QChar(0x0301));
    // Of 31 marks on "e" the last is dropped, while both marks on "x" stay: the count starts again
    // at each base character.
    QTest::newRow("marks beyond 30 dropped") << "e" + QString(31, QChar(0x0301)) + "x" + QString(2, QChar(0x0301)) << -1
                                             << "e" + QString(30, QChar(0x0301)) + "x" + QString(2, QChar(0x0301));
    // The ellipsis comes on top of the bound, so a shortened text can have one unit more than
    // maxLength: here five for a bound of 4.
    QTest::newRow("bound") << "abcdef" << 4 << "abcd\u2026";
    QTest::newRow("at the bound") << "abcd" << 4 << "abcd";
    // The pair takes units 4 and 5, so a cut after four units would leave half of it. The cut
    // moves back to three instead.
    QTest::newRow("no half pair") << "abc" + pair << 4 << "abc\u2026";
    QTest::newRow("whole pair at the bound") << "ab" + pair + "z" << 4 << "ab" + pair + "\u2026";
    // The text has five units but only four after the override is dropped. Dropping therefore
    // comes before measuring, and no ellipsis is added.
    QTest::newRow("bound after dropping") << "ab\u202Ecd" << 4 << "abcd";
}

void TestStore::shownText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, shown);
    QCOMPARE(DictionaryStore::shownText(text, maxLength), shown);
}

// Three contents without a dictionary in them. SQLite takes an empty file for an empty database,
// so that row fails on missing tables and not on the file format.
void TestStore::notADatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("This is not a dictionary.\n").repeated(100);
    QTest::newRow("empty file") << QByteArray();
    // The size 16 includes the zero byte that ends SQLite's header text. With the 4080 bytes after
    // it the file has 4096 bytes, and only what follows the header text gives it away.
    QTest::newRow("sqlite header, garbage after") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f');
}

// Opening succeeds on these files, so each prepare function, the check, the search and the page
// must cope with a connection that can read no table.
void TestStore::notADatabase()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    {
        // The inner block closes the file, which writes out its buffer, before the digest is taken
        // and SQLite opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = fileDigest(path);

    // SQLite reads the file only when a statement is prepared.
    QVERIFY(DictionaryStore::openDatabase(path.toUtf8().constData()));
    QVERIFY(!DictionaryStore::prepareSearch("\"cat\"*", 0, 100));
    QVERIFY(!DictionaryStore::prepareSearch("\"cat\"*", 1, 100));
    QVERIFY(!DictionaryStore::prepareSearch("\"cat\"*", 2, 100));
    // An entry key holds the word id in its upper 32 bits and the row id of the link in the lower
    // 32. The widening to EntryKey comes before the shift, as the id would otherwise be shifted
    // out of its own type.
    QVERIFY(!DictionaryStore::prepareEntry((EntryKey(Fixture::Cat) << 32) | quint32(Fixture::linkRow(Fixture::Cat, 5))));
    QVERIFY(!DictionaryStore::prepareOtherDictionaryLinks(1, 0, 1));
    QVERIFY(!DictionaryStore::prepareAllLinks(1, 0));
    QString error;
    QVERIFY(!DictionaryStore::checkDatabase(&error));
    QVERIFY(!error.isEmpty());

    int rowCount = -1;
    QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    QCOMPARE(rowCount, 0);
    // An entry put in beforehand shows that a page that cannot be built leaves the caller's list
    // as it was, neither cleared nor extended.
    QStringList links{QStringLiteral("kept")};
    QVERIFY(WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5)), &links).isEmpty());
    QCOMPARE(links, QStringList{QStringLiteral("kept")});
    DictionaryStore::closeDatabase();
    QVERIFY(!DictionaryStore::connection());
    QCOMPARE(fileDigest(path), before);
}

void TestStore::schemaOfNoDictionary_data()
{
    QTest::addColumn<QByteArray>("change"); // made to the standard fixture
    QTest::addColumn<QString>("problem");
    // The view gives the same columns and rows as the table it covers, so a trial query would
    // succeed; only a look at the kind of object tells them apart.
    QTest::newRow("words a view") << QByteArray("ALTER TABLE words RENAME TO w; CREATE VIEW words AS SELECT * FROM w;")
                                  << QStringLiteral("words is not a table");
    QTest::newRow("links a virtual table")
        << QByteArray("DROP TABLE links; CREATE VIRTUAL TABLE links USING fts5(word_id, dictionary_id, meaning_id);")
        << QStringLiteral("links is not a table");
    QTest::newRow("index an ordinary table") << QByteArray("DROP TABLE words_fts; CREATE TABLE words_fts (word);")
                                             << QStringLiteral("words_fts is not an FTS5 table");
    // SQLite compares table names without regard to case, so WORDS_FTS is found as words_fts and
    // refused for its kind, not reported as missing.
    QTest::newRow("names in capitals") << QByteArray("DROP TABLE words_fts; CREATE TABLE WORDS_FTS (word);")
                                       << QStringLiteral("words_fts is not an FTS5 table");
    QTest::newRow("no meanings") << QByteArray("DROP TABLE meanings;") << QStringLiteral("no such table: meanings");
}

// A file that opens but is no dictionary says why and prepares nothing.
void TestStore::schemaOfNoDictionary()
{
    QFETCH(QByteArray, change);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    QString error = writeChanged(path, change);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(path.toUtf8().constData()));
    QVERIFY(!DictionaryStore::checkDatabase(&error));
    // Compared whole, since the text names the first table found wrong. The variable is empty
    // until the check fills it.
    QCOMPARE(error, problem);
    QVERIFY(!DictionaryStore::prepareSearch("\"cat\"*", 0, 100));
    QVERIFY(!DictionaryStore::prepareAllLinks(Fixture::Cat, 0));
    DictionaryStore::closeDatabase();
}

// Reads one entry column by column, which fixes the order of the result columns that callers use
// by number.
void TestStore::entryStatementReadsTheRow()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    QVERIFY(DictionaryStore::checkDatabase(nullptr));

    // The word is the inflected form, but the row must also carry its base word, checked in column
    // 1 below.
    const EntryKey key = (EntryKey(Fixture::Kotki) << 32) | quint32(Fixture::linkRow(Fixture::Kotki, 3));
    DictionaryStore::Statement statement = DictionaryStore::prepareEntry(key);
    sqlite3_stmt *stmt = statement.get();
    QVERIFY(stmt);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(DictionaryStore::columnText(stmt, 0), QStringLiteral("котки"));
    QCOMPARE(sqlite3_column_int(stmt, 1), qint32(Fixture::Kotka));
    QCOMPARE(DictionaryStore::columnText(stmt, 2), QString()); // NULL transcription reads as empty
    QCOMPARE(sqlite3_column_int(stmt, 3), 3);
    // The meaning id has to be read before the text, because its parity chooses the key that
    // unscrambles column 5.
    const qint32 meaningId = sqlite3_column_int(stmt, 4);
    QCOMPARE(meaningId, Fixture::linkRow(Fixture::Kotki, 3));
    QCOMPARE(DictionaryStore::columnMeaning(stmt, 5, meaningId, DictionaryStore::MeaningExtent::WholeBuffer), QStringLiteral("мн.ч. от котка"));
    // A key names a single link row, so a second step must find nothing more.
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
}

void TestStore::entryKeyWithBit31FindsNoRow()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    // A links row with rowid 0x80000001 exists, but the key's low half is
    // bound as a signed 32-bit value (negative) and so never reaches it.
    const EntryKey key = (EntryKey(Fixture::Overflow) << 32) | quint32(Fixture::overflowLinkRow);
    DictionaryStore::Statement statement = DictionaryStore::prepareEntry(key);
    sqlite3_stmt *stmt = statement.get();
    QVERIFY(stmt);
    QVERIFY(sqlite3_step(stmt) != SQLITE_ROW);
    // Nor does bit 31 over the row id of a real entry.
    DictionaryStore::Statement high = DictionaryStore::prepareEntry(
        (EntryKey(Fixture::Cat) << 32) | (0x80000000u | quint32(Fixture::linkRow(Fixture::Cat, 5))));
    QVERIFY(high.get());
    QVERIFY(!high.step());
    // The counterpart without bit 31 does find its row, so the miss above is due to the bit and
    // not to a wrong id.
    DictionaryStore::Statement low =
        DictionaryStore::prepareEntry((EntryKey(Fixture::Cat) << 32) | quint32(Fixture::linkRow(Fixture::Cat, 5)));
    QVERIFY(low.step());
}

// The lookup trusts the two halves of the key separately, so a caller must pair a word with one of
// its own links.
void TestStore::entryDoesNotCheckThatLinkBelongsToWord()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    // Word "hob" joined with the link of "cate": the row is whatever the key names.
    const EntryKey key = (EntryKey(Fixture::Hob) << 32) | quint32(Fixture::linkRow(Fixture::Cate, 5));
    DictionaryStore::Statement statement = DictionaryStore::prepareEntry(key);
    sqlite3_stmt *stmt = statement.get();
    QVERIFY(stmt);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(DictionaryStore::columnText(stmt, 0), QStringLiteral("hob"));
    QCOMPARE(DictionaryStore::columnMeaning(stmt, 5, sqlite3_column_int(stmt, 4),
                                            DictionaryStore::MeaningExtent::WholeBuffer),
             QStringLiteral("a dainty food"));
}

void TestStore::otherDictionaryLinks()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    using Fixture::linkRow;
    // The form's own link and its base word's links, except dictionary 2.
    QList<LinkRow> rows = readLinks(DictionaryStore::prepareOtherDictionaryLinks(Fixture::Kotki, Fixture::Kotka, 2));
    // Sorted here so that the comparison does not depend on the order in which the statement
    // returns its rows.
    std::sort(rows.begin(), rows.end());
    const QList<LinkRow> expected{{Fixture::Kotka, 3, linkRow(Fixture::Kotka, 3)},
                                  {Fixture::Kotki, 3, linkRow(Fixture::Kotki, 3)},
                                  {Fixture::Kotka, 4, linkRow(Fixture::Kotka, 4)}};
    QCOMPARE(rows, expected);
}

// Expects four rows with dictionaries 2, 3, 3 and 4. The order of the two rows in dictionary 3 is
// left open; the first and last rows are certain because their dictionaries occur once.
void TestStore::allLinksOrderedByDictionary()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    const QList<LinkRow> rows = readLinks(DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka));
    QCOMPARE(rows.size(), 4);
    for (qsizetype i = 1; i < rows.size(); ++i)
        QVERIFY(rows.at(i - 1).dictionaryId <= rows.at(i).dictionaryId);
    QCOMPARE(rows.first(), (LinkRow{Fixture::Kotka, 2, Fixture::linkRow(Fixture::Kotka, 2)}));
    QCOMPARE(rows.last(), (LinkRow{Fixture::Kotka, 4, Fixture::linkRow(Fixture::Kotka, 4)}));
}

// Prepared statements are kept and used again for the same text. The test looks for what could
// leak from one use to the next: a position, bound values or an old connection.
void TestStore::keptStatementsStartAfresh()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    const QList<LinkRow> all = readLinks(DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka));
    QCOMPARE(all.size(), 4);
    {
        // Left after one row, and a second use of the same text while the first runs.
        DictionaryStore::Statement first = DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka);
        // Leaves the statement in the middle of its rows. The later step on it must still find a
        // row, so the uses in between may not have reset or rebound it.
        QVERIFY(first.step());
        QCOMPARE(readLinks(DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka)), all);
        // Other ids through the same text, so values left from the use before would give four rows
        // instead of two.
        QCOMPARE(readLinks(DictionaryStore::prepareAllLinks(Fixture::Cat, Fixture::Cat)).size(), 2);
        QVERIFY(first.step());
    }
    // From the first row again, with the new values bound.
    QCOMPARE(readLinks(DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka)), all);
    int rowCount = 0;
    const QList<SearchHit> cat = searchWords(QStringLiteral("cat"), rowCount, 0);
    QVERIFY(!cat.isEmpty());
    // One outliving its connection is finalised, not kept for the next one.
    DictionaryStore::Statement stale = DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka);
    QVERIFY(stale.step());
    const QByteArray path = QFile::encodeName(db.path());
    QVERIFY(DictionaryStore::openDatabase(path.constData()));
    // Assigning an empty statement gives up the old one only now, after its connection has been
    // replaced. If it were kept for reuse, the next prepare could receive it.
    stale = DictionaryStore::Statement();
    DictionaryStore::Statement fresh = DictionaryStore::prepareAllLinks(Fixture::Kotki, Fixture::Kotka);
    // Asks SQLite itself which connection the statement belongs to; the same text gives no hint of
    // that.
    QCOMPARE(sqlite3_db_handle(fresh.get()), DictionaryStore::connection());
    QCOMPARE(readLinks(std::move(fresh)), all);
    QCOMPARE(searchWords(QStringLiteral("cat"), rowCount, 0).size(), cat.size());
}

// The match text is a value and not part of the SQL, so preparing succeeds with any of these, and
// the stepping loop has to cope with the outcome.
void TestStore::rejectedMatchTextGivesNoRows()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    // Not produced by the query builder: FTS5 rejects these when stepping.
    for (const char *match : {"\"cat", "cat AND", "(cat", "nocolumn:cat", ""}) {
        DictionaryStore::Statement stmt = DictionaryStore::prepareSearch(match, 0, 100);
        QVERIFY2(stmt, match);
        QVERIFY2(!stmt.step(), match);
    }
}

// Searches for a form whose meanings are those of its base word: each row shows the text and id of
// "cats", while the links are the two of "cat".
void TestStore::searchStatementRowsOfInflectedForm()
{
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    // The quotes make the text a plain FTS5 string and the star after them asks for words that
    // begin with it.
    DictionaryStore::Statement statement = DictionaryStore::prepareSearch("\"cats\"*", 0, 100);
    sqlite3_stmt *stmt = statement.get();
    QVERIFY(stmt);
    QList<qint32> linkRows;
    while (statement.step()) {
        QCOMPARE(DictionaryStore::columnText(stmt, 0), QStringLiteral("cats"));
        QCOMPARE(sqlite3_column_int(stmt, 1), qint32(Fixture::Cats));
        QCOMPARE(sqlite3_column_int(stmt, 5), sqlite3_column_int(stmt, 7)); // the base word's meaning
        linkRows.append(sqlite3_column_int(stmt, 7));
    }
    std::sort(linkRows.begin(), linkRows.end());
    QCOMPARE(linkRows, (QList<qint32>{Fixture::linkRow(Fixture::Cat, 1), Fixture::linkRow(Fixture::Cat, 5)}));
}

void TestStore::steppingErrorEndsTheRows()
{
    // Every statement prepares, but reading the meaning of cat in dictionary 5
    // fails while stepping.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    QString error;
    QVERIFY2(Fixture::write(path, Fixture::standard(), &error), qPrintable(error));
    sqlite3 *writable = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &writable), SQLITE_OK);
    // A column computed on reading (a view would make the file no dictionary).
    const QByteArray sql = "ALTER TABLE meanings RENAME COLUMN meaning_blob TO raw;"
                           "ALTER TABLE meanings ADD COLUMN meaning_blob AS (CASE WHEN _id = "
                           + QByteArray::number(Fixture::linkRow(Fixture::Cat, 5))
                           + " THEN abs(-9223372036854775807 - 1) ELSE raw END);";
    QCOMPARE(sqlite3_exec(writable, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writable);

    QVERIFY(DictionaryStore::openDatabase(path.toUtf8().constData()));
    QVERIFY(DictionaryStore::checkDatabase(nullptr));
    int rowCount = -1;
    // One failing row empties the whole result and sets the count to 0, rather than giving the
    // rows read before it.
    QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    QCOMPARE(rowCount, 0);
    // This search never reads the failing meaning, so it shows that the connection goes on working
    // after the error.
    QCOMPARE(searchWords(QStringLiteral("catch"), rowCount, 0).size(), 1);
    QCOMPARE(rowCount, 1);
    QStringList links;
    QCOMPARE(WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5)), &links), QString());
    QVERIFY(links.isEmpty());
    // The same word through its other link builds normally: the error belongs to one meaning, not
    // to the word.
    QVERIFY(WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 1)), &links)
                .contains(QStringLiteral("котка")));
    QCOMPARE(links.size(), 2);
    DictionaryStore::closeDatabase();
}

// Takes the digest again after a search and a page, and once more after a refused write, all while
// the connection is open.
void TestStore::databaseFileIsNotChanged()
{
    QString path;
    QByteArray before;
    {
        FixtureDatabase db;
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        path = db.path();
        before = fileDigest(path);
        int rowCount = 0;
        QVERIFY(!searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
        QStringList links;
        QVERIFY(!WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5)), &links).isEmpty());
        QCOMPARE(fileDigest(path), before);
        // The connection is read-only: writing through it fails.
        QVERIFY(sqlite3_exec(DictionaryStore::connection(), "DELETE FROM words", nullptr, nullptr, nullptr)
                != SQLITE_OK);
        QCOMPARE(fileDigest(path), before);
        // A journal or WAL file beside the database would show that SQLite had begun a write, even
        // with the main file unchanged.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
    }
}

// Each name selects the bytes written over the open file. "empty" has no branch of its own, as the
// byte array starts out empty.
void TestStore::fileOverwrittenWhileOpen_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("cut to half") << QStringLiteral("half");
    QTest::newRow("emptied") << QStringLiteral("empty");
    QTest::newRow("another dictionary") << QStringLiteral("other");
}

// A file copied over the open one keeps its name and its inode: the connection
// goes on with the pages it has read and reads the rest from the new bytes. That
// must end every search and page, whatever it finds, and the next start reads
// the new file.
void TestStore::fileOverwrittenWhileOpen()
{
    QFETCH(QString, content);
    FixtureDatabase db;
    QVERIFY2(db.isOpen(), qPrintable(db.error()));
    int rowCount = 0;
    QStringList links;
    // The search and the page come before the overwrite, so the connection already holds pages of
    // the old file when the new bytes arrive.
    QVERIFY(!searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    QVERIFY(!WordPage::build(Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5)), &links).isEmpty());

    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    QByteArray bytes;
    if (content == QLatin1String("random")) {
        bytes.resize(old.size());
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
    } else if (content == QLatin1String("half")) {
        bytes = old.left(old.size() / 2);
    } else if (content == QLatin1String("other")) {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.db"));
        // A valid dictionary with other content: "zebra" is its only word, so finding "cat" after
        // the reopening would mean that old data is still in use.
        const Fixture::Data data{{{1, QStringLiteral("zebra"), 0, QVariant()}}, {{11, 1, 5, 11, "striped horse"}}};
        QVERIFY(Fixture::write(other, data));
        QFile written(other);
        QVERIFY(written.open(QIODevice::ReadOnly));
        bytes = written.readAll();
    }
    // Writing under the same name through the existing file matters: replacing it by a rename
    // would leave the connection on the old, unchanged file.
    QVERIFY(file.open(QIODevice::WriteOnly)); // truncates in place, as cp does
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // Goes through the three search modes with texts from both the old and the new file. No
    // particular hits are expected, since pages of both may mix; the calls only have to return,
    // with previews within their bound.
    for (int mode = 0; mode <= 2; ++mode) {
        for (const char *text : {"c", "ca", "cat", "z", "zebra", "d", "к"}) {
            for (const SearchHit &hit : searchWords(QString::fromUtf8(text), rowCount, mode)) {
                QVERIFY(hit.preview.size() <= 163);
                // sizeof counts the closing zero of the literal, so one is taken off to get the
                // length of the prefix. What remains of the link is the id text that build
                // expects.
                WordPage::build(hit.link.mid(qsizetype(sizeof "lexmere://word?id=") - 1), &links);
            }
        }
    }

    const QByteArray path = QFile::encodeName(db.path());
    // A successful open proves little, as damaged files can open too; the check has to pass as
    // well before the file counts as a dictionary.
    if (DictionaryStore::openDatabase(path.constData()) && DictionaryStore::checkDatabase(nullptr)) {
        // Only the complete other dictionary may get this far; the random, halved and emptied
        // files must fail one of the two calls.
        QCOMPARE(content, QStringLiteral("other"));
        const QList<SearchHit> hits = searchWords(QStringLiteral("zebra"), rowCount, 0);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().preview, QStringLiteral("striped horse"));
        QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    } else {
        QVERIFY(content != QLatin1String("other"));
        QVERIFY(searchWords(QStringLiteral("cat"), rowCount, 0).isEmpty());
    }
}

// Makes a main function with a QCoreApplication, so the tests need no display. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
