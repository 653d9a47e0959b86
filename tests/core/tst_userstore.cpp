// user.db on real SQLite files: the schema and times, the lists, damaged
// files moved aside whole, and a full or read-only filesystem (a tmpfs that
// the test mounts; it needs root and is skipped without it).
#include "fixturedb.h"
#include "page/userlist.h"
#include "store/userstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Runs the store against real files in temporary folders and checks the outcome from outside it,
// by reading raw bytes or by querying over a separate SQLite connection. Most tests open a store,
// write rows through it and then compare what the file holds with what the store reports. The
// failure tests first prepare a damaged, locked, full or read-only place and take the bytes or
// rows beforehand, so that any loss shows. The CSV tests at the end need no user file, but the
// export reads first senses from a fixture dictionary that must be open. Tests share no files, so
// their order does not matter.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the whole array was accepted. Old content is truncated first, so a shorter array
// leaves no tail of the former file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs sql on its own connection; the first column of each row, joined by "|".
QString query(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    QString out;
    // Read-only, so that a check can't create a missing file or change the one under test. A
    // failed open yields an empty result.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            QStringList rows;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            out = rows.join(QLatin1Char('|'));
        } else {
            // The message goes into the result, so a failed comparison shows why the statement did
            // not compile.
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        // Must come before the close, which refuses while a statement is still open. After a
        // failed prepare the pointer is null and this does nothing.
        sqlite3_finalize(stmt);
    }
    // SQLite usually hands out a connection even when opening fails, so the close stands outside
    // the branch.
    sqlite3_close(db);
    return out;
}

// The link is made from the word alone, so two rows for one word share a link whatever their times
// or dictionaries. An empty time text gives an invalid QDateTime.
UserStore::Row row(const QString &word, const QString &when, qint32 dictionary = 5)
{
    return {word, dictionary, QStringLiteral("lexmere://word?id=") + word, QDateTime::fromString(when, Qt::ISODate)};
}

// A tmpfs of the given size at a new directory, unmounted on destruction.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(const char *size)
    {
        // Mounting needs root. On an early return mounted stays false, which the tests read as a
        // reason to skip.
        if (geteuid() != 0 || !dir.isValid())
            return;
        const QByteArray options = QByteArray("size=") + size;
        mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFilesystem()
    {
        // Runs before the member dir is destroyed, so the temporary folder is no longer a mount
        // point when it gets removed. MNT_DETACH lets the unmount go through even if a file on it
        // is still open.
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    bool remountReadOnly()
    {
        // Changes the flags of the existing mount and leaves its files in place. The kernel
        // refuses this while a file there is open for writing, so stores have to be closed first.
        return ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
               == 0;
    }
    bool isMounted() const { return mounted; }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    bool mounted = false;
};

// Fills the filesystem: a file grown until no byte more fits.
void fill(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    // QFile buffers its writes; without flush() a write could count as done before the filesystem
    // had refused it.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    const QByteArray byte(1, 'x');
    // Single bytes take up what a whole block no longer fits into. The file is left behind on
    // return, so the space stays taken.
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

} // namespace

class TestUserStore : public QObject
{
    Q_OBJECT

private slots:
    void newFileHasTheTablesAndUtcTimes();
    void listsNewestFirstAndFiltered();
    void favouritesToggle();
    void damagedFileIsMovedAsideWhole_data();
    void damagedFileIsMovedAsideWhole();
    void lockedFileIsLeftAlone();
    void readOnlyListingCreatesNothing();
    void fullDiskKeepsTheGoodFile();
    void readOnlyFilesystemKeepsTheGoodFile();
    void csvFields_data();
    void csvFields();
    void csvFileForFlashCards();
};

void TestUserStore::newFileHasTheTablesAndUtcTimes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lexmere/user.db")); // the folder is made too
    UserStore store;
    QVERIFY(store.open(path));
    QVERIFY(store.notice().isEmpty());
    // Asked while the store is still open, so the tables must already be committed for the second
    // connection to see them. The joined names also fix the column order.
    QCOMPARE(query(path, "SELECT name FROM pragma_table_info('history')"),
             QStringLiteral("word|dictionary_id|link|viewed_at"));
    QCOMPARE(query(path, "SELECT name FROM pragma_table_info('favourites')"),
             QStringLiteral("word|dictionary_id|link|added_at"));
    // A time in another zone is stored as the same moment in UTC.
    QVERIFY(store.addHistory({QStringLiteral("cat"), 1, QStringLiteral("lexmere://word?id=1"),
                              QDateTime::fromString(QStringLiteral("2026-12-31T23:30:00+02:00"), Qt::ISODate)}));
    // An invalid time asks the store to put in the present moment. The value can't be known here,
    // so its form is matched below.
    QVERIFY(store.addHistory({QStringLiteral("dog"), 5, QStringLiteral("lexmere://word?id=2"), QDateTime()}));
    // The smallest rowid is the row written first: 23:30 at two hours ahead of UTC is 21:30Z on
    // the same day.
    QCOMPARE(query(path, "SELECT viewed_at FROM history ORDER BY rowid LIMIT 1"),
             QStringLiteral("2026-12-31T21:30:00.000Z"));
    const QString now = query(path, "SELECT viewed_at FROM history ORDER BY rowid DESC LIMIT 1");
    // Fixed width with milliseconds and a closing Z, a form in which text order is also time
    // order.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")).match(now).hasMatch(),
             qPrintable(now));
    // typeof tells the number 5 from the text "5", which would look alike in the joined output.
    QCOMPARE(query(path, "SELECT dictionary_id || ':' || typeof(dictionary_id) FROM history ORDER BY rowid"),
             QStringLiteral("1:integer|5:integer"));
}

void TestUserStore::listsNewestFirstAndFiltered()
{
    QTemporaryDir dir;
    UserStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("user.db"))));
    QVERIFY(store.addHistory(row(QStringLiteral("house"), QStringLiteral("2027-01-01T10:00:00Z"))));
    // Shares 12:00 with Wildcat below and is written before it, so the list has to put Wildcat
    // first. The rows are added out of time order, so insertion order alone can't pass.
    QVERIFY(store.addHistory(row(QStringLiteral("Котка"), QStringLiteral("2027-01-01T12:00:00Z"), 2)));
    QVERIFY(store.addHistory(row(QStringLiteral("cat"), QStringLiteral("2027-01-01T11:00:00Z"))));
    QVERIFY(store.addHistory(row(QStringLiteral("Wildcat"), QStringLiteral("2027-01-01T12:00:00Z"))));
    const auto words = [&store](const QString &filter) {
        QStringList out;
        for (const UserStore::Row &r : store.rows(UserStore::List::History, filter))
            out << r.word;
        return out.join(QLatin1Char(','));
    };
    // Newest first; of two at the same time, the later written.
    QCOMPARE(words(QString()), QStringLiteral("Wildcat,Котка,cat,house"));
    // The filter matches anywhere in the word and ignores case: CAT finds both Wildcat and cat.
    QCOMPARE(words(QStringLiteral("CAT")), QStringLiteral("Wildcat,cat"));
    // Case is ignored in Cyrillic too, which SQLite's built-in LIKE does for ASCII letters only.
    QCOMPARE(words(QStringLiteral("котк")), QStringLiteral("Котка"));
    QCOMPARE(words(QStringLiteral("zebra")), QString());
    const UserStore::Row first = store.rows(UserStore::List::History).first();
    // Reads the stored text back as a time; equality is by moment, so the zone and the added
    // milliseconds make no difference.
    QCOMPARE(first.when, QDateTime::fromString(QStringLiteral("2027-01-01T12:00:00Z"), Qt::ISODate));
    QCOMPARE(first.dictionaryId, 5);
    QVERIFY(store.clearHistory());
    QCOMPARE(words(QString()), QString());
}

void TestUserStore::favouritesToggle()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.db"));
    UserStore store;
    QVERIFY(store.open(path));
    const UserStore::Row cat = row(QStringLiteral("cat"), QStringLiteral("2027-01-01T10:00:00Z"));
    QVERIFY(!store.isFavourite(cat.link));
    QVERIFY(store.setFavourite(cat, true));
    // Same link, later day: the row is replaced, not added. Two rows would show below as two times
    // joined by a bar.
    QVERIFY(store.setFavourite(row(QStringLiteral("cat"), QStringLiteral("2027-01-02T10:00:00Z")), true));
    QVERIFY(store.isFavourite(cat.link));
    QCOMPARE(query(path, "SELECT added_at FROM favourites"), QStringLiteral("2027-01-02T10:00:00.000Z")); // once
    // Removal goes by link, so it works although cat still carries the earlier time.
    QVERIFY(store.setFavourite(cat, false));
    QVERIFY(!store.isFavourite(cat.link));
    QCOMPARE(query(path, "SELECT count(*) FROM favourites"), QStringLiteral("0"));
}

void TestUserStore::damagedFileIsMovedAsideWhole_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("not a database") << 0;
    QTest::newRow("damaged page") << 1;
    QTest::newRow("tables of another program") << 2;
}

void TestUserStore::damagedFileIsMovedAsideWhole()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.db"));
    if (kind == 0) {
        QVERIFY(writeBytes(path, QByteArray("these are not the bytes of a database\n").repeated(200)));
    } else {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Kind 1 writes 300 rows and an index so that the file spans several pages. Kind 2 is a
        // sound database whose history table has other columns, so the table name alone must not
        // be enough to accept it.
        const char *sql = kind == 1 ? "CREATE TABLE history(word, dictionary_id, link, viewed_at);"
                                      "CREATE INDEX h ON history(word);"
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                      "INSERT INTO history SELECT 'word' || i, 1, 'l', 't' FROM n"
                                    : "CREATE TABLE history(id INTEGER PRIMARY KEY, url TEXT)";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        if (kind == 1) {
            QByteArray bytes = fileBytes(path);
            QVERIFY(bytes.size() > 3 * 4096);
            // Page 1 with the file header is left alone, so the file still looks like a database
            // from its start. Bytes 8 to 399 of page 2 are overwritten.
            for (int i = 4096 + 8; i < 4096 + 400; ++i) // the tree page of the table
                bytes[i] = char(0xa5);
            QVERIFY(writeBytes(path, bytes));
        }
    }
    // Taken just before the store opens, with no other connection left, as the measure of what the
    // moved file must hold.
    const QByteArray before = fileBytes(path);
    UserStore store;
    QVERIFY(store.open(path));
    const QString aside = UserStore::brokenName(path, QDate::currentDate());
    QCOMPARE(store.movedAside(), aside);
    QCOMPARE(fileBytes(aside), before); // nothing of it lost
    QVERIFY2(store.notice().contains(QStringLiteral("user.db.broken-")), qPrintable(store.notice()));
    // The fresh file at the old path must take rows at once; the query then finds just this one.
    QVERIFY(store.addHistory(row(QStringLiteral("cat"), QStringLiteral("2027-01-01T10:00:00Z"))));
    QCOMPARE(query(path, "SELECT word FROM history"), QStringLiteral("cat"));

    // A second damaged file on the same day keeps the first one's name free.
    store.close();
    // The store is closed before this, so the bytes are not swapped under an open connection.
    QVERIFY(writeBytes(path, QByteArray(8192, 'z')));
    QVERIFY(store.open(path));
    QCOMPARE(store.movedAside(), aside + QStringLiteral("-2"));
    // The second move must not overwrite the first file that was set aside.
    QCOMPARE(fileBytes(aside), before);
}

// A file another program holds locked is no damaged file: it stays where it is.
void TestUserStore::lockedFileIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.db"));
    {
        // The inner scope closes this store, so its own connection can't be what blocks the lock
        // taken below.
        UserStore first;
        QVERIFY(first.open(path));
        QVERIFY(first.addHistory(row(QStringLiteral("cat"), QStringLiteral("2027-01-01T10:00:00Z"))));
    }
    sqlite3 *holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    // The lock lasts until ROLLBACK, so it covers the whole attempt to open.
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    UserStore store;
    QVERIFY(!store.open(path));
    QVERIFY(!store.notice().isEmpty());
    QVERIFY(store.movedAside().isEmpty());
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.broken*")}, QDir::Files).isEmpty());
    // Released before the final query, which could otherwise fail on the lock instead of showing
    // the row.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    QCOMPARE(query(path, "SELECT word FROM history"), QStringLiteral("cat"));
}

void TestUserStore::readOnlyListingCreatesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lexmere/user.db"));
    UserStore store;
    QVERIFY(!store.open(path, true));
    // Not even the folder may appear, although an ordinary open makes it.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("junk.db")), QByteArray(4096, 'j')));
    QVERIFY(!store.open(dir.filePath(QStringLiteral("junk.db")), true));
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("junk.db"))), QByteArray(4096, 'j'));
    // A single entry proves that there is no moved copy, new database or journal beside the junk.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("junk.db")});
}

void TestUserStore::fullDiskKeepsTheGoodFile()
{
    SmallFilesystem fs("512k");
    if (!fs.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    const QString path = fs.path() + QStringLiteral("/user.db");
    UserStore store;
    QVERIFY(store.open(path));
    QStringList kept;
    // The rows share one time, so the later written comes first in the list; prepending builds the
    // expected order.
    for (int i = 0; i < 20; ++i) {
        const QString word = QStringLiteral("word%1").arg(i);
        QVERIFY(store.addHistory(row(word, QStringLiteral("2027-01-01T10:00:00Z"))));
        kept.prepend(word);
    }
    QVERIFY(store.setFavourite(row(QStringLiteral("cat"), QStringLiteral("2027-01-01T10:00:00Z")), true));
    fill(fs.path() + QStringLiteral("/filler"));
    // Rows until one no longer fits: each either is there whole or not at all.
    bool failed = false;
    for (int i = 0; i < 400 && !failed; ++i) {
        // About 3000 bytes a row, so the free room inside the database's pages runs out after a
        // few rows. The bound of 400 ends the loop should no write fail.
        const QString word = QStringLiteral("long%1-").arg(i) + QString(3000, QLatin1Char('w'));
        if (store.addHistory(row(word, QStringLiteral("2027-01-01T10:00:00Z"))))
            kept.prepend(word);
        else
            failed = true;
    }
    QVERIFY(failed);
    QVERIFY2(store.notice().contains(QStringLiteral("full")), qPrintable(store.notice()));
    QVERIFY(!store.clearHistory()); // nor is anything taken away
    store.close();

    // Reopened on the still full disk: good, not moved aside, every row there.
    UserStore again;
    QVERIFY2(again.open(path), qPrintable(again.notice()));
    QVERIFY(again.movedAside().isEmpty());
    // Checks the structure of the file as well as its rows, since a write broken off halfway could
    // damage either.
    QCOMPARE(query(path, "PRAGMA integrity_check"), QStringLiteral("ok"));
    QStringList words;
    for (const UserStore::Row &r : again.rows(UserStore::List::History))
        words << r.word;
    QCOMPARE(words, kept);
    // The time is left empty because the lookup uses the link alone.
    QVERIFY(again.isFavourite(row(QStringLiteral("cat"), QString()).link));
}

void TestUserStore::readOnlyFilesystemKeepsTheGoodFile()
{
    SmallFilesystem fs("512k");
    if (!fs.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    const QString path = fs.path() + QStringLiteral("/user.db");
    {
        // Closed at the end of the scope, before the remount that an open writable file would
        // block.
        UserStore store;
        QVERIFY(store.open(path));
        QVERIFY(store.addHistory(row(QStringLiteral("cat"), QStringLiteral("2027-01-01T10:00:00Z"))));
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(fs.remountReadOnly());
    UserStore store;
    // Opened without asking for read-only: the store has to manage by itself when writing is
    // impossible.
    QVERIFY(store.open(path)); // readable, so listed
    QVERIFY(!store.addHistory(row(QStringLiteral("dog"), QStringLiteral("2027-01-02T10:00:00Z"))));
    QVERIFY(!store.notice().isEmpty());
    QCOMPARE(store.rows(UserStore::List::History).size(), 1);
    QCOMPARE(fileBytes(path), before);

    // No file and no way to make one: unavailable, with the reason.
    UserStore missing;
    // The folder would have to be made first, which the read-only mount refuses.
    QVERIFY(!missing.open(fs.path() + QStringLiteral("/sub/user.db")));
    QVERIFY(!missing.notice().isEmpty());
    // Adding to a store that never opened returns false.
    QVERIFY(!missing.addHistory(row(QStringLiteral("dog"), QString())));
}

void TestUserStore::csvFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << QStringLiteral("cat") << QStringLiteral("cat");
    QTest::newRow("comma") << QStringLiteral("a, b") << QStringLiteral("\"a, b\"");
    // Quotes inside are doubled and the field is wrapped in a pair, so "hi" at the end closes with
    // three quotes.
    QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    // The space alone calls for quotes, as some readers trim unquoted fields.
    QTest::newRow("leading space") << QStringLiteral(" a") << QStringLiteral("\" a\"");
    QTest::newRow("formula kept as text") << QStringLiteral("=1+2") << QStringLiteral("=1+2");
    QTest::newRow("cyrillic") << QStringLiteral("котка") << QStringLiteral("котка");
    QTest::newRow("empty") << QString() << QString();
}

void TestUserStore::csvFields()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(UserList::csvField(text), field);
}

void TestUserStore::csvFileForFlashCards()
{
    // Has to live through the csv() call, which looks up dictionary names and first senses there.
    FixtureDatabase fixture;
    QVERIFY2(fixture.isOpen(), qPrintable(fixture.error()));
    const QString catLink = QStringLiteral("lexmere://word?id=") + Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 5));
    const QString sayLink = QStringLiteral("lexmere://word?id=") + Fixture::idText(Fixture::Cat, Fixture::linkRow(Fixture::Cat, 1));
    // The second row's word differs from the fixture's cat, which shows that the word comes from
    // the row and the sense from the link. The third link names no entry: its sense stays empty
    // but its row is kept.
    const QList<UserStore::Row> rows{
        {QStringLiteral("cat"), 5, catLink, QDateTime()},
        {QStringLiteral("cat, \"the\""), 1, sayLink, QDateTime()},
        {QStringLiteral("gone"), 3, QStringLiteral("lexmere://word?id=ffff"), QDateTime()},
    };
    // The # lines tell the card program the separator and the columns. Lines end in CR LF, and the
    // comma inside the first sense puts that field in quotes.
    const QByteArray expected =
        "#separator:Comma\r\n#html:false\r\n#columns:Word,Dictionary,First sense,Link\r\n"
        "cat,English Dictionary,\"feline mammal, usually having thick soft fur\"," + catLink.toUtf8() + "\r\n"
        "\"cat, \"\"the\"\"\",English / Bulgarian,котка," + sayLink.toUtf8() + "\r\n"
        "gone,Bulgarian Dictionary,,lexmere://word?id=ffff\r\n";
    QCOMPARE(QString::fromUtf8(UserList::csv(rows)), QString::fromUtf8(expected));
}

QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
