// Times what a user waits for when a word page with a hostile meaning is
// opened in the window: from the Return on the hit until the page is painted,
// and then the longest the window is busy at once while the browser lays out
// the rest. The meanings are of the kinds that are slowest to parse,
// highlight, lay out or shape, of the given lengths in UTF-16 units (by
// default far beyond what the page lets through, so the page's own cut
// decides what is shown).
// Usage: bench_hostilepages [runs] [length ...]   (offscreen unless QT_QPA_PLATFORM is set)
#include "fixturedb.h"
#include "uitestsupport.h"
#include "windowdriver.h"

#include "store/dictionarystore.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

struct Kind {
    const char *name;
    QString (*make)(int length);
};

QString repeatTo(const QString &unit, int length)
{
    return unit.repeated(std::max(1, length / int(unit.size())));
}

const Kind kinds[] = {
    {"one-character senses", [](int n) { return repeatTo(QStringLiteral("1 a\n"), n); }},
    {"numbered empty senses", [](int n) { return repeatTo(QStringLiteral("1\n"), n); }},
    {"combining marks", [](int n) { return QStringLiteral("a") + QString(n - 1, QChar(0x0301)); }},
    {"one unbroken word", [](int n) { return QString(n, QLatin1Char('x')); }},
    {"one line of words", [](int n) { return repeatTo(QStringLiteral("word "), n); }},
    {"head word everywhere", [](int n) { return repeatTo(QStringLiteral("ab "), n); }},
    {"examples", [](int n) { return repeatTo(QStringLiteral("\"ab x\" "), n); }},
    {"head word in examples", [](int n) { return repeatTo(QStringLiteral("\"ab ab\" "), n); }},
    {"30 marks on every letter", [](int n) { return repeatTo(QStringLiteral("a") + QString(30, QChar(0x0301)), n); }},
    {"line feeds", [](int n) { return repeatTo(QStringLiteral("x\n"), n); }},
    {"blank lines", [](int n) { return repeatTo(QStringLiteral("x\n\n"), n); }},
    {"Arabic words", [](int n) { return repeatTo(QStringLiteral("\u0645\u0631\u062D\u0628\u0627 "), n); }},
    {"Devanagari clusters", [](int n) { return repeatTo(QStringLiteral("\u0915\u094D\u0937\u093F "), n); }},
    {"emoji", [](int n) { return repeatTo(QStringLiteral("\U0001F600\U0001F3FD"), n); }},
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UiTest::isolateSettings();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = args.isEmpty() ? 5 : args.takeFirst().toInt();
    QList<int> lengths;
    for (const QString &a : args)
        lengths << a.toInt();
    if (lengths.isEmpty())
        lengths = {300000};

    std::printf("%-24s %7s   %-28s %-28s\n", "meaning", "units", "on screen ms (median min-max)",
                "busy at once after (median)");
    for (int length : lengths) {
        for (const Kind &kind : kinds) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("content-all.db"));
            Fixture::Data data;
            data.words = {{1, QStringLiteral("ab"), 0, QStringLiteral("ab")}};
            data.entries = {{1, 1, 5, 1, kind.make(length).toUtf8()}};
            if (!Fixture::write(path, data) || !DictionaryStore::openDatabase(QFile::encodeName(path).constData()))
                return 1;
            std::vector<double> shown, busy;
            for (int run = 0; run < runs; ++run) {
                MainWindow window;
                window.show();
                if (!QTest::qWaitForWindowExposed(&window))
                    return 1;
                WindowDriver driver(&window);
                driver.step(QStringLiteral("type:ab"));
                QCoreApplication::processEvents();
                QElapsedTimer clock;
                clock.start();
                driver.step(QStringLiteral("open:0"));
                window.repaint();
                shown.push_back(double(clock.nsecsElapsed()) / 1e6);
                // The browser lays out the rest of a long document in slices
                // from the event loop; the longest slice is how long the
                // window does not answer.
                double longest = 0;
                QElapsedTimer idle;
                idle.start();
                while (idle.elapsed() < 1500) {
                    QElapsedTimer slice;
                    slice.start();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
                }
                busy.push_back(longest);
                if (!driver.view().startsWith(QLatin1String("word:")))
                    std::printf("  (page not shown: %s)\n", qPrintable(driver.view()));
            }
            DictionaryStore::closeDatabase();
            std::printf("%-24s %7d   %8.1f (%6.1f-%6.1f)        %8.1f\n", kind.name, length, median(shown),
                        *std::min_element(shown.begin(), shown.end()), *std::max_element(shown.begin(), shown.end()),
                        median(busy));
            std::fflush(stdout);
        }
    }
    return 0;
}
