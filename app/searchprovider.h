#pragma once

#include "search/search.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's search fields on the window's engine and database. Callers
// may send anything, as often as they like: a search runs on the GUI thread,
// so they get a share of its time and, beyond it, an empty answer.
class DesktopSearch {
public:
    static constexpr int maxHits = 10;
    static constexpr int maxMetas = 64;
    static constexpr int budgetMsPerSecond = 200;

    // The first hits of the terms joined by spaces, in all dictionaries.
    QList<SearchHit> search(const QStringList &terms);
    // A hit handed out by search(), or null for an id never handed out.
    const SearchHit *find(const QString &id) const;
    // Whether id has the form of the ids handed out (a word link).
    static bool isResultId(const QString &id);

private:
    void remember(const QList<SearchHit> &hits);

    QHash<QString, SearchHit> known;
    QStringList knownOrder;
    QHash<QString, QList<SearchHit>> recent;
    QStringList recentOrder;
    QElapsedTimer slot;
    qint64 spentNs = 0;
};

// What the providers ask of the running window. The service implements it
// and publishes the providers, so they know nothing of the service.
class DesktopHost {
public:
    // The name of the application's icon, for KRunner's matches.
    virtual QString iconName() const = 0;
    // Every call from the bus: a hidden instance stays a while longer.
    virtual void touch() = 0;
    virtual DesktopSearch &search() = 0;
    // Shows text's hits (when not empty); false when link names no entry.
    virtual bool openEntry(const QString &link, const QString &text, const QVariantMap &platformData) = 0;
    virtual void lookUp(const QString &text, const QVariantMap &platformData) = 0;

protected:
    ~DesktopHost() = default;
};

// An image as the desktop's search protocols pass icons: (iiibiiay).
struct DBusImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};
Q_DECLARE_METATYPE(DBusImage)
QDBusArgument &operator<<(QDBusArgument &argument, const DBusImage &image);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusImage &image);

// KRunner's match: (sssida{sv}) and action: (sss).
struct RemoteMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
struct RemoteAction {
    QString id;
    QString text;
    QString iconName;
};
Q_DECLARE_METATYPE(RemoteMatch)
Q_DECLARE_METATYPE(RemoteAction)
QDBusArgument &operator<<(QDBusArgument &argument, const RemoteMatch &match);
const QDBusArgument &operator>>(const QDBusArgument &argument, RemoteMatch &match);
QDBusArgument &operator<<(QDBusArgument &argument, const RemoteAction &action);
const QDBusArgument &operator>>(const QDBusArgument &argument, RemoteAction &action);

// org.gnome.Shell.SearchProvider2, for the GNOME Shell overview.
class SearchProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    static constexpr char objectPath[] = "/org/lexmere/Lexmere/SearchProvider";
    // The provider lives as long as parent.
    static bool publish(QDBusConnection &bus, DesktopHost *host, QObject *parent);

    SearchProvider(DesktopHost *host, QObject *parent);

public slots:
    Q_SCRIPTABLE QStringList GetInitialResultSet(const QStringList &terms);
    Q_SCRIPTABLE QStringList GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms);
    Q_SCRIPTABLE QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    Q_SCRIPTABLE void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    Q_SCRIPTABLE void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    DesktopHost *host;
};

// org.kde.krunner1, for KRunner.
class KRunnerProvider : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    static constexpr char objectPath[] = "/org/lexmere/Lexmere/Runner";
    // The provider lives as long as parent.
    static bool publish(QDBusConnection &bus, DesktopHost *host, QObject *parent);

    KRunnerProvider(DesktopHost *host, QObject *parent);

public slots:
    Q_SCRIPTABLE QList<RemoteAction> Actions();
    Q_SCRIPTABLE QList<RemoteMatch> Match(const QString &query);
    Q_SCRIPTABLE void Run(const QString &matchId, const QString &actionId);
    Q_SCRIPTABLE QVariantMap Config();
    Q_SCRIPTABLE void Teardown();

private:
    DesktopHost *host;
};
