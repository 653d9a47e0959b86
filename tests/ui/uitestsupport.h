#pragma once

// What the window tests share: their dictionary data, written with the core
// tests' fixture writer, and settings kept in a temporary directory.

#include "fixturedb.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace UiTest {

// Word ids of the entries added to the core tests' standard data.
enum WordId : qint32 {
    Lexicon = 50,    // a page with numbered senses, examples and a transcription
    Longword = 51,   // a head word far wider than the result list
};

// The core tests' standard data plus a few entries that look like real pages.
Fixture::Data data();

// Writes data() as content-all.db into dir; returns its path, or empty on failure.
QString writeDatabase(const QTemporaryDir &dir, QString *error = nullptr);

// Sends the process's settings and user.db to fresh temporary directories. Call before
// the application object is created; the directory lives until exit.
void isolateSettings();

// Empties the settings under the window's organisation and application name.
void clearSettings();

// The environment of a started lexmere: the offscreen platform, settings and
// user data under configDir, the database (LEXMERE_DB unset when null) and
// the probe (a library path) that reports what the program shows.
QProcessEnvironment probedEnvironment(const QString &probe, const QString &configDir, const QString &database);

} // namespace UiTest

// A main() for the window tests: temporary settings, the offscreen platform
// unless another is asked for, and a widgets application.
#define LEXMERE_UI_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char *argv[])                                                                     \
    {                                                                                                    \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                              \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                     \
        UiTest::isolateSettings();                                                                       \
        QApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                       \
        return QTest::qExec(&test, argc, argv);                                                          \
    }
