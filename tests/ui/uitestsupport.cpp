/*
 * Builds the dictionary content and the isolated surroundings in which the window tests run.
 * data() is the one source of that content, and writeDatabase() puts it on disk. isolateSettings()
 * points this process at temporary directories, and clearSettings() empties the settings found
 * there, so it has to come second. probedEnvironment() prepares the same separation for a child
 * process and leaves this process's own variables alone.
 */
#include "uitestsupport.h"

#include "ui/mainwindow.h"

#include <QDir>
#include <QSettings>

namespace UiTest {

Fixture::Data data()
{
    Fixture::Data d = Fixture::standard();
    d.words.append({Lexicon, QStringLiteral("lexicon"), 0, QStringLiteral("ˈlɛksɪkən")});
    // The null QVariant means that this word has no transcription.
    d.words.append({Longword, QStringLiteral("pneumonoultramicroscopicsilicovolcanoconiosis of the lungs, a word "
                                             "far too wide for any list"),
                    0, QVariant()});
    d.entries.append({Fixture::linkRow(Lexicon, 5), Lexicon, 5, Fixture::linkRow(Lexicon, 5),
                      "n.\n1. a dictionary, especially of an ancient language \"a Greek lexicon\"\n"
                      "2. the vocabulary of a person, language or branch of knowledge \"the lexicon of "
                      "linguistics\"\n3. (linguistics) the set of all the morphemes of a language"});
    d.entries.append({Fixture::linkRow(Lexicon, 1), Lexicon, 1, Fixture::linkRow(Lexicon, 1),
                      "същ.\n1. речник, лексикон\n2. речников състав, лексика"});
    d.entries.append({Fixture::linkRow(Longword, 5), Longword, 5, Fixture::linkRow(Longword, 5),
                      QByteArray("a lung disease caused by inhaling very fine ash and sand dust, ").repeated(4)});
    return d;
}

QString writeDatabase(const QTemporaryDir &dir, QString *error)
{
    const QString path = dir.filePath(QStringLiteral("content-all.db"));
    // Lets a second call with the same directory start from an empty file. Removing a file that is
    // not there does no harm.
    QFile::remove(path);
    return Fixture::write(path, data(), error) ? path : QString();
}

void isolateSettings()
{
    // Static, because a plain local would delete the directory on return while the variable still
    // named it.
    static QTemporaryDir config; // removed when the process ends
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // user.db too: a window test never writes the user's own history.
    static QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
}

void clearSettings()
{
    QSettings settings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
    settings.clear();
    // Writes the change out at once instead of waiting for the event loop.
    settings.sync();
}

QProcessEnvironment probedEnvironment(const QString &probe, const QString &configDir, const QString &database)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("XDG_DATA_HOME"), configDir + QStringLiteral("/data"));
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    // The probe is loaded before the sanitizer runtime of a sanitized build.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    // A null name and an empty one differ: null removes a value inherited from this process, while
    // an empty string would be passed on as it is.
    if (database.isNull())
        env.remove(QStringLiteral("LEXMERE_DB"));
    else
        env.insert(QStringLiteral("LEXMERE_DB"), database);
    return env;
}

} // namespace UiTest
