#pragma once

#include "collection.h"
#include "searchaids.h"

#include <QString>

struct DatabaseReport {
    long long entries[Collection::dictionaryCount] = {};
    long long forms[Collection::dictionaryCount] = {};
    long long headWords = 0;
    long long formRows = 0;    // forms with a row of their own
    long long formTokens = 0;  // forms indexed in their base word's row
    long long headForms = 0;   // head words that are also forms of another word
    long long prunedPrefixes = 0;
    long long links = 0;
    long long bytes = 0;
    SearchAidsReport searchAids;
};

struct DatabaseOptions {
    // Leave out of the short-prefix indexes the rows no search can return; off
    // only to compare against the full index.
    bool pruneShortPrefixes = true;
};

// Writes the collection as a new database at path. The file is built under a
// temporary name next to it and renamed into place only when complete, so a
// failure leaves whatever was at path untouched.
bool writeDatabase(const Collection &collection, const QString &path, const DatabaseOptions &options,
                   DatabaseReport *report, QString *error);
