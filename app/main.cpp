#include "app/commandline.h"
#include "app/instance.h"
#include "app/mainwindowinstance.h"
#include "search/lookuptext.h"
#include "store/dictionarystore.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QThreadPool>

#include <cstdio>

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

// Qt's raster painting cuts any fill of 96 rows or more, such as the result
// list's scroll bar, into pieces for a pool of worker threads and waits for
// them. For the window's narrow fills, waking the workers costs several times
// the fill: one scroll bar took 2.3 ms instead of 0.4 under Qt 6.8, and 1.1
// instead of 0.3 under Qt 6.4. The pieces are painted the same either way, so
// the pixels are too.
void fillOnGuiThread()
{
    // Qt 6.8 paints them on the calling thread when this is set; a value the
    // user set is kept.
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
}

// Qt before 6.8 uses the global pool, with no such switch: one worker, kept
// alive, wakes once per fill instead of once per piece (0.7 ms, not 1.1).
void narrowFillPool()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#endif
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
    // --help and --version work without a display.
    if (CommandLine::asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
        if (request.help || request.version)
            return answerHelpOrVersion(request);
    }

    fillOnGuiThread();
    auto *app = new QApplication(argc, argv);
    narrowFillPool();

    const CommandLine::Request request = CommandLine::parse(QApplication::arguments());
    if (!request.ok) {
        std::fprintf(stderr, "lexmere: %s\nTry 'lexmere --help'.\n", request.error.toLocal8Bit().constData());
        delete app;
        return 2;
    }
    if (request.help || request.version) {
        delete app;
        return answerHelpOrVersion(request);
    }
    const QString text = request.selection ? LookupText::clean(CommandLine::selectionText())
                                           : LookupText::fromWords(request.words);

    // One window per session: a running one gets the text and comes forward.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const Instance::Claim claim = Instance::claim(bus);
    if (claim == Instance::Claim::Taken) {
        const bool handed = request.popup ? Instance::handOverPopup(bus, text) : Instance::handOver(bus, text);
        if (request.service || handed) {
            delete app;
            return 0;
        }
        // It did not answer: start all the same, and take over the name
        // when that instance ends.
        Instance::queue(bus);
    }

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

    const QByteArray path = DictionaryStore::databasePath().toUtf8();
    if (!DictionaryStore::openDatabase(path.constData())) {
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
