#include "app/commandline.h"
#include "app/instance.h"
#include "app/mainwindowinstance.h"
#include "app/sessionbus.h"
#include "search/lookuptext.h"
#include "store/dictionarystore.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int answerHelpOrVersion(const CommandLine::Request &request)
{
    const QString text = request.help ? CommandLine::helpText() : CommandLine::versionText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

// SIGTERM (the end of a session) and SIGINT (Ctrl+C in a terminal) close
// the window as its close button does, so that its geometry is saved. The
// handler only writes a byte; the event loop does the rest.
int signalFds[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalFds[1], &byte, 1);
    errno = saved;
}

void closeOnSignals(QWidget *window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalFds[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char bytes[16];
        while (::read(signalFds[0], bytes, sizeof bytes) > 0) {
        }
        // A window never shown (a bus-started instance) has nothing to save.
        if (window->isVisible())
            window->close();
        else
            QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int usageError(const QString &error)
{
    std::fprintf(stderr, "lexmere: %s\nTry 'lexmere --help'.\n", error.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Every search frees the last one's hundred rows and builds new ones. By
    // default the C library hands a freed top of the heap back to the system
    // and takes it again a moment later, at a page fault for each of its
    // pages: a tenth of a millisecond or more of every key. Keep what the
    // window has used.
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
    // Everything up to the hand-over works without a display: the command
    // line, the selection (read by a child that may fail on its own) and the
    // bus. Only a start that shows a window makes the GUI application.
    const CommandLine::Request request = CommandLine::parse(CommandLine::programArguments(argc, argv));
    if (request.help || request.version) {
        QCoreApplication core(argc, argv);
        return answerHelpOrVersion(request);
    }
    if (!request.ok)
        return usageError(request.error);
    const bool display = CommandLine::hasDisplay();
    const QString text = !request.selection ? LookupText::fromWords(request.words)
                         : display          ? CommandLine::readSelection(argc, argv)
                                            : QString();

    // A bus that takes the connection and never answers would keep the
    // connection, and the toolkit's own ones, waiting for many seconds.
    if (!SessionBus::answers(CommandLine::waitMs))
        SessionBus::disable();
    // One window per session: a running one gets the text and comes forward.
    // This is asked on a connection of its own, before any application
    // object: the GUI one needs the display, and the window's connection is
    // made after it, so that calls for the window wait for its event loop.
    bool handOverFailed = false;
    {
        const QString name = QStringLiteral("lexmere-hand-over");
        QDBusConnection early = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        bool handedOver = false;
        if (early.isConnected() && early.interface()) {
            early.interface()->setTimeout(CommandLine::waitMs);
            const QDBusReply<bool> running = early.interface()->isServiceRegistered(QLatin1String(Instance::serviceName));
            if (running.isValid() && running.value()) {
                handedOver = request.service
                             || (request.popup ? Instance::handOverPopup(early, text) : Instance::handOver(early, text));
                handOverFailed = !handedOver;
            }
        }
        QDBusConnection::disconnectFromBus(name);
        if (handedOver)
            return 0;
    }
    if (!display) {
        std::fputs("lexmere: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set), "
                   "and no Lexmere window runs to take the words\n",
                   stderr);
        return 2;
    }

    // Qt 6.8's raster engine cuts any fill of 96 rows or more, such as the
    // result list's scroll bar, into pieces for a pool of threads and waits for
    // them; waking them took 2.3 ms of a 0.4 ms scroll bar. This makes it paint
    // them on the calling thread, the same pixels; earlier Qt ignores it. A
    // value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
    auto *app = new QApplication(argc, argv);
    // The Wayland app_id and the X11 class the desktop matches its entry by.
    QGuiApplication::setDesktopFileName(QLatin1String(Instance::serviceName));

    static const char *const fontPaths[] = {
        ":/assets/fonts/NotoSans-Regular.ttf",
        ":/assets/fonts/NotoSans-Bold.ttf",
        ":/assets/fonts/NotoSans-Italic.ttf",
    };
    for (const char *path : fontPaths) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(path)) < 0)
            qWarning("Failed to load bundled font: %s", path);
    }

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon_32x32.png")));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface())
        bus.interface()->setTimeout(CommandLine::waitMs);
    const Instance::Claim claim = Instance::claim(bus);
    if (claim == Instance::Claim::Taken) {
        // Another start took the name meanwhile; one that did not answer
        // above is not waited for again.
        const auto handOver = [&] {
            return request.popup ? Instance::handOverPopup(bus, text) : Instance::handOver(bus, text);
        };
        if (request.service || (!handOverFailed && handOver())) {
            delete app;
            return 0;
        }
        // It did not answer: start all the same, and take over the name
        // when that instance ends.
        Instance::queue(bus);
    }

    // A file that opens but is no dictionary (empty, cut short) is refused
    // as a missing one is, by the check lexmere-lookup makes.
    const QByteArray path = DictionaryStore::databasePath().toUtf8();
    if (!DictionaryStore::openDatabase(path.constData()) || !DictionaryStore::checkDatabase(nullptr)) {
        DictionaryStore::closeDatabase();
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lexmere"),
                                    QStringLiteral("Database initialization failed!\nApplication will now quit."),
                                    QMessageBox::Ok);
        box->exec();
        delete box;
        delete app;
        return 1;
    }

    auto *window = new MainWindow;
    mainWindowInstance = window;
    closeOnSignals(window);
    // A popup started cold stays a while as the hidden instance, so the
    // next popup finds it running.
    auto *service = new DesktopService(window, request.service || request.popup);
    QObject::connect(service, &DesktopService::idle, app, &QCoreApplication::quit);
    if (claim != Instance::Claim::NoBus)
        service->publish(bus);
    if (request.popup) {
        service->popup(text);
    } else if (!request.service) {
        window->show();
        window->lookUp(text);
    }
    const int code = QApplication::exec();

    delete service;
    DictionaryStore::closeDatabase();
    delete window;
    delete app;
    return code;
}
