#pragma once

#include <QString>
#include <QtGlobal>

namespace Links {
inline constexpr char wordPrefix[] = "lexmere://word?id=";
inline constexpr char searchPrefix[] = "lexmere://search?id=";
inline constexpr char licenceLink[] = "lexmere://wordnet_lic";
inline constexpr char licencePage[] = "qrc:/assets/wordnet_lic.html";
} // namespace Links

QString makeWordLink(qint32 wordId, qint32 linkRowId);

// True for http://, https:// and mailto: links, which go to the desktop.
bool isExternalLink(const QString &link);
