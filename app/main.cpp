#include "app/mainwindowinstance.h"
#include "store/dictionarystore.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    auto *app = new QApplication(argc, argv);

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
    window->show();
    const int code = QApplication::exec();

    DictionaryStore::closeDatabase();
    delete window;
    delete app;
    return code;
}
