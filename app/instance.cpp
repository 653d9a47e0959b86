/*
 * Keeps one window per session by means of a name on the session bus. A starting process claims
 * the name or, through callOwner(), hands its text to the process that has it. There the adaptors
 * clean the text and pass the calls to DesktopService, which gathers them in pending; apply() then
 * shows the window once the event loop is back in turn. Popups skip this path until they ask for
 * the window. A hidden instance also runs an idle timer, which calls prolong and a request for the
 * window stops.
 */
#include "app/instance.h"

#include "links/links.h"
#include "page/wordpage.h"
#include "search/lookuptext.h"
#include "ui/mainwindow.h"
#include "ui/popup.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

#include <utility>

namespace {

// Only short printable ASCII from a caller's platform data is used.
QString safeToken(const QVariantMap &platformData, const char *key)
{
    // A missing key, or a value that has no string form, gives an empty string and so no token.
    const QString token = platformData.value(QLatin1String(key)).toString();
    if (token.isEmpty() || token.size() > 512)
        return QString();
    for (QChar c : token) {
        // One character outside "!" to "~" drops the whole token, a space included. What passes is
        // plain ASCII, so toLatin1() in apply() loses nothing.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return QString();
    }
    return token;
}

// org.lexmere.Lexmere: what a second start of the program calls.
class LookupAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lexmere.Lexmere")

public:
    // As a child of the service, the adaptor is found when publish() exports the object's
    // adaptors, and it is deleted with the service.
    explicit LookupAdaptor(DesktopService *service)
        : QDBusAbstractAdaptor(service)
        , service(service)
    {
    }

public slots:
    void Lookup(const QString &text, const QVariantMap &platformData)
    {
        // Prolongs the idle time first; lookUp() then stops that timer through schedule().
        service->touch();
        service->lookUp(LookupText::clean(text), platformData);
    }

    void Popup(const QString &text, const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        service->touch();
        service->popup(LookupText::clean(text));
    }

private:
    DesktopService *service;
};

// org.freedesktop.Application: how the desktop starts a DBusActivatable program.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(DesktopService *service)
        : QDBusAbstractAdaptor(service)
        , service(service)
    {
    }

public slots:
    void Activate(const QVariantMap &platformData)
    {
        service->touch();
        service->raise(platformData);
    }

    // Lexmere opens no files or URIs; it comes to the front all the same.
    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        Q_UNUSED(uris);
        service->touch();
        service->raise(platformData);
    }

    void ActivateAction(const QString &name, const QVariantList &parameters, const QVariantMap &platformData)
    {
        Q_UNUSED(parameters);
        Q_UNUSED(platformData);
        service->touch();
        // The caller chooses the name, so only its first 64 characters go back in the error.
        service->refuse(QStringLiteral("No such action: %1").arg(name.left(64)));
    }

private:
    DesktopService *service;
};

} // namespace

Instance::Claim Instance::claim(QDBusConnection &bus)
{
    // Without a connection there is no interface object to ask, hence both tests.
    if (!bus.isConnected() || !bus.interface())
        return Claim::NoBus;
    // Without queueing the bus answers at once whether the name is ours. DontAllowReplacement
    // keeps a later start from taking it away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QLatin1String(serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // An error from the bus counts as no bus: the caller starts a window of its own instead of
    // trying a hand-over.
    if (!reply.isValid())
        return Claim::NoBus;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::Owner : Claim::Taken;
}

namespace {

bool callOwner(QDBusConnection &bus, const QString &method, const QString &text, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Instance::serviceName),
                                                       QLatin1String(Instance::objectPath),
                                                       QLatin1String(Instance::interfaceName), method);
    // Never start a bus-activated copy from here: this start is the new one.
    call.setAutoStartService(false);
    call << text << Instance::platformData();
    // One deadline covers all attempts, so asking again doesn't lengthen the wait promised by
    // timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // At least 1 ms, since a timeout of -1 would mean the library's default, which is far
        // longer.
        const QDBusMessage reply = bus.call(call, QDBus::Block, int(qMax<qint64>(1, deadline.remainingTime())));
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        // A first instance owns the name before its window is on the bus:
        // while it starts up, ask again within the same time.
        const QString error = reply.errorName();
        // These three errors say that the name has an owner whose object or adaptors are not there
        // yet. Other errors, a timeout among them, end the attempt.
        const bool starting = error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
                              || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
                              || error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
        // The pause must fit into what is left: with 40 ms to go this gives up, with 60 ms it
        // sleeps 50 and asks once more with about 10.
        if (!starting || deadline.remainingTime() < 50)
            return false;
        QThread::msleep(50);
    }
}

} // namespace

bool Instance::handOver(QDBusConnection &bus, const QString &text, int timeoutMs)
{
    return callOwner(bus, QStringLiteral("Lookup"), text, timeoutMs);
}

bool Instance::handOverPopup(QDBusConnection &bus, const QString &text, int timeoutMs)
{
    return callOwner(bus, QStringLiteral("Popup"), text, timeoutMs);
}

void Instance::queue(QDBusConnection &bus)
{
    // The reply is not looked at, as this process runs on whether or not it gets a place in the
    // queue.
    if (bus.isConnected() && bus.interface())
        bus.interface()->registerService(QLatin1String(serviceName), QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
}

QVariantMap Instance::platformData()
{
    // Variables that are unset or empty are left out, so the receiver sees no key instead of an
    // empty value.
    QVariantMap data;
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), startupId);
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

DesktopService::DesktopService(MainWindow *window, bool hidden, int idleMs, QObject *parent)
    : QObject(parent)
    , window(window)
{
    // Both adaptors must exist before publish() registers this object. They need no pointer here,
    // because QObject parentage owns them.
    new LookupAdaptor(this);
    new ApplicationAdaptor(this);
    applyTimer.setSingleShot(true);
    // An interval of 0 fires when the event loop has dealt with the events already waiting, which
    // lets calls that came in together merge into one apply().
    applyTimer.setInterval(0);
    connect(&applyTimer, &QTimer::timeout, this, &DesktopService::apply);
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(idleMs);
    connect(&idleTimer, &QTimer::timeout, this, [this] {
        // The member must be named through this: the plain name is the constructor's parameter,
        // which the lambda does not capture.
        if (!this->window->isVisible())
            emit idle();
    });
    if (hidden)
        idleTimer.start();
}

DesktopService::~DesktopService() = default;

bool DesktopService::publish(QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    bool ok = bus.registerObject(QLatin1String(Instance::objectPath), this, QDBusConnection::ExportAdaptors);
    // The call stands before "&& ok" so that it runs even after a failure. The other way round,
    // one failed registration would keep the later providers off the bus.
    ok = SearchProvider::publish(bus, this, this) && ok;
    ok = KRunnerProvider::publish(bus, this, this) && ok;
    return ok;
}

void DesktopService::touch()
{
    // Only a running timer starts over. Once schedule() has stopped it, or when the instance was
    // never hidden, a call from the bus must not set it going.
    if (idleTimer.isActive())
        idleTimer.start();
}

void DesktopService::refuse(const QString &message)
{
    // Outside a bus call there is nobody to answer, and nothing is sent.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, message);
}

void DesktopService::raise(const QVariantMap &platformData)
{
    // With text and link both empty, schedule() leaves a waiting lookup alone and takes just the
    // token.
    schedule({QString(), QString(), safeToken(platformData, "activation-token")});
}

void DesktopService::lookUp(const QString &text, const QVariantMap &platformData)
{
    schedule({text, QString(), safeToken(platformData, "activation-token")});
}

bool DesktopService::openEntry(const QString &link, const QString &text, const QVariantMap &platformData)
{
    static const qsizetype prefix = qsizetype(qstrlen(Links::wordPrefix));
    // The form of the link is checked first, then the page is built from what follows the prefix;
    // an empty page means no such entry. Both come before schedule(), so a refused link leaves the
    // window and pending untouched.
    if (!DesktopSearch::isResultId(link) || WordPage::build(link.mid(prefix)).isEmpty())
        return false;
    schedule({text, link, safeToken(platformData, "activation-token")});
    return true;
}

void DesktopService::popup(const QString &text)
{
    // One popup at a time: a new one replaces the last.
    if (shownPopup)
        shownPopup->close();
    auto *shown = new WordPopup(window->isDarkMode(), window->accent());
    // A QPointer, which turns null when the popup is destroyed, so the test above never meets a
    // dangling pointer.
    shownPopup = shown;
    shown->lookUp(text);
    connect(shown, &WordPopup::openInWindow, this,
            [this](const QString &link) { schedule({QString(), link, QString()}); });
    // A hidden instance started for the popup ends a while after it closes,
    // unless the window was asked for.
    connect(shown, &QObject::destroyed, this, [this] {
        // An active applyTimer means that the window was asked for but is not visible yet, as when
        // the popup's own link was followed. Starting the idle timer then would count down for an
        // instance that is in use.
        if (!window->isVisible() && !applyTimer.isActive())
            idleTimer.start();
    });
    shown->placeAtPointer();
    shown->show();
    shown->activateWindow();
}

void DesktopService::schedule(const Request &request)
{
    // The window is about to be shown, so the instance no longer counts as hidden.
    idleTimer.stop();
    // A bare "come forward" does not undo a lookup that waits to be shown.
    if (!request.text.isEmpty() || !request.link.isEmpty()) {
        // Text and link are replaced as a pair, or an older link would open over a newer lookup.
        // After lookUp("dog") and then raise(), text is still "dog"; after a further openEntry()
        // both are the new ones.
        pending.text = request.text;
        pending.link = request.link;
    }
    if (!request.activationToken.isEmpty())
        pending.activationToken = request.activationToken;
    // Starting a running timer restarts it, so many calls still end in one timeout.
    applyTimer.start();
}

void DesktopService::apply()
{
    // Emptied before the window is touched, so a request that comes in from here on starts afresh
    // and this one is not shown twice.
    const Request request = std::exchange(pending, Request());
    // On Wayland the compositor lets a window come forward only with the
    // token of the start that asked for it; the toolkit reads it from here.
    if (!request.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", request.activationToken.toLatin1());
    // show() alone leaves a minimized window minimized. Only that bit is cleared, so a maximized
    // window comes back maximized.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // Runs before openEntry(), so that the entry opens over the hits of its text.
    window->lookUp(request.text);
    if (!request.link.isEmpty())
        window->openEntry(request.link);
}

#include "instance.moc"
