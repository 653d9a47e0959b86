#pragma once

#include "meaning/meaning.h"
#include "store/dictionarystore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace WordPage {

// One entry as a page shows it, read from the database and bounded: the
// head word and transcription cut to their bounds, the meaning cut and
// parsed, at most DictionaryStore::pageLinks links.
struct Entry {
    QString headWord;
    QString transcription;
    DictionaryId dictionaryId = 0;
    QList<MeaningBlock> meaning;
    struct Link {
        DictionaryId dictionaryId;
        QString link;
    };
    // The word in the other dictionaries, in the order the database gives them.
    QList<Link> otherDictionaries;
};

// Reads the entry named by the hexadecimal EntryKey idText; false when
// there is none. When dictionaryLinks is given, the word's links in every
// dictionary are appended.
bool read(const QString &idText, Entry &entry, QStringList *dictionaryLinks = nullptr);

// HTML of the entry named by idText, or empty. When shown is given, it
// receives the entry the page was built from.
QString build(const QString &idText, QStringList *dictionaryLinks = nullptr, Entry *shown = nullptr);

// The same page as plain text: the dictionary's name in brackets, the head
// word, the transcription between slashes, the meaning, and the word's links
// in the other dictionaries; empty when there is no such entry.
QString text(const QString &idText);

} // namespace WordPage
