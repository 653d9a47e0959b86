// Prints the database path the application would use, so that tests can run
// it from a directory layout of their own.
#include "store/dictionarystore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::fputs(DictionaryStore::databasePath().toUtf8().constData(), stdout);
    return 0;
}
