#pragma once

#include "store/userstore.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The history and the favourites as they leave the program: the flash-card
// file and the rows of the terminal listing, with each word's first sense
// read from the dictionary.
namespace UserList {

// The first sense of the entry a word link names, on one line; empty when
// the link names no entry.
QString firstSense(const QString &link);

// One CSV field: quoted when it holds a comma, a quote, a line break or
// leading or trailing white space, quotes doubled.
QString csvField(const QString &text);

// The rows as a UTF-8 CSV file (word, dictionary, first sense, link) with
// CRLF line ends, opened by the header lines a flash-card program reads to
// take the columns and plain text without asking.
QByteArray csv(const QList<UserStore::Row> &rows);

} // namespace UserList
