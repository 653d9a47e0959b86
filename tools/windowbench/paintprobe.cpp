// Loaded into a started lexmere process (LD_PRELOAD) by lexmere-windowbench.
// It changes nothing in the window; it only writes a line, with the time on
// the monotonic clock, at the points between a key press and the painted
// result list:
//   ready <X window id>              the main window is on screen
//   active                           the window has the keyboard focus in the search field
//   search <n> <key> <fill> <filled> <done> <text>
//                                    the n-th change of the search field: its key press
//                                    reached the field, the search finished and the list
//                                    began to fill, the list was filled, the window had
//                                    handled the change
//   paint <n> <begin> <flushed> <shown>
//                                    the first repaint whose result list showed the hits of
//                                    change n: the window began to repaint, had handed its
//                                    pixels to the X server, and the server had drawn them
// The descriptor to write to is named by LEXMERE_PAINT_PROBE_FD.

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

long long now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int outputFd = -1;

void emitLine(const QByteArray &line)
{
    if (outputFd < 0)
        return;
    const QByteArray text = line + '\n';
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(outputFd, text.constData() + done, size_t(text.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// A round trip to the X server: when it returns, the server has carried out
// every request sent before it, the drawing of the window's new pixels too.
void waitForServer()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class Probe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!window && watched->isWidgetType()) {
                if (auto *main = qobject_cast<QMainWindow *>(watched))
                    attach(main);
            }
            break;
        case QEvent::KeyPress:
            if (watched == searchEdit)
                keyTime = now();
            break;
        case QEvent::WindowActivate:
            if (watched == window && !activeSent) {
                activeSent = true;
                // The field takes the focus from a zero-delay timer; report once it has.
                QTimer::singleShot(50, this, [] { emitLine("active"); });
            }
            break;
        case QEvent::Paint:
            if (resultList && watched == resultList->viewport())
                listPainted = true;
            break;
        case QEvent::UpdateRequest:
            if (watched == window)
                return repaint(event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void attach(QMainWindow *main)
    {
        for (QLineEdit *edit : main->findChildren<QLineEdit *>()) {
            if (edit->placeholderText() == QLatin1String("Search Lexmere"))
                searchEdit = edit;
        }
        resultList = main->findChild<QListWidget *>();
        if (!searchEdit || !resultList)
            return;
        window = main;
        // A change is counted when the list begins to fill, so that a repaint
        // made by the window before it has handled the change counts for it.
        connect(resultList->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            ++changes;
            fillTime = now();
        });
        // The last change of the model's rows or data marks the end of the fill.
        const auto filling = [this] { filledTime = now(); };
        connect(resultList->model(), &QAbstractItemModel::modelReset, this, filling);
        connect(resultList->model(), &QAbstractItemModel::rowsInserted, this, filling);
        connect(resultList->model(), &QAbstractItemModel::dataChanged, this, filling);
        // Connected after the window's own handler, so this runs when the window's is done.
        connect(searchEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!fillTime)
                ++changes; // a change that filled no list
            emitLine(QByteArray("search ") + QByteArray::number(changes) + ' ' + QByteArray::number(keyTime) + ' '
                     + QByteArray::number(fillTime) + ' ' + QByteArray::number(filledTime) + ' '
                     + QByteArray::number(now()) + ' ' + text.toUtf8().toHex());
            keyTime = fillTime = filledTime = 0;
        });
        QTimer::singleShot(200, this, [this] {
            emitLine(QByteArray("ready ") + QByteArray::number(qulonglong(window->winId())));
        });
    }

    // Lets the window repaint itself here, so that the end of its painting can be stamped.
    bool repaint(QEvent *event)
    {
        listPainted = false;
        const long long begin = now();
        static_cast<QObject *>(window)->event(event);
        const long long flushed = now();
        if (!listPainted || changes == paintedChange)
            return true;
        waitForServer();
        const long long shown = now();
        paintedChange = changes;
        emitLine(QByteArray("paint ") + QByteArray::number(changes) + ' ' + QByteArray::number(begin) + ' '
                 + QByteArray::number(flushed) + ' ' + QByteArray::number(shown));
        return true;
    }

    QMainWindow *window = nullptr;
    QLineEdit *searchEdit = nullptr;
    QListWidget *resultList = nullptr;
    long long keyTime = 0;
    long long fillTime = 0;
    long long filledTime = 0;
    int changes = 0;
    int paintedChange = 0;
    bool listPainted = false;
    bool activeSent = false;
};

void startProbe()
{
    const QByteArray fd = qgetenv("LEXMERE_PAINT_PROBE_FD");
    bool ok = false;
    outputFd = fd.toInt(&ok);
    if (!ok)
        outputFd = -1;
    qApp->installEventFilter(new Probe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
