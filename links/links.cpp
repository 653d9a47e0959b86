#include "links/links.h"

QString makeWordLink(qint32 wordId, qint32 linkRowId)
{
    return QLatin1String(Links::wordPrefix) + QString::number(quint32(wordId), 16)
           + QStringLiteral("%1").arg(quint32(linkRowId), 8, 16, QLatin1Char('0'));
}

bool isExternalLink(const QString &link)
{
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"))
           || link.startsWith(QLatin1String("mailto:"));
}
