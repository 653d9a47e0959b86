// The window on hostile database files, on damaged settings and on a
// hostile start: its environment, its command line, its end. On every
// hostile file the real lexmere starts and quits cleanly, and the window
// searches and shows pages with no element or link our code did not write,
// leaving the file as it was. Damaged settings start a working window that
// falls back to the defaults the settings cannot give.
#include "hostiledb.h"
#include "uitestsupport.h"
#include "windowdriver.h"

#include "search/search.h"
#include "store/dictionarystore.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QLocalServer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextDocument>

#include <csignal>
#include <utime.h>

namespace {

// What a shown document may hold that is not text: the dictionary icons and
// the links to word pages.
QString strayInDocument(QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                if (!name.startsWith(QLatin1String("qrc:/assets/dict")))
                    return QStringLiteral("image ") + name;
            }
            if (format.isAnchor() && !format.anchorHref().startsWith(QLatin1String("lexmere://word?id=")))
                return QStringLiteral("link ") + format.anchorHref();
        }
    }
    return QString();
}

QActionGroup *groupWith(MainWindow &window, const QString &data)
{
    for (QActionGroup *group : window.findChildren<QActionGroup *>()) {
        for (QAction *action : group->actions()) {
            if (action->data().toString() == data)
                return group;
        }
    }
    return nullptr;
}

QString checkedValue(QActionGroup *group)
{
    return group && group->checkedAction() ? group->checkedAction()->data().toString() : QString();
}

QString settingsFile()
{
    return QSettings(QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)).fileName();
}

} // namespace

class HostileWindowTest : public QObject
{
    Q_OBJECT

private:
    bool prepare(QTemporaryDir &dir, QString &path, const Hostile::Case *&hostile)
    {
        QFETCH(QByteArray, name);
        return Hostile::writeCase(name, dir, path, hostile);
    }


private slots:
    void init() { UiTest::clearSettings(); }
    void cleanup() { DictionaryStore::closeDatabase(); }

    void window_data();
    void window();
    void application_data() { window_data(); }
    void application();
    void damagedSettings_data();
    void damagedSettings();
    void hostileStart_data();
    void hostileStart();
};

void HostileWindowTest::window_data()
{
    Hostile::addCaseRows();
}

void HostileWindowTest::window()
{
    QTemporaryDir dir;
    QString path;
    const Hostile::Case *hostile = nullptr;
    QVERIFY(prepare(dir, path, hostile));
    const Hostile::Snapshot before = Hostile::snapshot(dir.path());

    QCOMPARE(DictionaryStore::openDatabase(QFile::encodeName(path).constData()), hostile->opens);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowDriver driver(&window);
        // Each step, typing a whole text key by key included, is done and
        // painted well within the guard: the window never stops answering.
        QElapsedTimer clock;
        const auto step = [&](const QString &what) {
            clock.start();
            const bool done = driver.step(what);
            window.repaint();
            QCoreApplication::processEvents();
            if (clock.elapsed() >= Hostile::operationMs)
                qWarning("%s took %lld ms", qPrintable(what.left(80)), clock.elapsed());
            return done && clock.elapsed() < Hostile::operationMs;
        };
        int pagesShown = 0;
        for (const QString &text : hostile->searches) {
            QVERIFY(step(QStringLiteral("clear")));
            QVERIFY(step(QStringLiteral("type:") + text));
            // The list shows what the engine finds, no more and no less.
            int rowCount = 0;
            const QList<SearchHit> hits = searchWords(text, rowCount, driver.modeCombo->currentIndex());
            QStringList words;
            for (const SearchHit &hit : hits)
                words << hit.word;
            // A search cut by its deadline may read more or fewer rows another time.
            if (hostile->name != QByteArray("no index of the links"))
                QCOMPARE(driver.hitTitles(), words);
            for (const QString &title : driver.hitTitles())
                QVERIFY2(Hostile::bidiControl(title).isEmpty(), qPrintable(Hostile::bidiControl(title)));
            const int shownHits = int(driver.hitTitles().size());
            for (int i = 0; i < qMin(3, shownHits); ++i) {
                QVERIFY(step(QStringLiteral("clear")));
                QVERIFY(step(QStringLiteral("type:") + text));
                QVERIFY(step(QStringLiteral("open:%1").arg(i)));
                // A page that cannot be built leaves the screen as it was.
                if (!driver.view().startsWith(QLatin1String("word:")))
                    continue;
                ++pagesShown;
                const QString stray = strayInDocument(driver.browser->document());
                QVERIFY2(stray.isEmpty(), qPrintable(stray));
                const QString bidi = Hostile::bidiControl(driver.browser->document()->toPlainText());
                QVERIFY2(bidi.isEmpty(), qPrintable(bidi));
            }
        }
        if (hostile->hasPages)
            QVERIFY(pagesShown > 0);
        // Back through the pages seen, to the start page.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(step(QStringLiteral("back")));
            if (driver.view().startsWith(QLatin1String("word:")))
                QVERIFY(strayInDocument(driver.browser->document()).isEmpty());
        }
    }
    DictionaryStore::closeDatabase();
    Hostile::checkUnchanged(dir.path(), before);
}

// The real executable, answered by the window tests' probe, which closes its
// window once it is shown.
void HostileWindowTest::application()
{
    QTemporaryDir dir;
    QString path;
    const Hostile::Case *hostile = nullptr;
    QVERIFY(prepare(dir, path, hostile));
    const Hostile::Snapshot before = Hostile::snapshot(dir.path());
    QTemporaryDir config;

    QProcess process;
    process.setProcessEnvironment(
        UiTest::probedEnvironment(QStringLiteral(LEXMERE_STARTUP_PROBE), config.path(), path));
    process.start(QStringLiteral(LEXMERE_EXECUTABLE), QStringList());
    // Only a guard against a hang, far beyond any real run.
    QVERIFY(process.waitForFinished(120000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // What cannot be opened, or opens but cannot be read as a dictionary
    // (as lexmere-lookup finds), ends the start with the message, at once.
    const bool starts = hostile->opens && hostile->readable;
    QCOMPARE(process.exitCode(), starts ? 0 : 1);
    QVERIFY2(err.contains("probe|window|") == starts, err.constData());
    QVERIFY2(err.contains("probe|box|Lexmere|Database initialization failed!") != starts, err.constData());
    Hostile::checkUnchanged(dir.path(), before);
}

void HostileWindowTest::damagedSettings_data()
{
    QTest::addColumn<QByteArray>("file");     // the whole settings file
    QTest::addColumn<bool>("defaultSize");    // the window keeps 735 x 526, else fits the screen
    QTest::addColumn<int>("mode");            // the mode selector's index
    QTest::addColumn<QString>("theme");       // the checked theme entry, empty for none
    QTest::addColumn<QString>("accent");      // the checked accent entry, empty for none

    // A window saved far larger than any screen and far off it.
    QWidget huge;
    huge.setGeometry(-90000, -90000, 100000, 100000);
    QByteArray hugeFile;
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.conf"));
        {
            QSettings writer(file, QSettings::IniFormat);
            writer.setValue(QStringLiteral("geometry"), huge.saveGeometry());
        }
        QFile read(file);
        if (read.open(QIODevice::ReadOnly))
            hugeFile = read.readAll();
    }
    QByteArray noise(4000, '\0');
    quint32 seed = 99;
    for (char &c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
        if (c == '=' || c == '\n' || c == '[')
            c = '#';
    }

    QTest::newRow("geometry a text") << QByteArray("[General]\ngeometry=garbage\n") << true << 0 << "system"
                                     << "Crimson";
    QTest::newRow("geometry a number") << QByteArray("[General]\ngeometry=42\n") << true << 0 << "system"
                                       << "Crimson";
    QTest::newRow("geometry random bytes")
        << QByteArray("[General]\ngeometry=@ByteArray(\\x12\\x34\\xd0\\xcb\\0\\x3\\0\\0\\xff\\xfe\\x7f)\n")
        << true << 0 << "system" << "Crimson";
    // The toolkit's own header, then a cut-off record.
    QTest::newRow("geometry cut off after its header")
        << QByteArray("[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0\\xff\\xff\\xff\\xfe\\x7f)\n")
        << false << 0 << "system" << "Crimson";
    QTest::newRow("geometry huge and off screen") << hugeFile << false << 0 << "system" << "Crimson";
    QTest::newRow("mode a text") << QByteArray("[General]\nsearch_mode=abc\n") << true << 0 << "system" << "Crimson";
    QTest::newRow("mode out of range") << QByteArray("[General]\nsearch_mode=7\n") << true << -1 << "system"
                                       << "Crimson";
    QTest::newRow("mode negative") << QByteArray("[General]\nsearch_mode=-3\n") << true << -1 << "system"
                                   << "Crimson";
    QTest::newRow("mode beyond 32 bits") << QByteArray("[General]\nsearch_mode=99999999999999999999\n") << true << 0
                                         << "system" << "Crimson";
    QTest::newRow("mode a rectangle") << QByteArray("[General]\nsearch_mode=@Rect(1 2 3 4)\n") << true << 0
                                      << "system" << "Crimson";
    QTest::newRow("unknown theme and accent") << QByteArray("[General]\ntheme=purple\naccent=crimson\n") << true << 0
                                              << "" << "";
    QTest::newRow("theme and accent of other types")
        << QByteArray("[General]\ntheme=@ByteArray(\\0\\x1)\naccent=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n") << true
        << 0 << "" << "";
    QTest::newRow("theme and accent lists") << QByteArray("[General]\ntheme=dark, light\naccent=Azure, Crimson\n")
                                            << true << 0 << "" << "";
    QTest::newRow("huge values")
        << (QByteArray("[General]\ntheme=") + QByteArray(200000, 'd') + "\naccent=" + QByteArray(200000, 'a') + "\n")
        << true << 0 << "" << "";
    QTest::newRow("random bytes") << noise << true << 0 << "system" << "Crimson";
    QTest::newRow("empty file") << QByteArray() << true << 0 << "system" << "Crimson";
}

void HostileWindowTest::damagedSettings()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, defaultSize);
    QFETCH(int, mode);
    QFETCH(QString, theme);
    QFETCH(QString, accent);

    QTemporaryDir dir;
    QString error;
    const QString database = UiTest::writeDatabase(dir, &error);
    QVERIFY2(!database.isEmpty(), qPrintable(error));
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(database).constData()));

    const QString path = settingsFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile settings(path);
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(settings.write(file), file.size());
    }
    // A time of its own, so that no cached reading of an earlier file is used.
    static time_t stamp = 1000000000;
    const struct utimbuf times {++stamp, stamp};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);

    MainWindow window;
    if (defaultSize)
        QCOMPARE(window.size(), QSize(735, 526));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!defaultSize) {
        // Restored into the screen, not off it or beyond it.
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(screen.intersects(window.frameGeometry()));
        QVERIFY(window.width() <= screen.width() && window.height() <= screen.height());
        // And still a window one can use.
        QVERIFY2(window.width() >= 200 && window.height() >= 150,
                 qPrintable(QStringLiteral("%1 x %2").arg(window.width()).arg(window.height())));
    }
    WindowDriver driver(&window);
    QCOMPARE(driver.modeCombo->currentIndex(), mode);
    QCOMPARE(checkedValue(groupWith(window, QStringLiteral("system"))), theme);
    QCOMPARE(checkedValue(groupWith(window, QStringLiteral("Crimson"))), accent);
    if (mode == -1) {
        QSettings stored{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
        QCOMPARE(stored.value(QStringLiteral("search_mode")).toInt(), -1);
    }

    // And the window works: a search lists hits and a hit opens its page.
    QVERIFY(driver.step(QStringLiteral("type:cat")));
    QVERIFY(driver.resultList->count() > 0);
    QVERIFY(driver.step(QStringLiteral("open:0")));
    QVERIFY2(driver.view().startsWith(QLatin1String("word:cat@")), qPrintable(driver.view()));
    window.close();
}

LEXMERE_UI_TEST_MAIN(HostileWindowTest)
#include "tst_hostileapp.moc"

void HostileWindowTest::hostileStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=VALUE sets, -NAME removes
    QTest::addColumn<bool>("hungBus");            // the session bus accepts and never answers
    QTest::addColumn<int>("signal");              // sent once the window is shown; 0: the window is closed
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("err");             // a part of what the start writes to stderr

    const QStringList noDisplay{"-DISPLAY", "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"};
    QStringList manyWords;
    for (int i = 0; i < 100000; ++i)
        manyWords << QStringLiteral("cat");

    QTest::newRow("environment: no display, no window running")
        << QStringList{"cat"} << noDisplay << false << 0 << 2 << false << "no display";
    QTest::newRow("environment: --service without a display")
        << QStringList{"--service"} << noDisplay << false << 0 << 2 << false << "no display";
    QTest::newRow("environment: --selection without a display")
        << QStringList{"--selection"} << noDisplay << false << 0 << 2 << false << "no display";
    QTest::newRow("environment: a bus that never answers") << QStringList{"cat"} << QStringList{} << true << 0 << 0
                                                           << true << "";
    QTest::newRow("environment: a bus of no known transport")
        << QStringList{"cat"} << QStringList{"DBUS_SESSION_BUS_ADDRESS=frob:x=y"} << false << 0 << 0 << true << "";
    QTest::newRow("environment: a bus address of rubbish")
        << QStringList{"cat"} << QStringList{"DBUS_SESSION_BUS_ADDRESS=\x01;;unix:path=;unix:abstract=%zz,"} << false
        << 0 << 0 << true << "";
    QTest::newRow("command line: unknown option") << QStringList{"--frobnicate"} << QStringList{} << false << 0 << 2
                                                  << false << "frobnicate";
    QTest::newRow("command line: the toolkit's options")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse", "cat"} << QStringList{} << false << 0
        << 0 << true << "";
    QTest::newRow("command line: a toolkit option without its value")
        << QStringList{"-platform"} << QStringList{} << false << 0 << 0 << true << "";
    QTest::newRow("command line: 100000 words") << manyWords << QStringList{} << false << 0 << 0 << true << "";
    QTest::newRow("lifecycle: SIGTERM closes the window as a close does")
        << QStringList{"cat"} << QStringList{} << false << int(SIGTERM) << 0 << true << "";
    QTest::newRow("lifecycle: SIGINT closes the window as a close does")
        << QStringList{"cat"} << QStringList{} << false << int(SIGINT) << 0 << true << "";
}

// The real executable, answered by the window tests' probe. Each start ends
// in time with its exit code, and one that showed the window saved its
// geometry on the way out, however it was ended.
void HostileWindowTest::hostileStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, hungBus);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(bool, window);
    QFETCH(QString, err);

    QTemporaryDir dir;
    Hostile::Case const *hostile = nullptr;
    QString path;
    QVERIFY(Hostile::writeCase("wrong column types", dir, path, hostile)); // a readable database
    QTemporaryDir config;
    QLocalServer bus;
    QProcessEnvironment env = UiTest::probedEnvironment(QStringLiteral(LEXMERE_STARTUP_PROBE), config.path(), path);
    if (hungBus) {
        // Listening, never accepting: the system completes every connection
        // and nothing ever answers on it.
        QVERIFY(bus.listen(dir.filePath(QStringLiteral("bus"))));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + bus.fullServerName());
    }
    if (signal)
        env.insert(QStringLiteral("LEXMERE_PROBE_KEEP"), QStringLiteral("1"));
    for (const QString &change : environment) {
        if (change.startsWith(QLatin1Char('-')))
            env.remove(change.mid(1));
        else
            env.insert(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(LEXMERE_EXECUTABLE), arguments);
    QVERIFY(process.waitForStarted());
    QByteArray output;
    if (signal) {
        while (!output.contains("probe|desktop|") && process.state() == QProcess::Running && clock.elapsed() < 60000) {
            process.waitForReadyRead(100);
            output += process.readAllStandardError();
        }
        QVERIFY2(output.contains("probe|window|"), output.constData());
        ::kill(pid_t(process.processId()), signal);
    }
    // Only a guard against a hang, far beyond any real run.
    QVERIFY(process.waitForFinished(60000));
    output += process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(output.contains("probe|window|") == window, output.constData());
    QVERIFY2(output.contains(err.toUtf8()), output.constData());
    QVERIFY2(!output.contains("probe|box|"), output.constData());
    // A bus that never answers was given up after its one and a half
    // seconds, not after the toolkit's own waits of many seconds.
    if (hungBus)
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    const QSettings stored(QDir(config.path()).filePath(QStringLiteral("lexmere.org/Lexmere.conf")),
                           QSettings::IniFormat);
    QCOMPARE(!stored.value(QStringLiteral("geometry")).toByteArray().isEmpty(), window);
}
