#pragma once

#include <QObject>
#include <QPalette>

// The toolkit's colour-scheme hints. Qt 6.8 can be told a scheme and Qt 6.5
// reports the system's; older releases get a small stand-in of ours that
// judges the system scheme from the system palette.
namespace ColorScheme {

enum class Scheme { Unknown, Light, Dark };

// Asks for a fixed scheme, or Unknown to follow the system. Without
// QStyleHints::setColorScheme (before Qt 6.8) the toolkit is not told.
void request(Scheme scheme);

// The scheme in effect as the toolkit sees it.
Scheme current();

// The object whose colorSchemeChanged() signal reports system changes:
// the application's style hints from Qt 6.5 on, our own watcher before.
QObject *notifier();
const char *changedSignal();

// Installs a palette of our own as the application palette. Kept apart from
// palettes the desktop supplies so that the stand-in can tell them apart.
void setApplicationPalette(const QPalette &palette);

// The palette of the light or dark theme, on the style's standard palette:
// ours for dark; for light the standard one, or a fixed light one of ours
// where the standard one is the desktop's dark palette.
QPalette themePalette(bool dark, const QPalette &standard);

// True when the palette's window colour is dark.
bool isDarkPalette(const QPalette &palette);

} // namespace ColorScheme
