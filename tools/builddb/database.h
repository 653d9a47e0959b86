#pragma once

#include "collection.h"

#include <QString>

struct DatabaseReport {
    long long entries[Collection::dictionaryCount] = {};
    long long forms[Collection::dictionaryCount] = {};
    long long headWords = 0;
    long long formRows = 0;
    long long links = 0;
    long long bytes = 0;
};

// Writes the collection as a new database at path. The file is built under a
// temporary name next to it and renamed into place only when complete, so a
// failure leaves whatever was at path untouched.
bool writeDatabase(const Collection &collection, const QString &path, DatabaseReport *report, QString *error);
