// Loaded into a started lexmere process (LD_PRELOAD) by tst_startup: reports
// on stderr what the process shows and answers it as a person would, by
// pressing OK in a message box or closing the main window (left open when
// LEXMERE_PROBE_KEEP is set).

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

// Writes one record per line, so a text with line breaks of its own has to be escaped before it
// gets here, as answer() does for a box's text.
void report(const QString &line)
{
    std::fprintf(stderr, "probe|%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

int visibleMainWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            ++count;
    }
    return count;
}

// Paints a fill tall enough for Qt to hand it to its pool of painting
// threads, as it does the result list's scroll bar, and counts those threads.
int pooledThreadsAfterTallFill()
{
    QImage image(16, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 16, 0);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Qt::gray);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    int pooled = 0;
    // Linux lists each thread of the process as a directory here, with its name in comm followed
    // by a newline, hence the trimming. A thread that ends between the listing and the open is
    // skipped.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Thread (pooled)")
            ++pooled;
    }
    return pooled;
}

void answer(QWidget *widget)
{
    if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        report(QStringLiteral("box|%1|%2|%3|%4|mainwindows=%5")
                   .arg(box->windowTitle(), QString(box->text()).replace(QLatin1Char('\n'), QLatin1String("\\n")),
                        buttons.join(QLatin1Char(',')),
                        box->icon() == QMessageBox::Warning ? QStringLiteral("warning") : QStringLiteral("other"))
                   .arg(visibleMainWindows()));
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        return;
    }
    if (auto *window = qobject_cast<QMainWindow *>(widget)) {
        QStringList families;
        for (int id = 0; id < 3; ++id)
            families << QFontDatabase::applicationFontFamilies(id).join(QLatin1Char('+'));
        QStringList sizes;
        for (const QSize &size : QApplication::windowIcon().availableSizes())
            sizes << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        report(QStringLiteral("window|%1|%2").arg(window->objectName(), window->windowTitle()));
        report(QStringLiteral("fonts|%1").arg(families.join(QLatin1Char(','))));
        report(QStringLiteral("icon|%1").arg(sizes.join(QLatin1Char(','))));
        report(QStringLiteral("fills|pooled=%1").arg(pooledThreadsAfterTallFill()));
        report(QStringLiteral("desktop|%1").arg(QGuiApplication::desktopFileName()));
        // Left open for a test that ends the program otherwise (a signal).
        if (qEnvironmentVariableIsEmpty("LEXMERE_PROBE_KEEP"))
            window->close();
    }
}

class Probe : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets every event go on to its widget. The answer waits for the event loop
    // because Show arrives while show() is still running, before a modal box has entered its own
    // loop. With the widget as context, the timer is dropped if the widget is destroyed first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                QTimer::singleShot(0, widget, [widget] { answer(widget); });
        }
        return false;
    }
};

void startProbe()
{
    // A filter on the application object sees the events of all widgets. The application owns the
    // probe as its parent.
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

// Qt calls this while the application object is being constructed, so the host program needs no
// call of its own, and the filter is in place before a window can be shown.
Q_COREAPP_STARTUP_FUNCTION(startProbe)
