#pragma once

#include <QByteArray>
#include <QString>

// Text from the database made safe for a terminal: no control character
// (escape sequences could clear the screen, set the title, write the
// clipboard or hide a link), no bidi control (it could reorder what is
// shown) and no line break or tab that could forge a row reaches it raw.
namespace TerminalText {

enum class LineFeeds { Escaped, Kept };

// Every such character written visibly as \xHH (below U+0100) or \uHHHH;
// a lone surrogate becomes U+FFFD. Line feeds stay only when kept.
QString escaped(const QString &text, LineFeeds lineFeeds = LineFeeds::Escaped);

// True for the characters escaped() writes as escapes.
bool isUnsafe(char32_t c);

// JSON text whose strings carry the unsafe characters the JSON writer left
// raw (DEL, C1 controls, bidi controls, line and paragraph separators) as
// \uHHHH escapes, so that the document means the same and shows safely.
QByteArray jsonEscaped(const QByteArray &json);

} // namespace TerminalText
