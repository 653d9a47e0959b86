#pragma once

#include <QString>
#include <QStringList>

namespace WordPage {
// HTML of the entry named by the hexadecimal EntryKey idText, or empty.
// When dictionaryLinks is given, the word's links in every dictionary are appended.
QString build(const QString &idText, QStringList *dictionaryLinks = nullptr);
} // namespace WordPage
