// The lexmere executable as a child process: the fatal start-up message, a
// normal start and quit, and the installed program finding its database.

#include "uitestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs the built executable as a child process and judges it from outside, by exit code, error
// output and the "probe|" lines picked out of that output. The tests go through runLexmere, which
// fixes the child's environment, waits for it to end and hands back a Run. initTestCase has to
// come first, because it writes the database that the normal start uses and that the install test
// copies into its prefix. Each run gets a new configuration directory, so settings stored by one
// run cannot reach another.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QStringList probe; // the probe's lines, without their prefix
    QString stderrText;
};

// Starts program with the probe loaded and the given database (unset when null).
Run runLexmere(const QString &program, const QString &database, const QString &configDir)
{
    QProcess process;
    process.setProcessEnvironment(
        UiTest::probedEnvironment(QStringLiteral(LEXMERE_STARTUP_PROBE), configDir, database));
    process.start(program, QStringList());
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.stderrText = QStringLiteral("did not finish");
        return run;
    }
    run.exitCode = process.exitCode();
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.stderrText = QString::fromUtf8(process.readAllStandardError());
    for (const QString &line : run.stderrText.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("probe|")))
            run.probe << line.mid(6);
    }
    return run;
}

// Compares only the start of a line, so "window|MainWindow" matches whatever title follows it.
bool hasLine(const Run &run, const QString &prefix)
{
    for (const QString &line : run.probe) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void missingDatabase_data();
    void missingDatabase();
    void normalStartAndQuit();
    void installedProgramFindsInstalledDatabase();

private:
    QTemporaryDir dir;
    QString database;
};

void TestStartup::initTestCase()
{
    QVERIFY(dir.isValid());
    QString error;
    database = UiTest::writeDatabase(dir, &error);
    QVERIFY2(!database.isEmpty(), qPrintable(error));
    // The dynamic loader only warns about a preload library it cannot find and carries on. Without
    // this check a missing probe would show up later as puzzling empty probe lists.
    QVERIFY(QFile::exists(QStringLiteral(LEXMERE_STARTUP_PROBE)));
}

void TestStartup::missingDatabase_data()
{
    QTest::addColumn<QString>("path");
    // Neither the file nor its parent folder exists.
    QTest::newRow("no such file") << dir.filePath(QStringLiteral("absent/content-all.db"));
    // This path exists but is no database file, so a mere test for existence in the program would
    // not be enough to pass.
    QTest::newRow("a directory") << dir.path();
}

void TestStartup::missingDatabase()
{
    QFETCH(QString, path);
    QTemporaryDir config;
    const Run run = runLexmere(QStringLiteral(LEXMERE_EXECUTABLE), path, config.path());
    QVERIFY2(!run.crashed, qPrintable(run.stderrText));
    QCOMPARE(run.exitCode, 1);
    // Comparing the whole list also proves that the box came up once and that no window line was
    // reported. The doubled backslash stands for a backslash and an "n" in the probe's output,
    // which keeps the message on one line.
    QCOMPARE(run.probe, QStringList{QStringLiteral("box|Lexmere|Database initialization failed!\\nApplication will "
                                                   "now quit.|OK|warning|mainwindows=0")});
    QVERIFY(!run.stderrText.contains(path)); // the path tried is not shown
    QVERIFY(QDir(config.path()).isEmpty()); // and no settings are written
}

void TestStartup::normalStartAndQuit()
{
    QTemporaryDir config;
    const Run run = runLexmere(QStringLiteral(LEXMERE_EXECUTABLE), database, config.path());
    QVERIFY2(!run.crashed, qPrintable(run.stderrText));
    QCOMPARE(run.exitCode, 0);
    QStringList probe = run.probe;
    // Qt 6.8 paints tall fills on the GUI thread when asked; earlier Qt has
    // no such switch and uses as many pool threads as it likes.
    if (QT_VERSION < QT_VERSION_CHECK(6, 8, 0))
        probe.removeIf([](const QString &line) { return line.startsWith(QLatin1String("fills|")); });
    QStringList expected{QStringLiteral("window|MainWindow|Lexmere for PC v3.2.5"),
                         QStringLiteral("fonts|Noto Sans,Noto Sans,Noto Sans"), QStringLiteral("icon|32x32")};
    if (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0))
        expected << QStringLiteral("fills|pooled=0");
    // the Wayland app_id and X11 class the desktop matches the entry by
    expected << QStringLiteral("desktop|org.lexmere.Lexmere");
    QCOMPARE(probe, expected);
    QVERIFY2(!run.stderrText.contains(QLatin1String("Failed to load bundled font")), qPrintable(run.stderrText));

    // closing stored the geometry next to the choices written at start-up
    QSettings stored(QDir(config.path()).filePath(QStringLiteral("lexmere.org/Lexmere.conf")), QSettings::IniFormat);
    QVERIFY(!stored.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QCOMPARE(stored.value(QStringLiteral("theme")).toString(), QStringLiteral("system"));
    QCOMPARE(stored.value(QStringLiteral("accent")).toString(), QStringLiteral("Crimson"));
}

void TestStartup::installedProgramFindsInstalledDatabase()
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(LEXMERE_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(LEXMERE_BINARY_DIR), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--component"), QStringLiteral("lexmere_desktop")});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QDir root(prefix.path());
    for (const char *file : {"bin/lexmere", "share/applications/org.lexmere.Lexmere.desktop",
                             "share/metainfo/org.lexmere.Lexmere.metainfo.xml",
                             "share/icons/hicolor/32x32/apps/org.lexmere.Lexmere.png",
                             "share/icons/hicolor/256x256/apps/org.lexmere.Lexmere.png"})
        QVERIFY2(root.exists(QLatin1String(file)), file);
    // Every size a desktop asks for, down to a menu's and a panel's.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(root.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/org.lexmere.Lexmere.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
    }
    // and the scalable one: an SVG drawing of its own, no picture or text
    // inside that would need a bitmap or a font.
    QFile svg(root.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/org.lexmere.Lexmere.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QStringList elements;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            elements << xml.name().toString();
            if (elements.size() == 1)
                QCOMPARE(xml.attributes().value(QLatin1String("viewBox")).toString(), QStringLiteral("0 0 256 256"));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(elements.value(0), QStringLiteral("svg"));
    QVERIFY(elements.contains(QLatin1String("path")));
    QVERIFY(!elements.contains(QLatin1String("image")) && !elements.contains(QLatin1String("text")));

    QSettings entry(root.filePath(QStringLiteral("share/applications/org.lexmere.Lexmere.desktop")),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("lexmere"));
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("org.lexmere.Lexmere"));

    // the database where a package puts it, found without LEXMERE_DB
    QVERIFY(root.mkpath(QStringLiteral("share/lexmere")));
    QVERIFY(QFile::copy(database, root.filePath(QStringLiteral("share/lexmere/content-all.db"))));
    QTemporaryDir config;
    const Run run = runLexmere(root.filePath(QStringLiteral("bin/lexmere")), QString(), config.path());
    QVERIFY2(!run.crashed, qPrintable(run.stderrText));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(hasLine(run, QStringLiteral("window|MainWindow")), qPrintable(run.stderrText));
}

// The test process opens no windows of its own, so it needs only a QCoreApplication; the child
// brings its own GUI.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
