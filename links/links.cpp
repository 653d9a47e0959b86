/*
 * Builds the links that name a dictionary entry and tells links for the desktop apart by their
 * scheme, compared case-sensitively.
 */
#include "links/links.h"

QString makeWordLink(qint32 wordId, qint32 linkRowId)
{
    // Built by hand: arg() with a field width cost a tenth of a search.
    const QLatin1String prefix(Links::wordPrefix);
    QString link(prefix.size() + 16, Qt::Uninitialized);
    QChar *out = link.data();
    for (const char c : prefix)
        *out++ = QLatin1Char(c);
    const auto hex = [](quint32 digit) { return QLatin1Char("0123456789abcdef"[digit]); };
    quint32 id = quint32(wordId);
    int digits = 1;
    // Leading zeros of the word id are dropped, but the row id below keeps all eight digits so
    // that the two can be split again: ids 26 and 5 give 1a00000005.
    while (digits < 8 && (id >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        *out++ = hex((id >> (4 * d)) & 0xf);
    const quint32 row = quint32(linkRowId);
    for (int d = 7; d >= 0; --d)
        *out++ = hex((row >> (4 * d)) & 0xf);
    link.truncate(out - link.constData());
    return link;
}

bool isExternalLink(const QString &link)
{
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"))
           || link.startsWith(QLatin1String("mailto:"));
}
