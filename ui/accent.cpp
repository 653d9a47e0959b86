/*
 * Keeps the table of accent colours and turns one entry into the CSS for a word page. Lookup,
 * default and CSS share that one table, built on the first call, whose first row is both the
 * default and the fallback.
 */
#include "ui/accent.h"

namespace Accent {

const QList<Entry> &all()
{
    static const QList<Entry> table = {
        {QStringLiteral("Crimson"), QStringLiteral("#D62130"), QStringLiteral("#FF99A0")},
        {QStringLiteral("Tangerine"), QStringLiteral("#D2541E"), QStringLiteral("#FF9C5A")},
        {QStringLiteral("Goldenrod"), QStringLiteral("#B8860B"), QStringLiteral("#F7C965")},
        {QStringLiteral("Emerald"), QStringLiteral("#1F8F3B"), QStringLiteral("#62DE80")},
        {QStringLiteral("Azure"), QStringLiteral("#1F6FE5"), QStringLiteral("#83B9FF")},
        {QStringLiteral("Amethyst"), QStringLiteral("#6D34C9"), QStringLiteral("#C2A1F8")},
    };
    return table;
}

const Entry &find(const QString &name)
{
    const QList<Entry> &table = all();
    for (const Entry &entry : table) {
        if (entry.name == name)
            return entry;
    }
    // The comparison is case-sensitive, so "azure" ends here and yields Crimson.
    return table.first();
}

QString defaultName()
{
    return all().first().name;
}

QString cssRules(const QString &name, bool dark)
{
    const Entry &entry = find(name);
    const QString colour = dark ? entry.dark : entry.light;
    // One arg() call replaces every %1: "Azure" with dark set puts #83B9FF in all four rules.
    return QStringLiteral(".roman { color:%1; }\n"
                          ".sense_num { color:%1; }\n"
                          ".headword { color:%1; }\n"
                          ".example_headword { color:%1; }\n")
        .arg(colour);
}

} // namespace Accent
