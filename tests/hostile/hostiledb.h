#pragma once

// Hostile database files: files a user may point LEXMERE_DB at that are no
// dictionary, a damaged one, or one whose rows are made to break the
// engine. Shared by the core and lookup tests and the window tests.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Hostile {

struct Case {
    const char *name;
    // Writes the file (and any files beside it) at path; false with error.
    bool (*write)(const QString &path, QString *error);
    // Texts to type into the search field (lower case, as the window hands them on).
    QStringList searches;
    // The database is one the engine can run its statements on.
    bool readable;
    // Searching the first text finds hits whose pages can be shown.
    bool hasPages;
    // openDatabase accepts it (false for what is no regular file and for WAL).
    bool opens = true;
};

const QList<Case> &cases();
const Case *find(const QByteArray &name);
// Writes the named case as content-all.db into dir, with aged file times;
// false (and a warning) when it cannot.
bool writeCase(const QByteArray &name, const QTemporaryDir &dir, QString &path, const Case *&hostile);

// Word link ids (what follows "lexmere://word?id=") at and beyond the
// 32-bit limits, and texts that are no id at all.
QStringList edgeIdTexts();

// Every file of a directory with its bytes' hash, size and modification
// time in nanoseconds: two snapshots are equal when nothing was written,
// touched, created or removed.
struct FileState {
    QByteArray sha256;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileState &o) const
    {
        return sha256 == o.sha256 && size == o.size && mtimeNs == o.mtimeNs;
    }
};
using Snapshot = QMap<QString, FileState>;
Snapshot snapshot(const QString &dir);
// Sets every file of dir to one fixed past modification time, so a change
// made in the same second would still show.
bool ageFiles(const QString &dir);
// A readable account of how two snapshots differ; empty when they do not.
QString difference(const Snapshot &before, const Snapshot &after);

// Test helpers for data-driven tests over every case (column "name").
void addCaseRows();
// Fails the current test when dir differs from before; then makes dir
// writable again (a case may have made it read-only) so it can be removed.
void checkUnchanged(const QString &dir, const Snapshot &before);

// Where output meant for a terminal carries a character raw that it must
// not: a control character other than a line feed (and other than a tab when
// tabs are allowed), a C1 control, a bidi control or a line or paragraph
// separator. Empty when there is none.
QString rawControl(const QByteArray &output, bool tabsAllowed);
// Where shown text holds a bidi override, embedding or isolate control.
QString bidiControl(const QString &text);
// A guard against a hang, far beyond any deadline of the engine (and slow
// enough for a sanitized build): one search, page or window step.
inline constexpr int operationMs = 5000;

} // namespace Hostile
