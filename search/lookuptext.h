#pragma once

#include <QString>
#include <QStringList>

// Text that arrives from outside the window (command line, selection,
// desktop search) made fit for the search field: one trimmed line without
// control characters, at most maxLength UTF-16 units, never a split pair.
namespace LookupText {
inline constexpr int maxLength = 256;

QString clean(const QString &raw);
// The words joined by spaces, then cleaned.
QString fromWords(const QStringList &words);
} // namespace LookupText
