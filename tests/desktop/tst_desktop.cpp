// The ways in from the desktop, each on a private session bus of its own:
// a second start of the program hands its words to the first window, the
// selection is looked up, the GNOME Shell search provider and KRunner answer
// gdbus, a hung first instance does not block a new start, and callers that
// send rubbish or floods get empty answers or errors from a window that
// stays responsive.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "app/instance.h"
#include "app/mainwindowinstance.h"
#include "app/searchprovider.h"
#include "search/lookuptext.h"
#include "search/search.h"
#include "ui/mainwindow.h"
#include "ui/dictbrowser.h"
#include "ui/popup.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>
#include <sys/types.h>

namespace {

// Plays both ends of the program's D-Bus surface: this process owns the service name with a real
// window on a private bus, while the built executable, gdbus and further bus connections act as
// callers. initTestCase() opens the dictionary, starts the bus and connects to it once; init()
// then claims the name, publishes the objects and shows a fresh window before a test, and
// cleanup() takes all that down in reverse. The window answers from the same thread that runs the
// tests, so waiting for a caller has to go through run(), waitFor() or the QTRY macros, which keep
// the event loop turning. A plain blocking wait would leave the caller without its answer until a
// timeout. Tests share the bus, the connection and the database, so one that changes any of these
// has to put it back.
const QString serviceName = QLatin1String(Instance::serviceName);

// A session bus of the test's own, with a service directory in which the
// test may put the program's service file.
struct PrivateBus {
    // As the daemon prints it, passed unchanged to connectToBus() and to child processes in
    // DBUS_SESSION_BUS_ADDRESS. It is empty until start() has succeeded.
    QString address;
    // The daemon in the background, not the short-lived process that start() launches; 0 means
    // there is nothing to stop.
    qint64 pid = 0;
    // Empty unless a test puts a file there, so on the shared bus no call can start the program by
    // itself.
    QString serviceDir;

    // Writes a configuration, launches dbus-daemon with it and reads the address and pid back from
    // its output. The environment matters beyond the daemon itself: programs the bus starts later
    // inherit it. The error text is filled in when the daemon fails; the other failures return
    // false without one.
    bool start(const QTemporaryDir &dir, const QProcessEnvironment &env, QString *error)
    {
        // Numbers the buses of this process, so that a second one in the same temporary directory
        // gets its own configuration and service directory: bus1 for the shared bus, bus2 for the
        // next.
        static int count = 0;
        const QString base = dir.filePath(QStringLiteral("bus%1").arg(++count));
        serviceDir = base + QStringLiteral("/services");
        // Creates the base directory along with its services subdirectory; opening bus.conf in the
        // base below would fail without it.
        QDir().mkpath(serviceDir);
        QFile config(base + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The socket is created under the bus's own directory, %1, with a name the daemon picks,
        // which is why the address has to be read back. The policy lets any connection own any
        // name and send to any other.
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                    "<servicedir>%2</servicedir>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                    // as a desktop's session bus allows
                                    "<limit name=\"max_replies_per_connection\">50000</limit>"
                                    "<limit name=\"reply_timeout\">300000</limit></busconfig>\n")
                         .arg(base, serviceDir)
                         .toUtf8());
        // Flushes the text to disk before another process reads it.
        config.close();
        QProcess daemon;
        daemon.setProcessEnvironment(env);
        // With --fork the launched process exits once the daemon runs in the background, so
        // waiting for it to finish means waiting until the bus is ready. Both print options write
        // to descriptor 1, standard output.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                                                     QStringLiteral("--print-pid=1")});
        // False from the wait covers both a daemon that hangs for 20 seconds and one that could
        // not be launched at all.
        if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0) {
            *error = QString::fromLocal8Bit(daemon.readAllStandardError());
            return false;
        }
        // The address comes on the first line and the pid on the second. Fewer than two pieces
        // means that the output is not what is expected here.
        const QStringList lines = QString::fromLatin1(daemon.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (lines.size() < 2)
            return false;
        address = lines.at(0).trimmed();
        // Text that is no number converts to 0, which the check below turns into a failure.
        pid = lines.at(1).trimmed().toLongLong();
        return !address.isEmpty() && pid > 0;
    }

    void stop()
    {
        // The check matters because kill() with pid 0 would signal the whole process group of the
        // test, the test included.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        // Makes a repeated call do nothing: cleanupTestCase() stops the bus and the destructor
        // calls stop() again, when the number may already belong to another process.
        pid = 0;
    }

    // Also when a failed check ends the test early.
    ~PrivateBus() { stop(); }
};

// The outcome of one child process. One that had to be killed at the deadline keeps finished false
// and exitCode -1, so no comparison with an expected exit code can succeed by accident.
struct Result {
    // True for a normal exit whatever its code; a crash and a kill at the deadline both leave it
    // false.
    bool finished = false;
    int exitCode = -1;
    // Runs from just before the launch to the end of the wait, so it includes the time the system
    // takes to start the process.
    qint64 elapsedMs = 0;
    QString out;
    QString err;
};

// Runs a program to its end, or kills it after timeoutMs.
Result run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
           int timeoutMs = 30000)
{
    // Local to the call, so the process object and its pipes are gone on return; callers work on
    // the copied output in Result.
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Result result;
    // The window of this test process must keep answering meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    // Turns between handling this process's events and looking at the child, in slices of at most
    // about 15 ms. The child is often waiting for an answer from the window in this very thread,
    // so a single long waitForFinished() would hold both up until the timeout.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(5);
    }
    // Taken before any kill and before the output is read, so neither counts.
    result.elapsedMs = clock.elapsed();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits for the killed process to be gone, so that what it had written so far can be read
        // below and process is not destroyed while it still runs.
        process.waitForFinished();
    } else {
        result.finished = process.exitStatus() == QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    // Decoded as UTF-8 because some expected descriptions contain Cyrillic text, which has to
    // compare equal character by character.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QStringList linksIn(const QString &text)
{
    QStringList links;
    const QRegularExpression link(QStringLiteral("lexmere://word\\?id=[0-9a-f]+"));
    for (const QRegularExpressionMatch &m : link.globalMatch(text))
        links << m.captured(0);
    return links;
}

// Picks the string values of one key out of dictionaries as gdbus prints them. With the key name,
// the text {'id': <'x'>, 'name': <'cat'>} gives the single value cat. The key goes into the
// pattern unescaped, so it must hold no special characters, and a value with an apostrophe in it
// would not be matched.
QStringList valuesOf(const QString &key, const QString &text)
{
    QStringList values;
    const QRegularExpression value(QStringLiteral("'%1': <'([^']*)'>").arg(key));
    for (const QRegularExpressionMatch &m : value.globalMatch(text))
        values << m.captured(1);
    return values;
}

// The fixture's hits as links, in the order of the search.
QStringList links(std::initializer_list<const char *> ids)
{
    QStringList list;
    for (const char *id : ids)
        list << QStringLiteral("lexmere://word?id=") + QLatin1String(id);
    return list;
}

// cat, cat, cats, cats, cate, catch, category, cat flap, Cat, wild cat.
// cat's two entries, then cate, catch, category, "cat flap", Cat and "wild
// cat"; cats shows cat's entries, which are listed already.
const QStringList catLinks = links({"10000000b", "10000000f", "800000055", "300000023", "40000002d", "70000004b",
                                    "500000037", "600000041"});
// The two entries for "house". searchesBeyondTheBudgetAreEmpty() counts on the same two, so a
// change to the fixture's houses touches both places.
const QStringList houseLinks = links({"a00000065", "a00000069"});

// KRunner's matches as gdbus prints them: (id, text, icon, type, relevance, properties).
struct Match {
    // The match's id, which is also what Run takes to open the entry.
    QString link;
    QString text;
    // 100 for a word equal to the query apart from case, 30 for the other matches and for spelling
    // suggestions.
    int type;
    // 1.0 for the first match and 0.05 less for each place after it.
    double relevance;
};

QList<Match> matchesIn(const QString &out)
{
    QList<Match> matches;
    const QRegularExpression match(QStringLiteral("\\('([^']*)', '([^']*)', 'org\\.lexmere\\.Lexmere', (\\d+), ([0-9.]+), \\{"));
    for (const QRegularExpressionMatch &m : match.globalMatch(out))
        matches.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toDouble()});
    return matches;
}

// Polls a condition while the event loop runs, and returns false once the time is up. The
// condition is tested before the clock, so one that already holds succeeds even with a timeout of
// 0. The clock is read between tests of the condition only: a condition that itself calls run()
// can overshoot the timeout by the length of that call.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Gives up the processor for a moment when there are no events, instead of spinning
        // through the loop.
        QTest::qSleep(5);
    }
    return true;
}

} // namespace

// One slot per way in, with the state they share. Members are destroyed in reverse order of
// declaration, and the order here relies on that: service and ui work on the window and go before
// it, and the bus is stopped before the temporary directory with its files is removed.
class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around each row of a data-driven test, so every row
    // begins with a new window and a newly claimed name.
    void init();
    void cleanup();

    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void popupFromSecondStart_data();
    void popupFromSecondStart();
    void selection_data();
    void selection();
    void stoppedSelectionOwner();
    void handOverWithoutDisplay_data();
    void handOverWithoutDisplay();
    void helpAndVersion_data();
    void helpAndVersion();
    void applicationInterface();
    void lookupSurvivesBareActivate();
    void activationToken_data();
    void activationToken();
    void minimisedWindowComesBack();
    void hiddenInstanceEndsWhenIdle();
    void searchesBeyondTheBudgetAreEmpty();
    void gnomeSearchProvider();
    void krunner();
    void suggestionsWhenNothingMatches();
    void hostileCalls_data();
    void hostileCalls();
    void floodLeavesWindowResponsive();
    void unansweredFirstInstanceDoesNotBlock_data();
    void unansweredFirstInstanceDoesNotBlock();
    void busStartsHiddenService();
    void installedDesktopFiles();

private:
    // Without the argument a child finds no dictionary; pass true for a start that is meant to
    // open a window or serve searches itself.
    QProcessEnvironment childEnv(bool withDatabase = false) const;
    Result gdbus(const QString &path, const QString &method, const QStringList &arguments);
    Result lexmere(const QStringList &arguments, int timeoutMs = 30000);

    // Holds the buses' files and the children's settings and data directories, so nothing of the
    // user's own is read or written through those paths.
    QTemporaryDir dir;
    std::unique_ptr<FixtureDatabase> database;
    PrivateBus bus;
    // Behind a pointer because it can be made only after the bus has an address, and has to be
    // dropped before the bus is stopped.
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> ui;
    std::unique_ptr<DesktopService> service;
};

// Starts from the test's own environment, so that PATH and the like still work, and replaces what
// would tie a child to the user's session: the bus, the display platform and the settings and data
// directories.
QProcessEnvironment TestDesktop::childEnv(bool withDatabase) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    // Lets the program create windows without a display. Tests that need the X selection, or no
    // platform at all, replace or remove this.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    // For builds with AddressSanitizer: it refuses by default to run when another library is
    // preloaded ahead of it, as the probe is, and its leak report at exit would change the exit
    // code that the tests compare.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
    // A start that hands over never opens the database: with none to be
    // found it would stop at the fatal message instead of exiting 0.
    env.insert(QStringLiteral("LEXMERE_DB"),
               withDatabase ? database->path() : dir.filePath(QStringLiteral("absent/content-all.db")));
    return env;
}

Result TestDesktop::gdbus(const QString &path, const QString &method, const QStringList &arguments)
{
    // gdbus gives up after 20 seconds, before run() would kill it at 30, so a call without an
    // answer ends with gdbus's own message and a non-zero exit code. Arguments are in GVariant
    // text form, for instance ['cat'] for a list of strings.
    return run(QStringLiteral("gdbus"),
               QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                           QStringLiteral("20"), QStringLiteral("--dest"), serviceName, QStringLiteral("--object-path"),
                           path, QStringLiteral("--method"), method}
                   + arguments,
               childEnv());
}

Result TestDesktop::lexmere(const QStringList &arguments, int timeoutMs)
{
    // Without a database on purpose: if the hand-over did not work, the start could not pass by
    // quietly opening a window of its own.
    QProcessEnvironment env = childEnv();
    // The probe reports every window and message box the program shows.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LEXMERE_STARTUP_PROBE));
    return run(QStringLiteral(LEXMERE_EXECUTABLE), arguments, env, timeoutMs);
}

// The order counts: the dictionary has to be open before a window searches it, and the bus has to
// run before anything can connect. A failure here makes Qt Test skip all the tests.
void TestDesktop::initTestCase()
{
    QVERIFY(dir.isValid());
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
    QString error;
    QVERIFY2(bus.start(dir, QProcessEnvironment::systemEnvironment(), &error), qPrintable(error));
    // QtDBus keeps the connection under this name beyond the life of the handle, so
    // cleanupTestCase() has to disconnect it by the same name.
    connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(bus.address, QStringLiteral("lexmere-test-window")));
    QVERIFY(connection->isConnected());
}

void TestDesktop::cleanupTestCase()
{
    // The handle goes first, because QtDBus closes a named connection only when no handle refers
    // to it any more.
    connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-window"));
    bus.stop();
    database.reset();
}

// The first instance, in this process: a window on the bus as main() makes it.
void TestDesktop::init()
{
    // Settings outlive the window that wrote them, so without this one test's leftovers would be
    // loaded by the next one's window.
    UiTest::clearSettings();
    window = std::make_unique<MainWindow>();
    mainWindowInstance = window.get();
    ui = std::make_unique<WindowDriver>(window.get());
    // Any answer but Owner means that somebody still holds the name, such as a test that did not
    // release it, and callers would then reach the wrong process.
    QCOMPARE(Instance::claim(*connection), Instance::Claim::Owner);
    // False stands for an instance that was not started without a window by the bus;
    // hiddenInstanceEndsWhenIdle() builds the other kind.
    service = std::make_unique<DesktopService>(window.get(), false);
    QVERIFY(service->publish(*connection));
    window->show();
    // Waits until the window is really on screen, so that tests which hide it and look for its
    // return start from a known state.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

// Takes the objects and the name off the bus first, so that no call arrives for a service about to
// be destroyed; then service and ui go before the window whose pointer they were given.
// unansweredFirstInstanceDoesNotBlock() also calls this in the middle of its run and calls init()
// again before it ends.
void TestDesktop::cleanup()
{
    for (const char *path : {Instance::objectPath, SearchProvider::objectPath, KRunnerProvider::objectPath})
        connection->unregisterObject(QLatin1String(path));
    // The bus would otherwise keep the name with this connection, which lives on through all the
    // tests, and the next claim would not start from a free name.
    connection->interface()->unregisterService(serviceName);
    service.reset();
    ui.reset();
    window.reset();
}

void TestDesktop::secondStartHandsOver_data()
{
    QTest::addColumn<QString>("before"); // the field's text before the start
    // Hides the window before the start, so that its being visible afterwards can only come from
    // the hand-over.
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QStringList>("arguments");
    // The whole text expected in the search field once the words have arrived.
    QTest::addColumn<QString>("field");

    QTest::newRow("one word") << "" << false << QStringList{"cat"} << "cat";
    QTest::newRow("words joined by spaces") << "house" << false << QStringList{"wild", "cat"} << "wild cat";
    QTest::newRow("hidden window comes forward") << "" << true << QStringList{"cat"} << "cat";
    // The line break ends the text: "  cat \n dog" is cut to "  cat " and trimmed to "cat".
    QTest::newRow("first line, trimmed") << "" << false << QStringList{"  cat \n dog"} << "cat";
    // A tab between words turns into a space rather than vanishing, which would run the words
    // together.
    QTest::newRow("control characters") << "" << false << QStringList{"wild\tcat"} << "wild cat";
    // Escape, bell and the two bidi controls vanish without leaving a space, while the printable
    // rest of the sequence stays: "]0;title" and "gnp.exe" join up, then comes the space between
    // the two arguments and "cat".
    QTest::newRow("escapes and bidi controls")
        << "" << false << QStringList{QStringView(u"\x1b]0;title\x07\u202egnp.exe\u2066").toString(), "cat"}
        << "]0;titlegnp.exe cat";
    // After -- a leading dash no longer makes an option, so the text arrives with its dash.
    QTest::newRow("a word after --") << "" << false << QStringList{"--", "-cat"} << "-cat";
    QTest::newRow("--help after -- is a word") << "" << false << QStringList{"--", "--help"} << "--help";
    // Cut to the maximum length instead of being refused.
    QTest::newRow("huge argument") << "" << false << QStringList{QString(100000, QLatin1Char('a'))}
                                   << QString(LookupText::maxLength, QLatin1Char('a'));
    QTest::newRow("no words: raised only") << "house" << true << QStringList{} << "house";
    // The field's text does not change here, yet the word page that was open has to give way to
    // the hits, so an update that depended on changed text would fail this row.
    QTest::newRow("the same text again") << "cat" << false << QStringList{"cat"} << "cat";
}

// Prepares the window, runs the executable as a second start against it and compares field and
// view afterwards. The start has to exit with 0 and without a line from the probe, which shows
// that it handed over and opened nothing itself.
void TestDesktop::secondStartHandsOver()
{
    QFETCH(QString, before);
    QFETCH(bool, hidden);
    QFETCH(QStringList, arguments);
    QFETCH(QString, field);

    // Puts a word page in front of the hits. A start with words must lead back to the hits and one
    // without must leave the page alone, and the two could not be told apart if the hits were
    // showing already.
    if (!before.isEmpty()) {
        window->setSearchText(before);
        QVERIFY(ui->run(QStringLiteral("open:0"))); // a word page is on screen
        QVERIFY(ui->view().startsWith(QLatin1String("word:")));
    }
    if (hidden)
        window->hide();
    // Read after hiding, so that it is the state the second start really meets.
    const QString viewBefore = ui->view();

    const Result second = lexmere(arguments);
    QVERIFY2(second.finished, qPrintable(second.err));
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(!second.err.contains(QLatin1String("probe|")), qPrintable(second.err)); // no window, no message
    // The second start may have ended before the window has acted on the words, so both the text
    // and the visibility are waited for.
    QVERIFY(waitFor([&] { return window->isVisible() && ui->searchEdit->text() == field; }, 10000));
    QCOMPARE(ui->searchEdit->text(), field);
    // Without words the start only raises the window: the page opened above has to be still there.
    if (arguments.isEmpty()) {
        QCOMPARE(ui->view(), viewBefore);
    } else {
        // Words that find nothing are allowed in the table, so the steps with Return below depend
        // on there being a hit.
        QCOMPARE(ui->view(), QStringLiteral("hits"));
        // Return leads on to the first hit and opens it, as after typing.
        if (ui->resultList->count() > 0) {
            QVERIFY(ui->run(QStringLiteral("return")));
            QCOMPARE(ui->resultList->currentRow(), 0);
            QTest::keyClick(ui->resultList, Qt::Key_Return);
            QVERIFY(ui->view().startsWith(QLatin1String("word:")));
        }
    }
}

void TestDesktop::popupFromSecondStart_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("window shown") << false;
    QTest::newRow("window hidden") << true;
}

// The running instance shows the popup: the second start opens no database
// (it has none to find) and no window of its own, and the main window stays
// as it was until Return asks for the page.
void TestDesktop::popupFromSecondStart()
{
    QFETCH(bool, hidden);
    // A popup must not bring a hidden main window along, which the comparison with !hidden below
    // checks.
    if (hidden)
        window->hide();
    const QString viewBefore = ui->view();
    // Asks for "Cat" with a capital, while the popup's title has to be that of the entry "cat".
    const Result second = lexmere({QStringLiteral("--popup"), QStringLiteral("Cat")});
    QVERIFY2(second.finished, qPrintable(second.err));
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(!second.err.contains(QLatin1String("probe|")), qPrintable(second.err));
    WordPopup *popup = nullptr;
    QVERIFY(waitFor([&] {
        // The popup is a top-level widget in this process and not a part of the main window, so it
        // is looked for among all top-level widgets. One that exists but is not shown does not
        // count.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<WordPopup *>(top); found && found->isVisible())
                popup = found;
        }
        return popup != nullptr;
    }, 10000));
    QCOMPARE(popup->windowTitle(), QStringLiteral("cat"));
    QCOMPARE(window->isVisible(), !hidden);
    QCOMPARE(ui->view(), viewBefore);
    // Return makes the popup go away and its object with it. The guarded pointer turns null at
    // that moment, where the plain one would be left pointing at freed memory.
    QPointer<WordPopup> gone(popup);
    QTest::keyClick(popup->browser(), Qt::Key_Return);
    // Return has to bring the main window forward in both rows, including the one in which it was
    // hidden until now.
    QVERIFY(waitFor([&] { return gone.isNull() && window->isVisible(); }, 10000));
    QVERIFY(waitFor([&] { return ui->view().startsWith(QLatin1String("word:cat")); }, 10000));
}

void TestDesktop::selection_data()
{
    // Null and empty differ here: for a null text no xclip is started, while an empty or blank one
    // would be a selection that exists.
    QTest::addColumn<QString>("primary"); // null: no selection at all
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("field");

    // The line break ends the text, and the spaces around "wild cat" are trimmed.
    QTest::newRow("primary selection, first line trimmed") << "  wild cat \nsecond line" << QString() << "wild cat";
    QTest::newRow("primary wins over the clipboard") << "house" << "cat" << "house";
    QTest::newRow("clipboard when nothing is selected") << QString() << "cat" << "cat";
    // Spaces and line breaks alone count as nothing selected, so the clipboard is asked next.
    QTest::newRow("clipboard when the selection is blank") << "  \n " << "cat" << "cat";
    // 200000 letters are cut to the same limit as words from the command line.
    QTest::newRow("huge selection") << QString(200000, QLatin1Char('b')) << QString()
                                    << QString(LookupText::maxLength, QLatin1Char('b'));
    // With neither to read the start just raises the window, and the text set before stays.
    QTest::newRow("nothing anywhere") << QString() << QString() << "before";
    // Hostile selections: cleaned as a stored text is.
    QTest::newRow("escapes and bidi controls")
        << QStringView(u"\x1b[31m\u202ecat\u2069\x1b[0m").toString() << QString() << "[31mcat[0m";
    // The letter keeps the first 30 of its combining marks and the rest are dropped, so a single
    // character cannot pile up without end.
    QTest::newRow("100000 combining marks") << QStringLiteral("a") + QString(100000, QChar(0x301)) << QString()
                                            << QStringLiteral("a") + QString(30, QChar(0x301));
}

// Gives the X selections their contents through xclip processes, runs the start with --selection
// on the same display and looks at what arrives in the window.
void TestDesktop::selection()
{
    QFETCH(QString, primary);
    QFETCH(QString, clipboard);
    QFETCH(QString, field);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (the test is run under xvfb-run)");

    window->setSearchText(QStringLiteral("before"));
    QProcessEnvironment env = childEnv();
    // The offscreen platform that childEnv() sets has no X selection to read, so this start has to
    // use the real display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    // xclip holds a selection for as long as it runs.
    std::vector<std::unique_ptr<QProcess>> owners;
    // Starts an owner for one selection and waits until a second xclip reads the same text back;
    // without that wait the program could ask before the selection exists. A failing QVERIFY in
    // here leaves only the lambda, so the test checks for a failure once more after the calls.
    const auto own = [&](const char *selection, const QString &text) {
        auto owner = std::make_unique<QProcess>();
        owner->setProcessEnvironment(env);
        // With -quiet xclip stays in the foreground, so this process object is the one that holds
        // the selection, and killing it gives the selection up.
        owner->start(QStringLiteral("xclip"),
                     {QStringLiteral("-quiet"), QStringLiteral("-selection"), QLatin1String(selection)});
        QVERIFY(owner->waitForStarted());
        owner->write(text.toUtf8());
        // xclip reads its input to the end before it takes the selection, so without this it would
        // wait for more.
        owner->closeWriteChannel();
        QVERIFY(waitFor(
            [&] {
                const Result read = run(QStringLiteral("xclip"),
                                        {QStringLiteral("-o"), QStringLiteral("-selection"), QLatin1String(selection)},
                                        env, 5000);
                return read.exitCode == 0 && read.out == text;
            },
            // A bound for a hang, not a time limit: on a loaded machine xclip
            // has taken more than 10 s to hold its selection.
            30000));
        // Keeps the process alive beyond the lambda; destroying the object would end it and the
        // selection would be lost.
        owners.push_back(std::move(owner));
    };
    if (!clipboard.isNull())
        own("clipboard", clipboard);
    if (!primary.isNull())
        own("primary", primary);
    // Leaves the test if own() failed, since a QVERIFY in the lambda could not do so.
    if (QTest::currentTestFailed())
        return;

    const Result second = run(QStringLiteral(LEXMERE_EXECUTABLE), {QStringLiteral("--selection")}, env);
    // The owners have to live until the start has ended, because an X selection is fetched from
    // its owner at the moment it is read.
    for (auto &owner : owners) {
        owner->kill();
        owner->waitForFinished();
    }
    QVERIFY2(second.finished, qPrintable(second.err));
    QCOMPARE(second.exitCode, 0);
    QVERIFY(waitFor([&] { return ui->searchEdit->text() == field; }, 10000));
    QCOMPARE(ui->searchEdit->text(), field);
}

// An owner of the selection that is stopped never answers: the start gives
// it up after its one and a half seconds and raises the window with
// nothing, where the toolkit alone would wait five seconds per request.
void TestDesktop::stoppedSelectionOwner()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (the test is run under xvfb-run)");
    window->setSearchText(QStringLiteral("before"));
    // Hidden, so that the window's return shows that the start went through with its request even
    // though it got no text.
    window->hide();
    QProcessEnvironment env = childEnv();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess owner;
    owner.setProcessEnvironment(env);
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("primary")});
    QVERIFY(owner.waitForStarted());
    owner.write("house");
    // Ends the input so that xclip goes on to take the selection.
    owner.closeWriteChannel();
    // The owner must hold the selection before it is stopped. Stopped too early it would own
    // nothing, and the start would find no selection instead of one that does not answer.
    QVERIFY(waitFor(
        [&] {
            const Result read = run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                              QStringLiteral("primary")},
                                    env, 5000);
            return read.out == QLatin1String("house");
        },
        10000));
    ::kill(pid_t(owner.processId()), SIGSTOP);
    const Result second = run(QStringLiteral(LEXMERE_EXECUTABLE), {QStringLiteral("--selection")}, env);
    ::kill(pid_t(owner.processId()), SIGCONT);
    // Killed only now: during the start it has to exist and stay silent.
    owner.kill();
    owner.waitForFinished();
    QVERIFY2(second.finished, qPrintable(second.err));
    QCOMPARE(second.exitCode, 0);
    qInfo("the start with a stopped selection owner ended after %lld ms", second.elapsedMs);
    // Leaves ample room above the second and a half of waiting for starting the process on a busy
    // machine, while a start that hung on the selection would exceed it.
    QVERIFY2(second.elapsedMs < 8000, qPrintable(QString::number(second.elapsedMs)));
    QVERIFY(waitFor([&] { return window->isVisible(); }, 10000));
    // Nothing was read, so the text from before the start must not have been replaced, not even by
    // an empty one.
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("before"));
}

void TestDesktop::handOverWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("field");
    QTest::newRow("words") << QStringList{"wild", "cat"} << "wild cat";
    QTest::newRow("no words") << QStringList{} << "before";
    // Asking for a service while an instance runs ends quietly and changes nothing in the window.
    QTest::newRow("--service") << QStringList{"--service"} << "before";
}

// A start from a terminal without a display (ssh, a text console) still
// hands its words to the running window, before it needs any display.
void TestDesktop::handOverWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, field);
    window->setSearchText(QStringLiteral("before"));
    QProcessEnvironment env = childEnv();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LEXMERE_STARTUP_PROBE));
    // All three have to go: childEnv() sets the platform itself, and either display variable may
    // come from the environment of the test.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const Result second = run(QStringLiteral(LEXMERE_EXECUTABLE), arguments, env);
    QVERIFY2(second.finished, qPrintable(second.err));
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(!second.err.contains(QLatin1String("probe|")), qPrintable(second.err));
    QVERIFY(waitFor([&] { return ui->searchEdit->text() == field; }, 10000));
    // In the rows that expect "before" the wait above is over at once, since that text is there
    // from the start. This gives a text handed over by mistake the time to arrive before the
    // second comparison.
    QTest::qWait(100);
    QCOMPARE(ui->searchEdit->text(), field);
}

void TestDesktop::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A piece that the output has to contain, not the whole of it, so the help text may grow
    // without a change here.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: lexmere [options] [WORD...]" << "";
    // The option counts wherever it stands among the words. That --selection is listed in the
    // output shows that it is the help text.
    QTest::newRow("-h among words") << QStringList{"cat", "-h"} << 0 << "--selection" << "";
    QTest::newRow("--help lists --service") << QStringList{"--help"} << 0 << "  --service      Runs without a window" << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "lexmere 3.2.5\n" << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << "lexmere 3.2.5\n" << "";
    // Ends with code 2 and names the option on standard error; the word after it is not looked up.
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "cat"} << 2 << "" << "frobnicate";
}

// Answered without a display, a bus or a database (a start that tried to
// show anything would fail without a display).
void TestDesktop::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The address of the bus stays in this environment, with a window listening on it, so the
    // empty field at the end shows that these options are dealt with before any hand-over.
    QProcessEnvironment env = childEnv();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The row for the unknown option runs with the offscreen platform; the others have neither
    // DISPLAY nor a chosen platform.
    if (exitCode == 2)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Result result = run(QStringLiteral(LEXMERE_EXECUTABLE), arguments, env);
    QVERIFY2(result.finished, qPrintable(result.err));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
    QCOMPARE(ui->searchEdit->text(), QString()); // nothing was handed over
}

// How a desktop starts a DBusActivatable program: Activate and Open bring
// the window forward and change nothing else.
void TestDesktop::applicationInterface()
{
    const QString path = QLatin1String(Instance::objectPath);
    // Gives the window a text that the calls have to leave alone.
    window->setSearchText(QStringLiteral("house"));
    for (const QStringList &call : {QStringList{QStringLiteral("org.freedesktop.Application.Activate"),
                                                QStringLiteral("{'desktop-startup-id': <'x'>}")},
                                    QStringList{QStringLiteral("org.freedesktop.Application.Open"),
                                                QStringLiteral("['file:///etc/passwd']"), QStringLiteral("{}")}}) {
        // Hidden before each call, so that the second one has to bring the window back by itself.
        window->hide();
        // The first element is the method and the rest are its arguments in GVariant text. The
        // file named in the call to Open must not show up in the field.
        const Result result = gdbus(path, call.first(), call.mid(1));
        QCOMPARE(result.exitCode, 0);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(ui->searchEdit->text(), QStringLiteral("house"));
        QCOMPARE(ui->view(), QStringLiteral("hits"));
    }
}

// A desktop may send a look-up and then Activate before the window handles
// either: the window comes forward on the look-up, not on its old text.
void TestDesktop::lookupSurvivesBareActivate()
{
    window->setSearchText(QStringLiteral("house"));
    window->hide();
    // Both methods are called directly, with no event handled between them, so the second arrives
    // while the first is still waiting. Going over the bus could not guarantee that.
    service->lookUp(QStringLiteral("cat flap"), QVariantMap());
    service->raise(QVariantMap());
    QTRY_VERIFY(window->isVisible());
    QTRY_COMPARE(ui->searchEdit->text(), QStringLiteral("cat flap"));
    QCOMPARE(ui->view(), QStringLiteral("hits"));

    // So does an entry opened from a search provider.
    window->hide();
    // The second of cat's two entries, given with the search it belongs to: the page opens on that
    // entry and the field gets the search.
    QVERIFY(service->openEntry(catLinks.at(1), QStringLiteral("cat"), QVariantMap()));
    service->raise(QVariantMap());
    QTRY_VERIFY(window->isVisible());
    // The second entry shows as cat@5, where krunner() gets cat@1 for the first, so opening the
    // wrong one of the two is noticed.
    QTRY_COMPARE(ui->view(), QStringLiteral("word:cat@5"));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
}

// The token of the start that asked for the window is handed to the
// toolkit, which shows it to the compositor; only a short printable ASCII
// token is taken from a caller.
void TestDesktop::activationToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("taken");
    QTest::newRow("printable") << QStringLiteral("lexmere_1-2.3:x") << true;
    // The characters ! (0x21) and ~ (0x7e) are the first and last that are accepted; the rows for
    // a space (0x20) and DEL (0x7f) test their neighbours just outside.
    QTest::newRow("edges of printable ASCII") << QStringLiteral("!~") << true;
    // The limit itself is still accepted, one character more is not.
    QTest::newRow("512 characters") << QString(512, QLatin1Char('t')) << true;
    QTest::newRow("513 characters") << QString(513, QLatin1Char('t')) << false;
    QTest::newRow("a space") << QStringLiteral("to ken") << false;
    QTest::newRow("a control") << QStringLiteral("to\x1bken") << false;
    QTest::newRow("DEL") << QStringLiteral("token\x7f") << false;
    QTest::newRow("not ASCII") << QStringLiteral("tok\u00e9n") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDesktop::activationToken()
{
    QFETCH(QString, token);
    QFETCH(bool, taken);
    window->hide();
    // Cleared first, so that a token found afterwards can only come from the call below.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    // The token travels in the map of platform data under this key, as a desktop sends it with
    // Activate.
    service->raise(QVariantMap{{QStringLiteral("activation-token"), token}});
    QTRY_VERIFY(window->isVisible());
    // The environment variable of this process is where the token is left for the toolkit. A
    // refused token leaves it unset, which reads as a null string; the window is raised all the
    // same.
    QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), taken ? token : QString());

    // A look-up's token is kept when a bare Activate follows it.
    window->hide();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    service->lookUp(QStringLiteral("cat"), QVariantMap{{QStringLiteral("activation-token"), token}});
    service->raise(QVariantMap());
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), taken ? token : QString());
    // Removed so that the token does not reach later tests, or the children that copy this
    // environment.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestDesktop::minimisedWindowComesBack()
{
    window->showMinimized();
    QVERIFY(window->isMinimized());
    service->lookUp(QStringLiteral("house"), QVariantMap());
    // Visibility alone would prove little, as a minimised window counts as visible for Qt, so the
    // minimised state itself has to end.
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("house"));
}

// A bus-started instance that shows no window ends when no one asks it
// anything for a while; calls put that off, and a shown window cancels it.
void TestDesktop::hiddenInstanceEndsWhenIdle()
{
    window->hide();
    // A second service object on the same window, never published on the bus: true marks it as
    // started without a window, and 400 is its idle time in milliseconds.
    DesktopService hidden(window.get(), true, 400);
    QSignalSpy idle(&hidden, &DesktopService::idle);
    QTest::qWait(250);
    // Stands for a call from outside and starts the idle time anew. At the check after the next
    // wait 500 ms have gone by in all, more than the 400 allowed, but only 250 since this call.
    hidden.touch();
    QTest::qWait(250);
    QCOMPARE(idle.count(), 0); // put off by the call
    // The signal is due about 400 ms after the last call. The generous timeout allows for a slow
    // machine, and the count has to be exactly one.
    QTRY_COMPARE_WITH_TIMEOUT(idle.count(), 1, 5000);

    // The same kind of service, but one that is asked to show its window, which has to switch the
    // idle end off for good.
    DesktopService shown(window.get(), true, 400);
    QSignalSpy notIdle(&shown, &DesktopService::idle);
    shown.raise(QVariantMap());
    QTRY_VERIFY(window->isVisible());
    // Twice the idle time, so a timer still running would have fired.
    QTest::qWait(800);
    QCOMPARE(notIdle.count(), 0);
}

// Callers get a share of the window's time: beyond it, within the same
// second, a search answers nothing; the next second it answers again.
void TestDesktop::searchesBeyondTheBudgetAreEmpty()
{
    // The check makes sense only if everything happens within one second of the engine's count,
    // which a busy machine can spoil; three attempts make that unlikely to matter.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A new engine for each attempt, so that time spent in the last one is not counted again.
        DesktopSearch engine;
        QElapsedTimer clock;
        clock.start();
        // Searching for half a second spends more than the budget of a second.
        for (int i = 0; clock.elapsed() < 500; ++i)
            engine.search({QStringLiteral("zz%1").arg(i)});
        // This query has hits, so an empty answer can only mean that the budget is spent.
        const QList<SearchHit> late = engine.search({QStringLiteral("house")});
        if (clock.elapsed() >= 950)
            continue; // the next second had begun
        QVERIFY(late.isEmpty());
        // Waits until 1100 ms after the start, just past the second in which the budget was used
        // up. The check above has ruled out a clock beyond 950, so the difference stays positive.
        QTest::qWait(int(1100 - clock.elapsed()));
        // The same query on the same engine now finds both houses, so the empty answer was neither
        // final nor remembered.
        QCOMPARE(engine.search({QStringLiteral("house")}).size(), 2);
        return;
    }
    // Reached only if all three attempts ran past their second, in which case nothing has been
    // tested and the test must not pass.
    QFAIL("no search fitted into its second");
}

void TestDesktop::gnomeSearchProvider()
{
    const QString path = QLatin1String(SearchProvider::objectPath);
    const QString iface = QStringLiteral("org.gnome.Shell.SearchProvider2.");

    // Asked with a capital and compared with the list for "cat": case changes neither the hits nor
    // their order.
    const Result initial = gdbus(path, iface + QStringLiteral("GetInitialResultSet"), {QStringLiteral("['Cat']")});
    QCOMPARE(initial.exitCode, 0);
    const QStringList ids = linksIn(initial.out);
    QCOMPARE(ids, catLinks);

    // The shell narrows a search by passing the earlier ids along with the new terms. Of the eight
    // links for "cat" only that of "wild cat" is left.
    const Result sub = gdbus(path, iface + QStringLiteral("GetSubsearchResultSet"),
                             {QStringLiteral("['%1']").arg(ids.join(QLatin1String("','"))),
                              QStringLiteral("['wild', 'cat']")});
    QCOMPARE(sub.exitCode, 0);
    QCOMPARE(linksIn(sub.out), links({"600000041"}));

    // At most ten hits: the first of the fixture's hundred dogs.
    const Result dogs = gdbus(path, iface + QStringLiteral("GetInitialResultSet"), {QStringLiteral("['dog']")});
    // Compared as a whole list, so both the limit of ten and the order are checked.
    QCOMPARE(linksIn(dogs.out), links({"3e90000271f", "3ea00002729", "3eb00002733", "3ec0000273d", "3ed00002747",
                                       "3ee00002751", "3ef0000275b", "3f000002765", "3f10000276f", "3f200002779"}));

    // Metas for the ids handed out; unknown ones are left out.
    const Result metas = gdbus(path, iface + QStringLiteral("GetResultMetas"),
                               {QStringLiteral("['%1', 'lexmere://word?id=ffff00000001', 'nonsense', '%2', '%3']")
                                    .arg(catLinks.at(0), catLinks.at(2), catLinks.at(6))});
    QCOMPARE(metas.exitCode, 0);
    // The answer keeps the order of the ids asked; the unknown link and the plain nonsense between
    // them leave no gap and no error.
    QCOMPARE(valuesOf(QStringLiteral("id"), metas.out), (QStringList{catLinks.at(0), catLinks.at(2), catLinks.at(6)}));
    QCOMPARE(valuesOf(QStringLiteral("name"), metas.out), (QStringList{"cat", "cate", "Cat"}));
    // The dictionary's name, a colon and the preview of the entry.
    QCOMPARE(valuesOf(QStringLiteral("description"), metas.out),
             (QStringList{"English / Bulgarian: n. 1. котка 2. (зоол.) животно от семейство Felidae",
                          "English Dictionary: a dainty food", "English Dictionary: a proper name"}));
    // Each of the three metas carries its icon as raw pixels: width, height, bytes per row, alpha,
    // bits per sample and channels. The row length follows from the others: 36 pixels of 4
    // channels at 8 bits make 144 bytes.
    QCOMPARE(metas.out.count(QLatin1String("'icon-data': <(36, 36, 144, true, 8, 4, [byte")), 3);

    // At most 64 metas in one answer, for the first ids asked.
    for (int tens = 0; tens <= 9; ++tens)
        QVERIFY(!service->search().search({QStringLiteral("dog0%1").arg(tens)}).isEmpty());
    // Built by hand because one search gives ten links at most. The ten searches above came first
    // since metas are given only for ids already handed out.
    QStringList dogIds;
    // An id is the entry's number in hex followed by its second part in eight hex digits. For i =
    // 1 these are 1001 = 3e9 and 1001 * 10 + 5 = 10015 = 0000271f, which makes 3e90000271f, the
    // first dog in the list above.
    for (int i = 1; i <= 80; ++i)
        dogIds << QStringLiteral("lexmere://word?id=%1%2").arg(1000 + i, 0, 16).arg((1000 + i) * 10 + 5, 8, 16, QLatin1Char('0'));
    const Result many = gdbus(path, iface + QStringLiteral("GetResultMetas"),
                              {QStringLiteral("['%1']").arg(dogIds.join(QLatin1String("', '")))});
    QCOMPARE(many.exitCode, 0);
    // Exactly the first 64 of the 80, in the order asked.
    QCOMPARE(valuesOf(QStringLiteral("id"), many.out), dogIds.mid(0, 64));

    // Activating a result opens the window on it; Back leads to its search.
    window->hide();
    // Takes the id, the terms of the search and a time stamp.
    const Result activate = gdbus(path, iface + QStringLiteral("ActivateResult"),
                                  {catLinks.at(1), QStringLiteral("['cat']"), QStringLiteral("0")});
    QCOMPARE(activate.exitCode, 0);
    QTRY_VERIFY(window->isVisible());
    QTRY_COMPARE(ui->view(), QStringLiteral("word:cat@5"));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
    // The page was opened on top of the hits for its terms, so going back lands there and not on
    // an empty window.
    QVERIFY(ui->run(QStringLiteral("back")));
    QCOMPARE(ui->view(), QStringLiteral("hits"));

    // A result that names nothing is an error and changes nothing.
    const Result unknown = gdbus(path, iface + QStringLiteral("ActivateResult"),
                                 {QStringLiteral("lexmere://word?id=ffff0000ffff"), QStringLiteral("[]"),
                                  QStringLiteral("0")});
    // gdbus ends with a non-zero code when the reply is an error, which is how these tests see
    // one.
    QVERIFY(unknown.exitCode != 0);
    QCOMPARE(ui->view(), QStringLiteral("hits"));

    // The terms are cleaned as any text from outside: the first line, without controls.
    const Result launch = gdbus(path, iface + QStringLiteral("LaunchSearch"),
                                {QStringLiteral("['\\u0007house', 'party\\nmore']"), QStringLiteral("0")});
    QCOMPARE(launch.exitCode, 0);
    // gdbus turns the escapes into a real bell and a real line break. The bell is dropped, the
    // terms are joined by a space and the text ends at the break, so "more" is lost.
    QTRY_COMPARE(ui->searchEdit->text(), QStringLiteral("house party"));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
}

// Where nothing matches, both providers offer the spelling suggestions, each
// leading to its hits in the window.
void TestDesktop::suggestionsWhenNothingMatches()
{
    // A database of its own, because the suggestions need the search aids that are added to it
    // below.
    QTemporaryDir aids;
    const QString file = aids.filePath(QStringLiteral("content-all.db"));
    QString error;
    QVERIFY2(Fixture::write(file, UiTest::data(), &error) && Fixture::addSearchAids(file, &error), qPrintable(error));
    // Replaces the dictionary for the whole process, the running window and its service included;
    // the last line of the test switches back.
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(file).constData()));
    // A suggestion is no entry, so its link names a search by its word instead of an entry by its
    // number.
    const QString suggestion = QStringLiteral("lexmere://search?id=cat");

    const QString gnome = QLatin1String(SearchProvider::objectPath);
    const QString gnomeIface = QStringLiteral("org.gnome.Shell.SearchProvider2.");
    const Result initial = gdbus(gnome, gnomeIface + QStringLiteral("GetInitialResultSet"), {QStringLiteral("['cta']")});
    QCOMPARE(initial.exitCode, 0);
    // Only the first result is fixed; further suggestions may follow it.
    QVERIFY2(initial.out.startsWith(QStringLiteral("(['%1'").arg(suggestion)), qPrintable(initial.out));
    const Result metas = gdbus(gnome, gnomeIface + QStringLiteral("GetResultMetas"), {QStringLiteral("['%1']").arg(suggestion)});
    QCOMPARE(valuesOf(QStringLiteral("name"), metas.out), QStringList{QStringLiteral("cat")});
    QCOMPARE(valuesOf(QStringLiteral("description"), metas.out), QStringList{QStringLiteral("Did you mean")});
    const Result activate = gdbus(gnome, gnomeIface + QStringLiteral("ActivateResult"),
                                  {suggestion, QStringLiteral("['cta']"), QStringLiteral("0")});
    QCOMPARE(activate.exitCode, 0);
    // Activating puts the suggested word into the field, not the misspelt "cta" that was passed as
    // the term.
    QTRY_COMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    // A search link never handed out opens nothing.
    const Result unknown = gdbus(gnome, gnomeIface + QStringLiteral("ActivateResult"),
                                 {QStringLiteral("lexmere://search?id=dog"), QStringLiteral("[]"), QStringLiteral("0")});
    // The link is well formed and its word is in the dictionary, yet it is refused, because no
    // answer has offered it.
    QVERIFY(unknown.exitCode != 0);
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));

    const QString krunner = QLatin1String(KRunnerProvider::objectPath);
    const QString krunnerIface = QStringLiteral("org.kde.krunner1.");
    const Result match = gdbus(krunner, krunnerIface + QStringLiteral("Match"), {QStringLiteral("hosue")});
    QCOMPARE(match.exitCode, 0);
    // A suggestion counts as a possible match, type 30, even though it comes first with the full
    // relevance of 1.0.
    QVERIFY2(match.out.contains(QStringLiteral("('lexmere://search?id=house', 'house', 'org.lexmere.Lexmere', 30, 1.0, {")),
             qPrintable(match.out.left(300)));
    // value(0) yields an empty string for an empty list, so a missing subtext fails the comparison
    // instead of stopping the test.
    QCOMPARE(valuesOf(QStringLiteral("subtext"), match.out).value(0), QStringLiteral("Did you mean"));
    const Result run = gdbus(krunner, krunnerIface + QStringLiteral("Run"),
                             {QStringLiteral("lexmere://search?id=house"), QStringLiteral("")});
    QCOMPARE(run.exitCode, 0);
    QTRY_COMPARE(ui->searchEdit->text(), QStringLiteral("house"));

    // Back to the shared dictionary for the tests that follow, and before the temporary directory
    // with the other file is removed at the end of this scope.
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(database->path()).constData()));
}

void TestDesktop::krunner()
{
    const QString path = QLatin1String(KRunnerProvider::objectPath);
    const QString iface = QStringLiteral("org.kde.krunner1.");

    // A word that differs from the query only in case is an exact match too;
    // the rest are possible ones, in the order of the search.
    const QList<int> types{100, 100, 30, 30, 30, 30, 100, 30};
    for (const QString &query : {QStringLiteral("cat"), QStringLiteral("CAT")}) {
        const Result match = gdbus(path, iface + QStringLiteral("Match"), {query});
        QCOMPARE(match.exitCode, 0);
        const QList<Match> matches = matchesIn(match.out);
        // Checked before the loop, which uses the same index for three lists and would otherwise
        // run past the end of the shorter ones.
        QCOMPARE(matches.size(), catLinks.size());
        for (qsizetype i = 0; i < matches.size(); ++i) {
            QCOMPARE(matches.at(i).link, catLinks.at(i));
            QCOMPARE(matches.at(i).type, types.at(i));
            // Falls by 0.05 for each place: 1.0 for the first, 0.95 for the second and 0.65 for
            // the eighth. Compared with a tolerance because the values went through text and back.
            QVERIFY2(qAbs(matches.at(i).relevance - (1.0 - 0.05 * double(i))) < 1e-9, qPrintable(match.out.left(600)));
        }
        QCOMPARE(matches.at(6).text, QStringLiteral("Cat"));
        const QStringList subtexts = valuesOf(QStringLiteral("subtext"), match.out);
        QCOMPARE(subtexts.size(), matches.size());
        QCOMPARE(subtexts.at(0), QStringLiteral("English / Bulgarian: n. 1. котка 2. (зоол.) животно от семейство Felidae"));
        QCOMPARE(subtexts.at(7), QStringLiteral("English Dictionary: a cat that lives in the wild"));
    }

    // A hit without a preview is described by its dictionary alone.
    const Result blank = gdbus(path, iface + QStringLiteral("Match"), {QStringLiteral("blank")});
    QCOMPARE(valuesOf(QStringLiteral("subtext"), blank.out), QStringList{QStringLiteral("English Dictionary")});

    // Only has to answer: asked for its actions, the runner must not return an error.
    const Result actions = gdbus(path, iface + QStringLiteral("Actions"), {});
    QCOMPARE(actions.exitCode, 0);

    // An action of its own is no action this runner offers.
    const QString before = ui->view();
    const Result withAction = gdbus(path, iface + QStringLiteral("Run"), {catLinks.at(0), QStringLiteral("open")});
    QVERIFY(withAction.exitCode != 0);
    // Gives a page opened by mistake time to appear before the view is compared.
    QTest::qWait(50);
    QCOMPARE(ui->view(), before);

    // Run opens the page and puts the match's word into the field, so that
    // Back leads to its hits, not to what the field held before.
    window->setSearchText(QStringLiteral("house"));
    // An empty action id is the plain choice of a match.
    const Result runEntry = gdbus(path, iface + QStringLiteral("Run"), {catLinks.at(0), QStringLiteral("")});
    QCOMPARE(runEntry.exitCode, 0);
    QTRY_COMPARE(ui->view(), QStringLiteral("word:cat@1"));
    QCOMPARE(ui->searchEdit->text(), QStringLiteral("cat"));
    QVERIFY(ui->run(QStringLiteral("back")));
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    // Opens the page again after going back, so that the refused call below has a view it could
    // spoil.
    QVERIFY(ui->run(QStringLiteral("open:0")));

    const Result junk = gdbus(path, iface + QStringLiteral("Run"), {QStringLiteral("rm -rf /"), QStringLiteral("")});
    QVERIFY(junk.exitCode != 0);
    QCOMPARE(ui->view(), QStringLiteral("word:cat@1"));
}

void TestDesktop::hostileCalls_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    // Whether the reply has to be a D-Bus error; the test fails in either direction.
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("answers"); // number of items in an answer list, -1: no list
    QTest::addColumn<QString>("field"); // the search field afterwards; null: not looked at

    const QString gnome = QLatin1String(SearchProvider::objectPath);
    const QString gnomeIface = QStringLiteral("org.gnome.Shell.SearchProvider2");
    const QString runner = QLatin1String(KRunnerProvider::objectPath);
    const QString runnerIface = QStringLiteral("org.kde.krunner1");
    const QString app = QLatin1String(Instance::objectPath);
    // 1 << 20 is 1048576 characters, far beyond what the field takes but still within what the bus
    // carries in one message.
    const QString huge(1 << 20, QLatin1Char('x'));
    QStringList manyTerms;
    // Each term is short, so it is their number that is tried here and not their length.
    for (int i = 0; i < 100000; ++i)
        manyTerms << QStringLiteral("c");
    QStringList manyIds;
    for (int i = 0; i < 100000; ++i)
        manyIds << QStringLiteral("lexmere://word?id=%1").arg(i, 0, 16);

    QTest::newRow("huge term") << gnome << gnomeIface << "GetInitialResultSet" << QVariantList{QStringList{huge}}
                               << false << 0 << QString();
    QTest::newRow("no terms") << gnome << gnomeIface << "GetInitialResultSet" << QVariantList{QStringList{}} << false
                              << 0 << QString();
    QTest::newRow("100000 terms") << gnome << gnomeIface << "GetInitialResultSet" << QVariantList{manyTerms} << false
                                  << 0 << QString();
    // Characters and words that mean something in query languages. Whether they find anything is
    // left open; the reply just must not be an error.
    QTest::newRow("quotes and stars") << gnome << gnomeIface << "GetInitialResultSet"
                                      << QVariantList{QStringList{"\"*", "NEAR(", "')--"}} << false << -1 << QString();
    QTest::newRow("100000 unknown ids") << gnome << gnomeIface << "GetResultMetas" << QVariantList{manyIds} << false
                                        << 0 << QString();
    // The time stamp is written as 0u because the type decides the signature on the bus: a plain 0
    // would be sent as a signed number, and the call would fail for that reason instead of the id.
    QTest::newRow("activate a huge id") << gnome << gnomeIface << "ActivateResult"
                                        << QVariantList{huge, QStringList{}, 0u} << true << -1 << QString();
    // A number where a list of strings belongs, so that the call does not fit the method.
    QTest::newRow("wrong signature") << gnome << gnomeIface << "GetInitialResultSet" << QVariantList{42} << true << -1 << QString();
    QTest::newRow("no such method") << gnome << gnomeIface << "Frobnicate" << QVariantList{} << true << -1 << QString();
    QTest::newRow("runner: huge query") << runner << runnerIface << "Match" << QVariantList{huge} << false << 0 << QString();
    QTest::newRow("runner: unknown action") << runner << runnerIface << "Run"
                                            << QVariantList{QStringLiteral("lexmere://word?id=100000001"),
                                                            QStringLiteral("delete")}
                                            << true << -1 << QString();
    // The empty list and the empty map are sent as arguments with their proper types, so it is the
    // unknown action that is refused and not the form of the call.
    QTest::newRow("no such action") << app << "org.freedesktop.Application" << "ActivateAction"
                                    << QVariantList{QStringLiteral("quit"), QVariant::fromValue(QVariantList{}),
                                                    QVariantMap{}}
                                    << true << -1 << QString();
    // Both the text and the token are a million characters long. The text is cut to the limit, and
    // the oversized token must not stop the look-up.
    QTest::newRow("huge hand-over") << app << "org.lexmere.Lexmere" << "Lookup"
                                    << QVariantList{huge, QVariantMap{{"activation-token", huge}}} << false << -1 << QString(LookupText::maxLength, QLatin1Char('x'));
    // Whatever reaches the field is cleaned as a stored text is: no escape
    // sequence, no bidi control that reorders what the field shows.
    const QString tricky = QStringView(u"\x1b]0;x\x07\x1b[2J\u202egnp.exe\u2066 \u2069").toString();
    QTest::newRow("hand-over of escapes and bidi controls")
        << app << "org.lexmere.Lexmere" << "Lookup" << QVariantList{tricky, QVariantMap{}} << false << -1
        << "]0;x[2Jgnp.exe";
    // The terms are joined by a space before the ends are trimmed. The first one keeps the space
    // that stood between its last two controls, which is why two spaces come before "cat".
    QTest::newRow("search launched with escapes and bidi controls")
        << gnome << gnomeIface << "LaunchSearch" << QVariantList{QStringList{tricky, QStringLiteral("cat")}, 0u}
        << false << -1 << "]0;x[2Jgnp.exe  cat";
    QTest::newRow("activated with bidi terms")
        << gnome << gnomeIface << "ActivateResult"
        << QVariantList{QStringLiteral("lexmere://word?id=ffff0000ffff"), QStringList{tricky}, 0u} << true << -1
        << QString();
}

// Sends one call over a second connection, checks the kind of reply and, where given, its length
// and the search field, and then makes sure that an ordinary search still works.
void TestDesktop::hostileCalls()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, error);
    QFETCH(int, answers);
    QFETCH(QString, field);

    // A connection of its own, so that the call goes through the bus to the window's connection as
    // one from another program would.
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address, QStringLiteral("lexmere-test-caller"));
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    call.setArguments(arguments);
    // Sent without blocking, because the service that has to answer lives in this thread and gets
    // its turn only inside waitFor().
    QDBusPendingCall pending = caller.asyncCall(call, 30000);
    QVERIFY(waitFor([&] { return pending.isFinished(); }, 30000));
    const QDBusMessage reply = pending.reply();
    QCOMPARE(reply.type() == QDBusMessage::ErrorMessage, error);
    // A list of strings arrives converted, whereas lists of dictionaries or structures arrive as a
    // QDBusArgument that has to be walked. The items are read only to move on to the next one, and
    // just their number matters.
    if (answers >= 0) {
        QCOMPARE(reply.arguments().size(), 1);
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        int count = 0;
        if (reply.arguments().at(0).canConvert<QStringList>()) {
            count = int(reply.arguments().at(0).toStringList().size());
        } else {
            list.beginArray();
            while (!list.atEnd()) {
                QVariant ignored;
                list >> ignored;
                ++count;
            }
            list.endArray();
        }
        QCOMPARE(count, answers);
    }
    // A null text means that the row says nothing about the field. The wait is needed because the
    // reply may arrive before the window has taken the text.
    if (!field.isNull())
        QTRY_COMPARE(ui->searchEdit->text(), field);
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-caller"));
    // the window still works
    window->setSearchText(QStringLiteral("cat"));
    // The call must not leave the window stuck or the search engine unable to answer the user's
    // own searches.
    QCOMPARE(ui->view(), QStringLiteral("hits"));
    QVERIFY(ui->resultList->count() > 0);
}

void TestDesktop::floodLeavesWindowResponsive()
{
    // All calls go over this one connection, so they arrive in the order they are sent, which the
    // check for the last text relies on.
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address, QStringLiteral("lexmere-test-flood"));
    const QString gnome = QLatin1String(SearchProvider::objectPath);

    // The window's event loop is watched all along: its longest pause.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestPause = 0;
    QTimer ticker;
    // The timer is due every 10 ms and can fire only when the event loop gets its turn, so the
    // time between two ticks shows how long the loop was held up.
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestPause = qMax(longestPause, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start(10);

    // Every one- and two-letter query: the slowest searches there are.
    QList<QDBusPendingCall> calls;
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъьюя");
    for (QChar first : letters) {
        // The added space as a second character makes the one-letter queries: 56 letters times 57
        // gives 3192 searches.
        for (QChar second : QString(letters + QLatin1Char(' '))) {
            QDBusMessage call = QDBusMessage::createMethodCall(serviceName, gnome,
                                                               QStringLiteral("org.gnome.Shell.SearchProvider2"),
                                                               QStringLiteral("GetInitialResultSet"));
            call << QStringList{QString(first) + second};
            // The calls are sent at once and wait in line, so the timeout has to cover the whole
            // flood and not just one search.
            calls << caller.asyncCall(call, 120000);
        }
    }
    // and hand-overs, each with a text of its own: the last one is shown
    for (int i = 0; i < 2000; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, QLatin1String(Instance::objectPath),
                                                           QLatin1String(Instance::interfaceName),
                                                           QStringLiteral("Lookup"));
        call << QStringLiteral("house%1").arg(i) << QVariantMap();
        calls << caller.asyncCall(call, 120000);
    }
    // The 3192 searches and 2000 hand-overs make 5192 calls; this guards against a change that
    // would make the flood too small to mean anything.
    QVERIFY(calls.size() > 5000);
    QVERIFY(waitFor(
        [&] {
            // Leaves at the first call still open, so most rounds do not go through the whole
            // list.
            for (const QDBusPendingCall &call : calls) {
                if (!call.isFinished())
                    return false;
            }
            return true;
        },
        120000));
    ticker.stop();
    // Searches beyond the budget are answered with an empty list, so being one of too many is no
    // reason for an error.
    for (const QDBusPendingCall &call : calls)
        QVERIFY2(!call.isError(), qPrintable(call.error().name() + QLatin1Char(' ') + call.error().message()));
    qInfo("longest pause of the event loop: %lld ms over %d calls", longestPause, int(calls.size()));
    // Concerns the longest single pause, not the whole duration: the work may take long as long as
    // the window gets its turn in between.
    QVERIFY2(longestPause < 2000, qPrintable(QString::number(longestPause)));
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-flood"));
    // The last of the 2000 hand-overs, counted from 0. An earlier number would mean that texts
    // were lost or shown out of order.
    QTRY_COMPARE(ui->searchEdit->text(), QStringLiteral("house1999"));

    // and the window takes a hand-over at once afterwards
    const Result second = lexmere({QStringLiteral("cat")});
    // The flood has ended, yet a service still busy with leftovers would make this start wait in
    // vain.
    QCOMPARE(second.exitCode, 0);
    QVERIFY(waitFor([&] { return ui->searchEdit->text() == QLatin1String("cat"); }, 10000));
}

void TestDesktop::unansweredFirstInstanceDoesNotBlock_data()
{
    QTest::addColumn<bool>("stopped"); // else: the name's owner answers with an error
    QTest::newRow("first instance stopped") << true;
    QTest::newRow("owner without the window") << false;
}

void TestDesktop::unansweredFirstInstanceDoesNotBlock()
{
    QFETCH(bool, stopped);
    // This test's window gives up the name to a real first start.
    cleanup();

    // Declared outside the branch because the stopped process has to exist until the third start
    // has queued up behind it.
    QProcess first;
    // A neutral connection that only asks the bus who owns the name, so it does not matter which
    // process holds it at the time.
    QDBusConnection watcher = QDBusConnection::connectToBus(bus.address, QStringLiteral("lexmere-test-watcher"));
    if (stopped) {
        // With a database, since this one has to come up as a real first instance with its own
        // window.
        first.setProcessEnvironment(childEnv(true));
        first.start(QStringLiteral(LEXMERE_EXECUTABLE), QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitFor([&] { return watcher.interface()->isServiceRegistered(serviceName).value(); }, 20000));
        // It answers while it runs (once its window is up: it owns the
        // name before that)...
        QVERIFY(waitFor(
            [&] {
                return gdbus(QLatin1String(Instance::objectPath),
                             QStringLiteral("org.freedesktop.Application.Activate"), {QStringLiteral("{}")})
                           .exitCode
                       == 0;
            },
            20000));
        ::kill(pid_t(first.processId()), SIGSTOP);
    } else {
        // Holds the name without publishing any object, so a call reaches an owner that can only
        // answer with an error.
        QCOMPARE(Instance::claim(*connection), Instance::Claim::Owner);
    }

    // ...and a new start, finding no answer, starts its own window in time.
    QProcessEnvironment env = childEnv(true);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LEXMERE_STARTUP_PROBE));
    QProcess second;
    second.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(LEXMERE_EXECUTABLE), {QStringLiteral("cat")});
    // Started with the probe it is expected to end by itself after showing its window; the third
    // start below has no probe and goes on running.
    QVERIFY(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    const QString probe = QString::fromUtf8(second.readAllStandardError());
    QCOMPARE(second.exitCode(), 0);
    // The probe's line for the main window is the proof that the start did not just exit quietly.
    QVERIFY2(probe.contains(QLatin1String("probe|window|MainWindow")), qPrintable(probe));
    qInfo("the new start showed its window and ended after %lld ms", clock.elapsed());
    // It waited for the hung owner instead of giving up at once. Qt's coarse
    // timers may fire up to 5% early, so allow for that.
    if (stopped)
        QVERIFY2(clock.elapsed() >= Instance::handOverTimeoutMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));

    if (stopped) {
        // A new start waits in the queue for the name and gets it when the
        // hung one ends.
        QProcess third;
        third.setProcessEnvironment(childEnv(true));
        third.start(QStringLiteral(LEXMERE_EXECUTABLE), {QStringLiteral("dog")});
        QVERIFY(third.waitForStarted());
        // Waits beyond the time a start spends on trying to hand over, with a margin for starting
        // up. It then has to be still running, with the name out of its reach.
        QTest::qWait(Instance::handOverTimeoutMs + 1500);
        QCOMPARE(third.state(), QProcess::Running);
        // The kill works on a stopped process as well. Its connection to the bus closes with it,
        // and the bus passes the name to the next in the queue.
        first.kill();
        first.waitForFinished();
        QVERIFY(waitFor(
            [&] {
                // Compares process ids, because the name being registered would not tell which
                // process has it.
                return watcher.interface()->servicePid(serviceName).value() == uint(third.processId());
            },
            20000));
        // Owning the name is not enough: the third start must also have its objects published and
        // answer a look-up.
        QCOMPARE(gdbus(QLatin1String(Instance::objectPath), QStringLiteral("org.lexmere.Lexmere.Lookup"),
                       {QStringLiteral("cat"), QStringLiteral("{}")})
                     .exitCode,
                 0);
        third.terminate();
        third.waitForFinished();
    } else {
        // Releases the name claimed for this row, as init() below has to become its owner again.
        connection->interface()->unregisterService(serviceName);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-watcher"));
    init(); // for cleanup()
}

// On a bus of its own, whose service file starts the program: the first call
// of the search provider starts it without a window, and it answers.
void TestDesktop::busStartsHiddenService()
{
    // A separate bus, because the shared one already has an owner for the name and would have no
    // reason to start anything.
    PrivateBus activating;
    // Passed to the daemon and inherited by the program it starts, hence the database and the
    // probe. It still names the shared bus, but the daemon gives the services it starts its own
    // address.
    QProcessEnvironment env = childEnv(true);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LEXMERE_STARTUP_PROBE));
    QString error;
    QVERIFY2(activating.start(dir, env, &error), qPrintable(error));
    QFile serviceFile(activating.serviceDir + QStringLiteral("/org.lexmere.Lexmere.service"));
    QVERIFY(serviceFile.open(QIODevice::WriteOnly));
    // The name in the file has to be the one that callers ask for. The command is the built
    // program with the option that keeps it from showing a window.
    serviceFile.write(QStringLiteral("[D-BUS Service]\nName=org.lexmere.Lexmere\nExec=%1 --service\n")
                          .arg(QStringLiteral(LEXMERE_EXECUTABLE))
                          .toUtf8());
    // The text has to be on disk before the bus looks for the service.
    serviceFile.close();

    // A second start hands over only to a running window: it never has the
    // bus start one for it (it is the new start itself).
    {
        QDBusConnection starter = QDBusConnection::connectToBus(activating.address, QStringLiteral("lexmere-test-start"));
        QVERIFY(starter.isConnected());
        // Expected to return false because nobody owns the name. The long timeout would leave room
        // for the bus to start the program, so the next check shows that it was not even asked to.
        QVERIFY(!Instance::handOver(starter, QStringLiteral("cat"), 20000));
        QVERIFY(!starter.interface()->isServiceRegistered(serviceName).value());
    }
    // After the block, so that the handle is gone and the connection can really close.
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-start"));

    // The caller uses the same settings as the other tests but has to talk to the second bus.
    QProcessEnvironment callEnv = childEnv();
    callEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), activating.address);
    const Result initial = run(QStringLiteral("gdbus"),
                               {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                serviceName, QStringLiteral("--object-path"),
                                QLatin1String(SearchProvider::objectPath), QStringLiteral("--method"),
                                QStringLiteral("org.gnome.Shell.SearchProvider2.GetInitialResultSet"),
                                QStringLiteral("['cat']")},
                               callEnv);
    // A single call covers it all: the bus starts the program, holds the call until the name is
    // taken and delivers it, and the answer comes from the new process.
    QCOMPARE(initial.exitCode, 0);
    QCOMPARE(linksIn(initial.out), catLinks);

    QDBusConnection watcher = QDBusConnection::connectToBus(activating.address, QStringLiteral("lexmere-test-activ"));
    // Remembered to show later that the second call was answered by the same process. The bus has
    // no owner to report if the program has already ended, which then gives 0.
    const uint pid = watcher.interface()->servicePid(serviceName).value();
    QVERIFY(pid > 0);
    const Result krunner = run(QStringLiteral("gdbus"),
                               {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                serviceName, QStringLiteral("--object-path"),
                                QLatin1String(KRunnerProvider::objectPath), QStringLiteral("--method"),
                                QStringLiteral("org.kde.krunner1.Match"), QStringLiteral("house")},
                               callEnv);
    QCOMPARE(krunner.exitCode, 0);
    // KRunner's call comes through another object of the same service, with the same links for the
    // entries.
    QCOMPARE(linksIn(krunner.out), houseLinks);
    // the same process answered both
    QCOMPARE(watcher.interface()->servicePid(serviceName).value(), pid);
    ::kill(pid_t(pid), SIGTERM);
    QDBusConnection::disconnectFromBus(QStringLiteral("lexmere-test-activ"));
    // The destructor would do it as well; done here, the bus ends together with the program it had
    // started.
    activating.stop();
}

// Installs the desktop component into a temporary directory and compares the installed files with
// the constants the program uses. A name or path changed on one side only would leave the desktop
// calling an object that does not exist, with nothing else here to notice it.
void TestDesktop::installedDesktopFiles()
{
    QTemporaryDir prefix;
    // Runs the real install step on the build directory. It gets the plain system environment,
    // since the program itself is not started, and twice the usual time.
    const Result install = run(QStringLiteral(LEXMERE_CMAKE_COMMAND),
                               {QStringLiteral("--install"), QStringLiteral(LEXMERE_BINARY_DIR),
                                QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                                QStringLiteral("lexmere_desktop")},
                               QProcessEnvironment::systemEnvironment(), 60000);
    QVERIFY2(install.exitCode == 0, qPrintable(install.err));
    const QDir root(prefix.path());

    // These files consist of groups in brackets with key=value lines, which is what the INI format
    // of QSettings reads.
    QSettings dbusService(root.filePath(QStringLiteral("share/dbus-1/services/org.lexmere.Lexmere.service")),
                          QSettings::IniFormat);
    dbusService.beginGroup(QStringLiteral("D-BUS Service"));
    QCOMPARE(dbusService.value(QStringLiteral("Name")).toString(), serviceName);
    // The path has to be the one inside the chosen prefix, so the installed file must follow the
    // prefix of the installation and not that of the build. The option makes the bus start it
    // without a window.
    QCOMPARE(dbusService.value(QStringLiteral("Exec")).toString(),
             root.filePath(QStringLiteral("bin/lexmere")) + QStringLiteral(" --service"));

    QSettings provider(root.filePath(QStringLiteral("share/gnome-shell/search-providers/"
                                                    "org.lexmere.Lexmere.search-provider.ini")),
                       QSettings::IniFormat);
    provider.beginGroup(QStringLiteral("Shell Search Provider"));
    QCOMPARE(provider.value(QStringLiteral("BusName")).toString(), serviceName);
    QCOMPARE(provider.value(QStringLiteral("ObjectPath")).toString(), QLatin1String(SearchProvider::objectPath));
    QCOMPARE(provider.value(QStringLiteral("DesktopId")).toString(), QStringLiteral("org.lexmere.Lexmere.desktop"));
    // Version 2 goes with the interface org.gnome.Shell.SearchProvider2 that the tests above call.
    QCOMPARE(provider.value(QStringLiteral("Version")).toInt(), 2);

    QSettings runner(root.filePath(QStringLiteral("share/krunner/dbusplugins/org.lexmere.Lexmere.desktop")),
                     QSettings::IniFormat);
    runner.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(runner.value(QStringLiteral("X-Plasma-DBusRunner-Service")).toString(), serviceName);
    // Has to be the path under which the runner's object is published, or KRunner's calls find
    // nothing there.
    QCOMPARE(runner.value(QStringLiteral("X-Plasma-DBusRunner-Path")).toString(),
             QLatin1String(KRunnerProvider::objectPath));

    QSettings entry(root.filePath(QStringLiteral("share/applications/org.lexmere.Lexmere.desktop")),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // This key makes a desktop start the program through org.freedesktop.Application on the bus
    // instead of its command line, the calls that applicationInterface() tries out.
    QCOMPARE(entry.value(QStringLiteral("DBusActivatable")).toString(), QStringLiteral("true"));
}

// Supplies the main function that runs the slots. The generated file included after it holds the
// meta-object code, which is needed here because the class with Q_OBJECT is declared in a source
// file and not in a header.
LEXMERE_UI_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
