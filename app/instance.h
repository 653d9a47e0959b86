#pragma once

#include "app/searchprovider.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class MainWindow;
class WordPopup;

// One window per user session. The first start owns the well-known name on
// the session bus; a later start hands its text to the owner and ends.
namespace Instance {
inline constexpr char serviceName[] = "org.lexmere.Lexmere";
inline constexpr char objectPath[] = "/org/lexmere/Lexmere";
inline constexpr char interfaceName[] = "org.lexmere.Lexmere";
// A first instance that is stopped or busy must not keep a new start waiting.
inline constexpr int handOverTimeoutMs = 1500;

enum class Claim { Owner, Taken, NoBus };
// Asks for the name without waiting in the queue.
Claim claim(QDBusConnection &bus);
// Hands text (may be empty) to the owner of the name, which raises its
// window; false when it does not answer in time or answers with an error.
bool handOver(QDBusConnection &bus, const QString &text, int timeoutMs = handOverTimeoutMs);
// Hands text to the owner of the name, which shows it in a popup at the
// pointer; false as for handOver.
bool handOverPopup(QDBusConnection &bus, const QString &text, int timeoutMs = handOverTimeoutMs);
// Waits in the queue for a name whose owner did not answer; it comes to us
// when that instance ends.
void queue(QDBusConnection &bus);
// This process's start-up notification id and activation token, to pass on.
QVariantMap platformData();
} // namespace Instance

// The running window as the desktop reaches it over D-Bus.
class DesktopService : public QObject, public DesktopHost, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr int idleQuitMs = 120000;

    // hidden: started by the bus; the window appears only when asked for,
    // and idle() tells that no call came for idleMs until then.
    DesktopService(MainWindow *window, bool hidden, int idleMs = idleQuitMs, QObject *parent = nullptr);
    ~DesktopService() override;

    // Puts the objects on the bus; false when that fails.
    bool publish(QDBusConnection &bus);

    // These three bring the window forward. They act once the calls that
    // came in together are delivered, and only the last of them acts, so a
    // flood of calls costs the window one search.
    void raise(const QVariantMap &platformData);
    void lookUp(const QString &text, const QVariantMap &platformData) override;
    // Shows text's hits (when not empty), then opens the word link; false,
    // doing nothing, when the link names no entry.
    bool openEntry(const QString &link, const QString &text, const QVariantMap &platformData) override;
    // Shows text's best hit in a popup at the pointer; the main window
    // stays as it is until the popup asks for it.
    void popup(const QString &text);
    // Every call from the bus: a hidden instance stays a while longer.
    void touch() override;
    // Answers the call being delivered with an error (the bus gives calls
    // to the adaptors the context of this object).
    void refuse(const QString &message);

    DesktopSearch &search() override { return engine; }
    QString iconName() const override { return QLatin1String(Instance::serviceName); }

signals:
    // A hidden instance that nobody asked anything for a while: time to end.
    void idle();

private:
    struct Request {
        QString text;
        QString link;
        QString activationToken;
    };
    void schedule(const Request &request);
    void apply();

    MainWindow *window;
    DesktopSearch engine;
    QTimer idleTimer;
    QTimer applyTimer;
    Request pending;
    QPointer<WordPopup> shownPopup;
};
