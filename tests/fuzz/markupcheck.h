#pragma once
// Proof that markup in a rendered meaning or a word page comes only from our
// own code: every tag is one the renderer, the page builder or the page
// template writes, every entity is one that escaping writes, and no text of
// the database reaches the page as markup. Shared by the fuzz targets and the
// hostile-database tests.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace MarkupCheck {

inline const QStringList &meaningTags()
{
    static const QStringList tags{
        QStringLiteral("<br>"),
        QStringLiteral("<span class=\"roman\">"),
        QStringLiteral("<span class=\"pos\">"),
        QStringLiteral("<span class=\"sense_num\">"),
        QStringLiteral("<span class=\"headword\">"),
        QStringLiteral("<span class=\"example\">"),
        QStringLiteral("<span class=\"example_headword\">"),
        QStringLiteral("</span>"),
    };
    return tags;
}

// The tags of the compiled-in word page template, its markers included (an
// empty transcription leaves its marker in the page).
inline const QStringList &templateTags()
{
    static const QStringList tags = [] {
        QStringList found;
        QFile file(QStringLiteral(":/assets/word.html"));
        if (!file.open(QIODevice::ReadOnly))
            return found;
        const QString page = QString::fromUtf8(file.readAll());
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
        for (const QRegularExpression *re : {&comment, &tag}) {
            for (auto it = re->globalMatch(page); it.hasNext();)
                found << it.next().captured(0);
        }
        found.removeDuplicates();
        return found;
    }();
    return tags;
}

// What the page builder writes around the values: the dictionary icon and
// the links to the other dictionaries.
inline const QList<QRegularExpression> &pageFragments()
{
    static const QList<QRegularExpression> fragments{
        QRegularExpression(QStringLiteral("<img width=\"48\" height=\"48\" src=\"qrc:/assets/dict-?[0-9]+_48\\.png\" />")),
        QRegularExpression(QStringLiteral("<a href=\"lexmere://word\\?id=[0-9a-f]{1,8}[0-9a-f]{8}\">")),
        QRegularExpression(QStringLiteral("<img src=\"qrc:/assets/dict-?[0-9]+_36\\.png\" />")),
        QRegularExpression(QStringLiteral("</a>")),
    };
    return fragments;
}

namespace detail {

inline QString describe(const QString &html, qsizetype at)
{
    return QStringLiteral("stray markup at %1: %2").arg(at).arg(html.mid(at, 40));
}

// Empty when html is made of text, the given literal tags, tags matching
// the given expressions and the given entities only; else what is wrong.
inline QString stray(const QString &html, const QStringList &literals, const QList<QRegularExpression> &patterns,
                     const QStringList &entities)
{
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            qsizetype longest = 0;
            for (const QString &tag : literals) {
                if (tag.size() > longest && QStringView(html).mid(i).startsWith(tag))
                    longest = tag.size();
            }
            // A short window: matching in the whole text would scan all of it each time.
            const QString window = longest > 0 || patterns.isEmpty() ? QString() : html.mid(i, 160);
            for (const QRegularExpression &re : window.isEmpty() ? QList<QRegularExpression>() : patterns) {
                const auto m = re.match(window, 0, QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption);
                if (m.hasMatch() && m.capturedLength(0) > longest)
                    longest = m.capturedLength(0);
            }
            if (longest == 0)
                return describe(html, i);
            i += longest;
        } else if (c == QLatin1Char('>')) {
            return describe(html, i);
        } else if (c == QLatin1Char('&')) {
            bool known = false;
            for (const QString &entity : entities) {
                if (QStringView(html).mid(i).startsWith(entity)) {
                    known = true;
                    i += entity.size();
                    break;
                }
            }
            if (!known)
                return describe(html, i);
        } else {
            ++i;
        }
    }
    return QString();
}

} // namespace detail

// For a fragment of the meaning renderer.
inline QString strayInMeaning(const QString &html)
{
    static const QStringList entities{QStringLiteral("&lt;"), QStringLiteral("&gt;"), QStringLiteral("&amp;"),
                                      QStringLiteral("&quot;")};
    return detail::stray(html, meaningTags(), {}, entities);
}

// For a whole word page; also checks that the page has its one heading and
// meaning paragraph and that no marker other than an unfilled transcription
// is left in it.
inline QString strayInPage(const QString &html)
{
    if (templateTags().isEmpty())
        return QStringLiteral("the word page template is not readable");
    static const QStringList entities{QStringLiteral("&lt;"), QStringLiteral("&gt;"), QStringLiteral("&amp;"),
                                      QStringLiteral("&quot;"), QStringLiteral("&nbsp;")};
    const QString problem = detail::stray(html, templateTags() + meaningTags(), pageFragments(), entities);
    if (!problem.isEmpty())
        return problem;
    if (html.count(QLatin1String("<h1 ")) != 1 || html.count(QLatin1String("<p class=\"meaning\">")) != 1)
        return QStringLiteral("the page lacks or repeats its heading or meaning paragraph");
    const qsizetype markers = html.count(QLatin1String("<!--TEMPLATE:"));
    if (markers > 1 || (markers == 1 && !html.contains(QLatin1String("<!--TEMPLATE:TRANSCRIPTION"))))
        return QStringLiteral("a template marker is left in the page");
    return QString();
}

} // namespace MarkupCheck
