// The engine and lexmere-lookup on hostile database files: they neither
// crash nor hang, show no markup the database brought in, and leave the file
// and its directory exactly as they were.
#include "hostiledb.h"

#include "links/links.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"
#include "tests/fuzz/markupcheck.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

const QRegularExpression &wordLinkForm()
{
    static const QRegularExpression form(QStringLiteral("^lexmere://word\\?id=[0-9a-f]{1,8}[0-9a-f]{8}$"));
    return form;
}

QString idOf(const QString &link)
{
    return link.mid(int(sizeof(Links::wordPrefix)) - 1);
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class HostileDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // The hostile file of the current data row, written into a fresh directory.
    bool prepare(QTemporaryDir &dir, QString &path, const Hostile::Case *&hostile)
    {
        QFETCH(QByteArray, name);
        return Hostile::writeCase(name, dir, path, hostile);
    }

    Run lookup(const QStringList &arguments, const QString &envDatabase = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LEXMERE_DB"));
        if (!envDatabase.isEmpty())
            env.insert(QStringLiteral("LEXMERE_DB"), envDatabase);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LEXMERE_LOOKUP), arguments);
        Run run;
        // Only a guard against a hang, far beyond any real run.
        if (!process.waitForFinished(300000)) {
            process.kill();
            process.waitForFinished();
            run.err = "did not finish";
            return run;
        }
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        return run;
    }

private slots:
    // A failed check leaves the connection open; the next row needs a closed one.
    void cleanup() { DictionaryStore::closeDatabase(); }
    void engine_data();
    void engine();
    void lookup_data() { engine_data(); }
    void lookup();
};

void HostileDatabaseTest::engine_data()
{
    Hostile::addCaseRows();
}

void HostileDatabaseTest::engine()
{
    QTemporaryDir dir;
    QString path;
    const Hostile::Case *hostile = nullptr;
    QVERIFY(prepare(dir, path, hostile));
    const Hostile::Snapshot before = Hostile::snapshot(dir.path());

    // Opening reads nothing yet, so it succeeds for every regular file that
    // is no WAL database; what is refused fails as a missing file does.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(DictionaryStore::openDatabase(QFile::encodeName(path).constData()), hostile->opens);
    QVERIFY(clock.elapsed() < Hostile::operationMs);
    QCOMPARE(DictionaryStore::openError().isEmpty(), hostile->opens);
    QCOMPARE(bool(DictionaryStore::connection()), hostile->opens);
    QString problem;
    QCOMPARE(DictionaryStore::checkDatabase(&problem), hostile->readable);
    QCOMPARE(problem.isEmpty(), hostile->readable);

    QStringList links;
    int firstHits = -1;
    for (const QString &text : hostile->searches) {
        for (int mode : {0, 1, 2, -1, 7}) {
            int rowCount = -1;
            clock.start();
            const QList<SearchHit> hits = searchWords(text, rowCount, mode);
            QVERIFY2(clock.elapsed() < Hostile::operationMs, qPrintable(text));
            QCOMPARE(rowCount, int(hits.size()));
            QVERIFY(rowCount <= 100);
            if (firstHits < 0)
                firstHits = rowCount;
            for (const SearchHit &hit : hits) {
                QVERIFY2(wordLinkForm().match(hit.link).hasMatch(), qPrintable(hit.link));
                QVERIFY(hit.preview.size() <= 163);
                QVERIFY(!hit.preview.contains(QLatin1Char('\n')) && !hit.preview.contains(QLatin1Char('\r')));
                QVERIFY(hit.word.size() <= DictionaryStore::headWordLength + 1);
                for (const QString &shown : {hit.word, hit.preview}) {
                    QVERIFY2(Hostile::bidiControl(shown).isEmpty(), qPrintable(Hostile::bidiControl(shown)));
                    QVERIFY(shown.isEmpty() || !shown.back().isHighSurrogate());
                }
                if (links.size() < 60 && !links.contains(hit.link))
                    links << hit.link;
            }
        }
    }
    if (!hostile->readable)
        QCOMPARE(firstHits, 0);
    if (hostile->hasPages)
        QVERIFY(firstHits > 0);

    QStringList ids = Hostile::edgeIdTexts();
    for (const QString &link : links)
        ids << idOf(link);
    int shown = 0;
    for (const QString &id : ids) {
        QStringList dictionaryLinks;
        clock.start();
        const QString page = WordPage::build(id, &dictionaryLinks);
        const QString text = WordPage::text(id);
        QVERIFY2(clock.elapsed() < Hostile::operationMs, qPrintable(id));
        QCOMPARE(text.isEmpty(), page.isEmpty());
        if (page.isEmpty()) {
            QVERIFY(dictionaryLinks.isEmpty());
            continue;
        }
        ++shown;
        const QString stray = MarkupCheck::strayInPage(page);
        QVERIFY2(stray.isEmpty(), qPrintable(id + QLatin1String(": ") + stray));
        QVERIFY2(Hostile::bidiControl(page).isEmpty(), qPrintable(id + QLatin1String(": ") + Hostile::bidiControl(page)));
        QVERIFY2(Hostile::bidiControl(text).isEmpty(), qPrintable(id + QLatin1String(": ") + Hostile::bidiControl(text)));
        // Bounded whatever the entry holds: the meaning, the head word, the
        // transcription and the links of a page.
        QVERIFY2(page.size() < 1000000, qPrintable(id));
        QVERIFY(dictionaryLinks.size() <= DictionaryStore::pageLinks);
        QVERIFY(page.count(QLatin1String("_36.png")) <= DictionaryStore::pageLinks);
        for (const QString &link : dictionaryLinks)
            QVERIFY2(wordLinkForm().match(link).hasMatch(), qPrintable(link));
    }
    if (hostile->hasPages)
        QVERIFY(shown > 0);

    // Every statement of ours was reset and kept for the next use, or
    // finalised, whatever went wrong while stepping: none is left running
    // and none is kept twice (the full-text module keeps statements of its own).
    sqlite3 *db = DictionaryStore::connection();
    QSet<QByteArray> kept;
    for (sqlite3_stmt *stmt = db ? sqlite3_next_stmt(db, nullptr) : nullptr; stmt;
         stmt = sqlite3_next_stmt(DictionaryStore::connection(), stmt)) {
        const QByteArray sql = sqlite3_sql(stmt);
        if (!sql.startsWith("SELECT words.") && !sql.startsWith("SELECT word_id"))
            continue;
        QVERIFY2(!sqlite3_stmt_busy(stmt), sql.constData());
        QVERIFY2(!kept.contains(sql), sql.constData());
        kept.insert(sql);
    }
    DictionaryStore::closeDatabase();
    Hostile::checkUnchanged(dir.path(), before);
}

void HostileDatabaseTest::lookup()
{
    QTemporaryDir dir;
    QString path;
    const Hostile::Case *hostile = nullptr;
    QVERIFY(prepare(dir, path, hostile));
    const Hostile::Snapshot before = Hostile::snapshot(dir.path());
    const QString text = hostile->searches.first();

    const Run json = lookup({QStringLiteral("--db"), path, QStringLiteral("--json"), text});
    QString firstLink;
    if (json.exitCode == 0) {
        const QJsonArray hits = QJsonDocument::fromJson(json.out).array();
        QVERIFY(!hits.isEmpty());
        firstLink = hits.first().toObject().value(QStringLiteral("link")).toString();
    }
    QList<QPair<QStringList, QString>> runs{
        {{QStringLiteral("--db"), path, text}, QString()},
        {{text}, path}, // the database named by LEXMERE_DB
        {{QStringLiteral("--db"), path, QStringLiteral("--mode"), QStringLiteral("english"), text}, QString()},
        {{QStringLiteral("--db"), path, QStringLiteral("--page"), QStringLiteral("ffffffffffffffff")}, QString()},
    };
    if (!firstLink.isEmpty()) {
        runs.append({{QStringLiteral("--db"), path, QStringLiteral("--page"), firstLink}, QString()});
        runs.append({{QStringLiteral("--db"), path, QStringLiteral("--page"), firstLink, QStringLiteral("--html")}, QString()});
    }

    QList<Run> results{json};
    for (const auto &run : runs)
        results.append(lookup(run.first, run.second));
    for (int i = 0; i < results.size(); ++i) {
        const Run &run = results.at(i);
        const QString what = i == 0 ? QStringLiteral("--json") : runs.at(i - 1).first.join(QLatin1Char(' '));
        QVERIFY2(run.exitCode >= 0 && run.exitCode <= 2, qPrintable(what + QLatin1String(": ") + run.err));
        if (!hostile->readable)
            QCOMPARE(run.exitCode, 2);
        // Nothing from the file reaches the terminal raw; only the hit list
        // has tabs, exactly three per row, one row per line.
        const bool hitList = i > 0 && !what.contains(QLatin1String("--page"));
        const QString rawOut = Hostile::rawControl(run.out, hitList);
        QVERIFY2(rawOut.isEmpty(), qPrintable(what + QLatin1String(": ") + rawOut));
        const QString rawErr = Hostile::rawControl(run.err, false);
        QVERIFY2(rawErr.isEmpty(), qPrintable(what + QLatin1String(": ") + rawErr));
        if (hitList) {
            for (const QByteArray &line : run.out.split('\n')) {
                if (!line.isEmpty())
                    QVERIFY2(line.count('\t') == 3
                                 && wordLinkForm().match(QString::fromUtf8(line.split('\t').last())).hasMatch(),
                             line.constData());
            }
        }
        if (run.exitCode == 2) {
            // One line that says what is wrong, and nothing on the output.
            QVERIFY2(run.err.startsWith("lexmere-lookup: ") && run.err.count('\n') == 1, run.err.constData());
            QVERIFY(run.out.isEmpty());
        }
        if (run.exitCode == 0 && what.endsWith(QLatin1String("--html"))) {
            const QString stray = MarkupCheck::strayInPage(QString::fromUtf8(run.out));
            QVERIFY2(stray.isEmpty(), qPrintable(stray));
        }
    }
    if (hostile->hasPages)
        QCOMPARE(json.exitCode, 0);
    if (json.exitCode == 0) {
        // The JSON is whole, every string escaped as JSON escapes it.
        QJsonParseError error{};
        const QJsonArray hits = QJsonDocument::fromJson(json.out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(!hits.isEmpty() && hits.size() <= 100);
        for (const QJsonValue &hit : hits)
            QVERIFY(wordLinkForm().match(hit.toObject().value(QStringLiteral("link")).toString()).hasMatch());
    }
    Hostile::checkUnchanged(dir.path(), before);
}

QTEST_GUILESS_MAIN(HostileDatabaseTest)
#include "tst_hostiledb.moc"
