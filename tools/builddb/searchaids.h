#pragma once

#include <QString>

#include <functional>

struct sqlite3;

struct SearchAidsReport {
    long long spellingWords = 0; // head words that suggestions can offer
    long long spellingKeys = 0;
    long long fullTextMeanings = 0;
    long long exampleMeanings = 0; // of those, the ones with usage examples
};

// How common a head word is, 0 to 20, given the number of dictionaries that
// have it; suggestions rank the commoner of two words equally close first,
// and the search in the meanings weighs each word's meanings by it.
using WordWeight = std::function<int(const QString &word, int dictionaries)>;

// Adds to a database whose words, links and meanings are written the tables
// that only help the search: `spelling`, the keys spelling suggestions look up
// (search/spelling.h), `word_weight`, each of those head words' weight, and
// `meanings_fts`, the text of every meaning for the search in the meanings,
// and `examples_fts`, the usage examples that meanings_fts leaves out.
bool writeSearchAids(sqlite3 *db, const WordWeight &weight, SearchAidsReport *report, QString *error);
