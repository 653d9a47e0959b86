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

    auto *app = new QApplication(argc, argv);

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
        if (request.service || Instance::handOver(bus, text)) {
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
    auto *service = new DesktopService(window, request.service);
    QObject::connect(service, &DesktopService::idle, app, &QCoreApplication::quit);
    if (claim != Instance::Claim::NoBus)
        service->publish(bus);
    if (!request.service) {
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
