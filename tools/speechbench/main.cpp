// The speaker in the real window: from the key press (Ctrl+K on a word page)
// to the first samples taken by the sound device, and how late the GUI
// thread handles a 1 ms timer meanwhile. The device is ALSA's "null" unless
// LEXMERE_AUDIO_DEVICE names another, so that the figure needs no sound card.
// Usage: lexmere-speechbench [--runs N] [WORD...]   (LEXMERE_DB: the database)
#include "app/mainwindowinstance.h"
#include "search/search.h"
#include "store/dictionarystore.h"
#include "ui/mainwindow.h"
#include "ui/speech.h"
#include "ui/wordtools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(p * (values.size() - 1) + 0.5)));
}

// QTest::qWait sleeps 10 ms between its event rounds, which would be the
// lateness measured; an event loop of our own handles every event at once.
void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("LEXMERE_AUDIO_DEVICE"))
        qputenv("LEXMERE_AUDIO_DEVICE", "null");
    QTemporaryDir home; // no settings or history of the user's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    QStringList words = QApplication::arguments().mid(1);
    int runs = 20;
    if (words.size() >= 2 && words.first() == QLatin1String("--runs")) {
        runs = words.at(1).toInt();
        words = words.mid(2);
    }
    if (words.isEmpty())
        words = {QStringLiteral("house"), QStringLiteral("dictionary"), QStringLiteral("котка"),
                 QStringLiteral("pronunciation")};
    if (!DictionaryStore::openDatabase(QFile::encodeName(DictionaryStore::databasePath()).constData())) {
        std::fprintf(stderr, "lexmere-speechbench: no database (set LEXMERE_DB)\n");
        return 2;
    }
    auto *window = new MainWindow;
    mainWindowInstance = window;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "lexmere-speechbench: the window is not active; Ctrl+K may go nowhere\n");
    SpeechPlayer *player = window->wordTools()->speech();
    QElapsedTimer wait;
    wait.start();
    while (!player->isAvailable() && wait.elapsed() < 5000)
        waitMs(10);
    if (!player->isAvailable()) {
        std::fprintf(stderr, "lexmere-speechbench: %s\n", qPrintable(player->unavailableReason()));
        return 2;
    }

    // A tick every millisecond: how late each is handled is how long an
    // event waits while the word is being said.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QList<double> lateness;
    QList<double> idleLateness; // the same ticks with nothing said, between the words
    QList<double> *ticks = &lateness;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0)
            ticks->append(qMax<qint64>(0, now - lastTick - 1000000) / 1e6);
        lastTick = now;
    });

    QList<double> firstSample;
    for (int run = 0; run < runs; ++run) {
        const QString word = words.at(run % words.size());
        int rows = 0;
        const QList<SearchHit> hits = searchWords(word, rows, 0);
        if (hits.isEmpty() || !window->openEntry(hits.first().link))
            continue;
        // As long again with nothing said: the machine's own lateness.
        ticks = &idleLateness;
        lastTick = 0;
        ticker.start();
        waitMs(700);
        ticker.stop();
        ticks = &lateness;
        QEventLoop loop;
        qint64 pressed = 0;
        double took = -1;
        const auto connection = QObject::connect(player, &SpeechPlayer::started, [&] {
            took = (clock.nsecsElapsed() - pressed) / 1e6;
            loop.quit();
        });
        lastTick = 0;
        ticker.start();
        pressed = clock.nsecsElapsed();
        QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        waitMs(600); // the rest of the word, still ticking
        ticker.stop();
        QObject::disconnect(connection);
        if (took >= 0)
            firstSample.append(took);
    }
    std::printf("speaker: key to first sample, %lld runs: median %.1f ms, p90 %.1f ms, max %.1f ms\n",
                static_cast<long long>(firstSample.size()), percentile(firstSample, 0.5),
                percentile(firstSample, 0.9), percentile(firstSample, 1));
    std::printf("GUI thread while speaking, %lld ticks: late median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                static_cast<long long>(lateness.size()), percentile(lateness, 0.5), percentile(lateness, 0.99),
                percentile(lateness, 1));
    std::printf("GUI thread with nothing said, %lld ticks: late median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                static_cast<long long>(idleLateness.size()), percentile(idleLateness, 0.5),
                percentile(idleLateness, 0.99), percentile(idleLateness, 1));
    delete window;
    DictionaryStore::closeDatabase();
    return 0;
}
