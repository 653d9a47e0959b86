// Terminal lookup on the same engine as the window: the same hits in the
// same order, and the word page as HTML or as plain text.
#include "links/links.h"
#include "page/wordpage.h"
#include "search/search.h"
#include "store/dictionarystore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

enum Exit { Found = 0, NothingFound = 1, Failure = 2 };

// Readable text from a word page: line breaks kept, links to the other
// dictionaries named, tags dropped, entities decoded.
QString pageToText(QString html)
{
    static const QRegularExpression otherDictionary(
        QStringLiteral("<a href=\"([^\"]*)\"><img src=\"qrc:/assets/dict(\\d)_36.png\" /></a>&nbsp;"));
    QString others;
    for (auto it = otherDictionary.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        others += QStringLiteral("  %1: %2\n").arg(DictionaryStore::dictionaryName(m.captured(2).toInt()), m.captured(1));
    }
    html.remove(otherDictionary);

    static const QRegularExpression icon(QStringLiteral("<img [^>]*src=\"qrc:/assets/dict(\\d)_48.png\"[^>]*>"));
    const auto iconMatch = icon.match(html);
    const QString dictionary =
        iconMatch.hasMatch() ? DictionaryStore::dictionaryName(iconMatch.captured(1).toInt()) : QString();

    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</h1>|</p>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blankRuns(QStringLiteral("\n{3,}"));
    html.remove(comment);
    html.remove(QLatin1Char('\n')); // source line breaks are not text breaks in HTML
    html.replace(lineBreak, QStringLiteral("\n"));
    html.remove(tag);
    html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    html.replace(blankRuns, QStringLiteral("\n\n"));

    QString text;
    if (!dictionary.isEmpty())
        text += QLatin1Char('[') + dictionary + QLatin1String("]\n");
    text += html.trimmed() + QLatin1Char('\n');
    if (!others.isEmpty())
        text += QLatin1String("\nAlso in:\n") + others;
    return text;
}

int modeFromName(const QString &name, bool *ok)
{
    *ok = true;
    if (name == QLatin1String("all"))
        return int(SearchMode::All);
    if (name == QLatin1String("english"))
        return int(SearchMode::EnglishOnly);
    if (name == QLatin1String("bulgarian"))
        return int(SearchMode::BulgarianRelated);
    *ok = false;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexmere-lookup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Looks words up in the Lexmere dictionaries.\n"
        "Exit status: 0 found, 1 nothing found, 2 error."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Database file to use."), QStringLiteral("PATH"));
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Dictionaries to search: all, english or bulgarian."),
                                        QStringLiteral("MODE"), QStringLiteral("all"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print the hits as one JSON array."));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Print the word page of a word link."), QStringLiteral("LINK"));
    const QCommandLineOption htmlOption(QStringLiteral("html"), QStringLiteral("Print the word page as HTML."));
    parser.addOptions({dbOption, modeOption, jsonOption, pageOption, htmlOption});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to look up."));
    // A usage error is an error (2), not "nothing found" (1), which is what
    // process() would exit with.
    if (!parser.parse(QCoreApplication::arguments())) {
        QTextStream(stderr) << "lexmere-lookup: " << parser.errorText() << '\n';
        return int(Failure);
    }
    parser.process(app); // --help

    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto fail = [&err](const QString &message) {
        err << "lexmere-lookup: " << message << '\n';
        return int(Failure);
    };

    const bool pageWanted = parser.isSet(pageOption);
    const QStringList words = parser.positionalArguments();
    if (!pageWanted && words.isEmpty())
        return fail(QStringLiteral("nothing to look up (try --help)"));
    bool modeOk = false;
    const int mode = modeFromName(parser.value(modeOption), &modeOk);
    if (!modeOk)
        return fail(QStringLiteral("unknown mode '%1': use all, english or bulgarian").arg(parser.value(modeOption)));

    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : DictionaryStore::databasePath();
    if (!DictionaryStore::openDatabase(path.toUtf8().constData()))
        return fail(QStringLiteral("cannot open database %1: %2")
                        .arg(path, QFileInfo::exists(path) ? QStringLiteral("not readable") : QStringLiteral("no such file")));
    QString problem;
    if (!DictionaryStore::checkDatabase(&problem)) {
        DictionaryStore::closeDatabase();
        return fail(QStringLiteral("cannot read database %1: %2").arg(path, problem));
    }

    int status = NothingFound;
    if (pageWanted) {
        QString id = parser.value(pageOption);
        if (id.startsWith(QLatin1String(Links::wordPrefix)))
            id = id.mid(int(sizeof(Links::wordPrefix)) - 1);
        const QString page = WordPage::build(id);
        if (!page.isEmpty()) {
            out << (parser.isSet(htmlOption) ? page : pageToText(page));
            status = Found;
        }
    } else {
        int rowCount = 0;
        // Lower-cased like the search field's text, so the order matches the window's.
        const QList<SearchHit> hits = searchWords(words.join(QLatin1Char(' ')).toLower(), rowCount, mode);
        if (!hits.isEmpty()) {
            status = Found;
            if (parser.isSet(jsonOption)) {
                QJsonArray array;
                for (const SearchHit &hit : hits)
                    array.append(QJsonObject{{QStringLiteral("word"), hit.word},
                                             {QStringLiteral("preview"), hit.preview},
                                             {QStringLiteral("dictionaryId"), hit.dictionaryId},
                                             {QStringLiteral("link"), hit.link}});
                out << QJsonDocument(array).toJson(QJsonDocument::Indented);
            } else {
                for (const SearchHit &hit : hits)
                    out << DictionaryStore::dictionaryName(hit.dictionaryId) << '\t' << hit.word << '\t' << hit.preview
                        << '\t' << hit.link << '\n';
            }
        }
    }
    out.flush();
    DictionaryStore::closeDatabase();
    return status;
}
