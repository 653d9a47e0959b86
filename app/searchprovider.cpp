/*
 * Answers the desktop's search requests over D-Bus, for GNOME Shell and for KRunner, from the one
 * DesktopSearch that the host owns. A search keeps its hits twice: by query, to answer a repeat
 * without searching, and by link, so that later calls can turn an id back into its hit. Results
 * are named by their links; a spelling suggestion has a search link and is looked up, while a word
 * link opens its entry. The slots of both providers call touch() first, which keeps a hidden
 * instance running while it is being used. Showing the window is left to the host.
 */
#include "app/searchprovider.h"

#include "links/links.h"
#include "search/alternatives.h"
#include "search/lookuptext.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"

#include <QDBusMetaType>
#include <QImage>

namespace {

// Bounds on the two memories of DesktopSearch, counted in links and in queries. The oldest go
// first.
constexpr int knownLimit = 512;
constexpr int recentLimit = 32;

// The 36-pixel dictionary icon, as the search protocols carry images.
DBusImage dictionaryIcon(qint32 dictionaryId)
{
    // Icons stay for the life of the process. One that fails to load is stored as well, as an
    // image without pixel data, so the resource is not tried again for each result.
    static QHash<qint32, DBusImage> icons;
    const auto found = icons.constFind(dictionaryId);
    if (found != icons.constEnd())
        return *found;
    DBusImage image;
    // This format has the bytes in the order red, green, blue, alpha on every machine, four to a
    // pixel. A failed load stays null through the conversion.
    const QImage icon = QImage(QStringLiteral(":/assets/dict%1_36.png").arg(dictionaryId))
                            .convertToFormat(QImage::Format_RGBA8888);
    if (!icon.isNull()) {
        image.width = icon.width();
        image.height = icon.height();
        // For an icon 36 pixels wide and high a row is 36 * 4 = 144 bytes, and the data 144 * 36 =
        // 5184.
        image.rowStride = int(icon.bytesPerLine());
        // This QByteArray constructor copies the pixels, so the result outlives the QImage.
        image.data = QByteArray(reinterpret_cast<const char *>(icon.constBits()), int(icon.sizeInBytes()));
    }
    icons.insert(dictionaryId, image);
    return image;
}

// A spelling suggestion is handed out as a search link, which opens its hits.
bool isSuggestion(const QString &id)
{
    return id.startsWith(QLatin1String(Links::searchPrefix));
}

QString suggestedText(const QString &id)
{
    // Cuts off the prefix without looking for it, so isSuggestion() has to be asked first.
    return id.mid(qsizetype(qstrlen(Links::searchPrefix)));
}

QString hitDescription(const SearchHit &hit)
{
    // Tested first because a suggestion is made without a dictionary or a preview.
    if (isSuggestion(hit.link))
        return QStringLiteral("Did you mean");
    const QString name = DictionaryStore::dictionaryName(hit.dictionaryId);
    return hit.preview.isEmpty() ? name : QStringLiteral("%1: %2").arg(name, hit.preview);
}

} // namespace

// --- the shared engine -------------------------------------------------------

bool DesktopSearch::isResultId(const QString &id)
{
    static const qsizetype prefix = qsizetype(qstrlen(Links::wordPrefix));
    static const qsizetype searchPrefix = qsizetype(qstrlen(Links::searchPrefix));
    // Checks form and length, not whether the entry exists. A search link needs 1 to maxLength
    // characters after its prefix, a word link 1 to 16: the bare prefix is refused, 16 more
    // characters pass, 17 do not.
    if (isSuggestion(id))
        return id.size() > searchPrefix && id.size() <= searchPrefix + LookupText::maxLength;
    return id.size() > prefix && id.size() <= prefix + 16 && id.startsWith(QLatin1String(Links::wordPrefix));
}

QList<SearchHit> DesktopSearch::search(const QStringList &terms)
{
    // Lower case makes "Dog" and "dog" one key in recent, and thus one search.
    const QString query = LookupText::fromWords(terms).toLower();
    if (query.isEmpty())
        return {};
    // Looked up before the time budget, so a repeated query is answered even when the budget is
    // spent.
    const auto cached = recent.constFind(query);
    if (cached != recent.constEnd())
        return *cached;

    // The budget counts in slots of at least a second. A new one begins with the first uncached
    // search after the old one has run out, not on a clock tick.
    if (!slot.isValid() || slot.elapsed() >= 1000) {
        slot.start();
        spentNs = 0;
    }
    // Tested before the work, so a search that begins just under the limit still runs to its end.
    // The empty answer given here is not stored in recent, and the same query can succeed in the
    // next slot.
    if (spentNs >= qint64(budgetMsPerSecond) * 1000000)
        return {};
    QElapsedTimer timer;
    timer.start();
    int rowCount = 0;
    QList<SearchHit> hits = searchAsTyped(query, rowCount, 0);
    if (hits.size() > maxHits)
        hits.resize(maxHits);
    // Nothing found: the words it may have been meant for, each leading to its hits.
    if (hits.isEmpty()) {
        // These hits carry a word and a link only. Their search link is what isSuggestion()
        // recognizes in the calls that follow.
        for (const QString &word : Spelling::suggest(query)) {
            SearchHit suggestion;
            suggestion.word = word;
            suggestion.link = QLatin1String(Links::searchPrefix) + word;
            hits.append(suggestion);
        }
    }
    // Includes the time spent on suggestions, which belong to the same request.
    spentNs += timer.nsecsElapsed();

    // The links must be known before they go out, since the desktop sends them back as ids.
    remember(hits);
    recent.insert(query, hits);
    // A query gets here only when recent doesn't hold it, so it is listed once, and removing one
    // entry is enough to stay within the limit.
    recentOrder.append(query);
    if (recentOrder.size() > recentLimit)
        recent.remove(recentOrder.takeFirst());
    return hits;
}

void DesktopSearch::remember(const QList<SearchHit> &hits)
{
    for (const SearchHit &hit : hits) {
        // Only a new link is appended, which keeps knownOrder and known in step. A link seen again
        // gets the newer hit but keeps its old place in the order.
        if (!known.contains(hit.link))
            knownOrder.append(hit.link);
        known.insert(hit.link, hit);
    }
    // With 510 links known and 5 new ones there are 515, and the 3 oldest are dropped.
    while (knownOrder.size() > knownLimit)
        known.remove(knownOrder.takeFirst());
}

const SearchHit *DesktopSearch::find(const QString &id) const
{
    const auto found = known.constFind(id);
    // The pointer leads into the hash and holds only until known changes. Callers use it at once,
    // before another search, and must expect null for an id that was dropped or never handed out.
    return found == known.constEnd() ? nullptr : &*found;
}

// --- marshalling ----------------------------------------------------------------

QDBusArgument &operator<<(QDBusArgument &argument, const DBusImage &image)
{
    argument.beginStructure();
    // The receiver reads the fields by position, so their order is part of the protocol and has to
    // be the same in the operator below.
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusImage &image)
{
    // Qt's type registration asks for both directions, so the reading operators are needed even
    // for types that this program only sends.
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const RemoteMatch &match)
{
    argument.beginStructure();
    // KRunner takes these by position too; whatever has no field of its own, such as the subtext
    // and the icon data, travels in properties.
    argument << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RemoteMatch &match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const RemoteAction &action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RemoteAction &action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

namespace {

void registerTypes()
{
    // The initializer of a static local runs once, so both publish() functions can call this in
    // either order.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusImage>();
        qDBusRegisterMetaType<QList<QVariantMap>>();
        qDBusRegisterMetaType<RemoteMatch>();
        qDBusRegisterMetaType<QList<RemoteMatch>>();
        qDBusRegisterMetaType<RemoteAction>();
        qDBusRegisterMetaType<QList<RemoteAction>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QStringList resultIds(const QList<SearchHit> &hits)
{
    QStringList ids;
    // Keeps the order of the hits, which is their rank.
    for (const SearchHit &hit : hits)
        ids << hit.link;
    return ids;
}

} // namespace

// --- GNOME Shell ----------------------------------------------------------------

bool SearchProvider::publish(QDBusConnection &bus, DesktopHost *host, QObject *parent)
{
    // The types have to be registered before the object is, or the bus library could not describe
    // and marshal the slots that use them. The provider belongs to parent, which deletes it.
    registerTypes();
    return bus.registerObject(QLatin1String(objectPath), new SearchProvider(host, parent),
                              QDBusConnection::ExportScriptableSlots);
}

SearchProvider::SearchProvider(DesktopHost *host, QObject *parent)
    : QObject(parent)
    , host(host)
{
}

QStringList SearchProvider::GetInitialResultSet(const QStringList &terms)
{
    host->touch();
    return resultIds(host->search().search(terms));
}

QStringList SearchProvider::GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms)
{
    // The earlier results cannot simply be narrowed: they were cut at maxHits, and the longer
    // query may have hits that were not among them. It is searched in full.
    Q_UNUSED(previousResults);
    host->touch();
    return resultIds(host->search().search(terms));
}

QList<QVariantMap> SearchProvider::GetResultMetas(const QStringList &identifiers)
{
    host->touch();
    QList<QVariantMap> metas;
    // The caller decides how many ids it sends; those past maxMetas get no answer.
    for (const QString &id : identifiers.mid(0, DesktopSearch::maxMetas)) {
        const SearchHit *hit = host->search().find(id);
        // An unknown id is left out, so the reply can be shorter than the request. Each entry
        // carries its id for matching.
        if (!hit)
            continue;
        QVariantMap meta;
        meta.insert(QStringLiteral("id"), id);
        meta.insert(QStringLiteral("name"), hit->word);
        meta.insert(QStringLiteral("description"), hitDescription(*hit));
        // A suggestion belongs to no dictionary, so it gets the program's icon by name instead of
        // pixels.
        if (isSuggestion(id))
            meta.insert(QStringLiteral("gicon"), host->iconName());
        else
            meta.insert(QStringLiteral("icon-data"), QVariant::fromValue(dictionaryIcon(hit->dictionaryId)));
        metas << meta;
    }
    return metas;
}

void SearchProvider::ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp)
{
    Q_UNUSED(timestamp);
    host->touch();
    // A suggestion has to be one that was handed out and is still known. Anything else goes to
    // openEntry(), which checks the link by itself, so a word link still opens after it has
    // dropped out of known.
    if (isSuggestion(identifier) && host->search().find(identifier))
        host->lookUp(suggestedText(identifier), QVariantMap());
    else if (!host->openEntry(identifier, LookupText::fromWords(terms), QVariantMap()))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown result"));
}

void SearchProvider::LaunchSearch(const QStringList &terms, uint timestamp)
{
    Q_UNUSED(timestamp);
    host->touch();
    host->lookUp(LookupText::fromWords(terms), QVariantMap());
}

// --- KRunner --------------------------------------------------------------------

bool KRunnerProvider::publish(QDBusConnection &bus, DesktopHost *host, QObject *parent)
{
    // Needed here as well, for the match and action types.
    registerTypes();
    return bus.registerObject(QLatin1String(objectPath), new KRunnerProvider(host, parent),
                              QDBusConnection::ExportScriptableSlots);
}

KRunnerProvider::KRunnerProvider(DesktopHost *host, QObject *parent)
    : QObject(parent)
    , host(host)
{
}

QList<RemoteAction> KRunnerProvider::Actions()
{
    host->touch();
    return {};
}

QList<RemoteMatch> KRunnerProvider::Match(const QString &query)
{
    host->touch();
    // KRunner's match kinds: an exact match leads, the others are possible ones.
    enum { PossibleMatch = 30, ExactMatch = 100 };
    // Cleaned and lower-cased once, both as the query and for the comparison with each hit below.
    const QString text = LookupText::clean(query).toLower();
    QList<RemoteMatch> matches;
    const QList<SearchHit> hits = host->search().search({text});
    for (const SearchHit &hit : hits) {
        RemoteMatch match;
        match.id = hit.link;
        match.text = hit.word;
        match.iconName = host->iconName();
        // For "Dog" the hit "dog" is exact and "dogma" a possible match.
        match.type = hit.word.toLower() == text ? ExactMatch : PossibleMatch;
        // Falls by 0.05 with each hit, 1.0, 0.95, 0.9 and so on, so that sorting by relevance
        // keeps the engine's order.
        match.relevance = 1.0 - 0.05 * double(matches.size());
        match.properties.insert(QStringLiteral("subtext"), hitDescription(hit));
        if (!isSuggestion(hit.link))
            match.properties.insert(QStringLiteral("icon-data"), QVariant::fromValue(dictionaryIcon(hit.dictionaryId)));
        matches << match;
    }
    return matches;
}

void KRunnerProvider::Run(const QString &matchId, const QString &actionId)
{
    host->touch();
    // KRunner passes no query: the field gets the match's word, as the GNOME
    // Shell's terms set it.
    const SearchHit *hit = host->search().find(matchId);
    // A match that is no longer known leaves the text empty; its entry can still be opened by the
    // link.
    const QString text = hit ? hit->word : QString();
    // Actions() offers none, so a call that names an action is refused below, without openEntry()
    // being tried.
    if (actionId.isEmpty() && isSuggestion(matchId) && hit)
        host->lookUp(suggestedText(matchId), QVariantMap());
    else if (!actionId.isEmpty() || !host->openEntry(matchId, text, QVariantMap()))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Unknown match"));
}

QVariantMap KRunnerProvider::Config()
{
    host->touch();
    return {};
}

void KRunnerProvider::Teardown()
{
    // The end of a KRunner session drops nothing: stored hits and icons stay for the next one.
    host->touch();
}
