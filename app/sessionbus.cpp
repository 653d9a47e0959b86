#include "app/sessionbus.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A value of a D-Bus address, with its %XX escapes undone.
QByteArray addressValue(const QByteArray &entry, const char *key)
{
    const qsizetype colon = entry.indexOf(':');
    for (const QByteArray &pair : entry.mid(colon + 1).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals) == key)
            return QByteArray::fromPercentEncoding(pair.mid(equals + 1));
    }
    return QByteArray();
}

// Waits until fd is ready for events, at most until deadline.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (pfd.revents & events);
    }
}

// Connects to the socket, sends a bare AUTH (which a bus answers with the
// mechanisms it supports) and waits for any answer.
bool socketAnswers(const QByteArray &path, bool abstract, const QDeadlineTimer &deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    if (path.isEmpty() || path.size() + offset >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length);
    if (rc == 0 || ((errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline))) {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        static const char greeting[] = "\0AUTH\r\n";
        if (error == 0 && ::send(fd, greeting, sizeof greeting - 1, MSG_NOSIGNAL) == ssize_t(sizeof greeting - 1)
            && waitFor(fd, POLLIN, deadline)) {
            char buffer[64];
            answered = ::recv(fd, buffer, sizeof buffer, 0) > 0;
        }
    }
    ::close(fd);
    return answered;
}

} // namespace

bool SessionBus::answers(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray addresses = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtimeBus = qgetenv("XDG_RUNTIME_DIR") + "/bus";
    if (addresses.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && QFile::exists(QFile::decodeName(runtimeBus)))
        addresses = "unix:path=" + runtimeBus;
    // The toolkit takes the first address it can connect to.
    for (const QByteArray &entry : addresses.split(';')) {
        if (entry.isEmpty())
            continue;
        if (!entry.startsWith("unix:"))
            return true;
        const QByteArray path = addressValue(entry, "path");
        const QByteArray abstract = addressValue(entry, "abstract");
        if (!path.isEmpty() || !abstract.isEmpty()) {
            if (socketAnswers(path.isEmpty() ? abstract : path, path.isEmpty(), deadline))
                return true;
            if (deadline.hasExpired())
                return false;
        } else if (addressValue(entry, "runtime") == "yes") {
            if (socketAnswers(runtimeBus, false, deadline))
                return true;
        } else {
            return true;
        }
    }
    return addresses.isEmpty();
}

void SessionBus::disable()
{
    // Not a transport: the bus library refuses it without trying anything,
    // as it would start a bus of its own for an empty address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
