#pragma once

#include "collection.h"

#include <QString>

struct sqlite3;

struct SearchAidsReport {
    long long spellingWords = 0; // head words that suggestions can offer
    long long spellingKeys = 0;
    long long fullTextMeanings = 0;
};

// Adds to a database whose words, links and meanings are written the tables
// that only help the search: `spelling`, the keys spelling suggestions look up
// (search/spelling.h), and `meanings_fts`, the text of every meaning for the
// search in the meanings.
bool writeSearchAids(sqlite3 *db, const Collection &collection, SearchAidsReport *report, QString *error);
