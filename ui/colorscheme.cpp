#include "ui/colorscheme.h"

#include "ui/schemewatcher.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

SchemeWatcher::SchemeWatcher(QObject *parent)
    : QObject(parent)
{
    dark = ColorScheme::isDarkPalette(QGuiApplication::palette());
    qApp->installEventFilter(this);
}

void SchemeWatcher::installPalette(const QPalette &palette)
{
    // Palette events raised during the call find the counter above zero, and eventFilter() passes
    // them over.
    ++ownChanges;
    QApplication::setPalette(palette);
    --ownChanges;
    ownPalette = true;
}

bool SchemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (ownChanges > 0)
        return false;
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
        // Someone else set the application palette: it stands for the system's now.
        ownPalette = false;
        judge(QGuiApplication::palette());
    } else if (event->type() == QEvent::ThemeChange && watched->isWindowType()) {
        // The palette in force may be ours, so the system's has to be uncovered before it can be
        // judged.
        judge(systemPalette());
    }
    return false;
}

QPalette SchemeWatcher::systemPalette()
{
    if (!ownPalette)
        return QGuiApplication::palette();
    // Ours hides the desktop's: a palette with an empty resolve mask makes the
    // toolkit fall back to the system palette for a moment.
    const QPalette ours = QGuiApplication::palette();
    // Both swaps stay unseen by eventFilter(), and ownPalette stays true because ours is back at
    // the end.
    ++ownChanges;
    QApplication::setPalette(QPalette());
    const QPalette system = QGuiApplication::palette();
    QApplication::setPalette(ours);
    --ownChanges;
    return system;
}

void SchemeWatcher::judge(const QPalette &palette)
{
    const bool nowDark = ColorScheme::isDarkPalette(palette);
    if (nowDark == dark)
        return;
    // Stored before the signal, so a slot that asks current() gets the new scheme.
    dark = nowDark;
    emit colorSchemeChanged();
}

namespace ColorScheme {

bool isDarkPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255: #202020 has 32 and is dark, #F0F0F0 has 240 and is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)

namespace {
SchemeWatcher &watcher()
{
    // Parented to the application object, so it goes with it.
    static SchemeWatcher *instance = new SchemeWatcher(qApp);
    return *instance;
}
} // namespace

void request(Scheme)
{
}

Scheme current()
{
    return watcher().systemDark() ? Scheme::Dark : Scheme::Light;
}

QObject *notifier()
{
    return &watcher();
}

const char *changedSignal()
{
    return SIGNAL(colorSchemeChanged());
}

void setApplicationPalette(const QPalette &palette)
{
    // The first call creates the watcher before the palette is replaced, so its starting verdict
    // comes from the earlier one.
    watcher().installPalette(palette);
}

#else

void request(Scheme scheme)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    switch (scheme) {
    case Scheme::Light:
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
        break;
    case Scheme::Dark:
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Dark);
        break;
    case Scheme::Unknown:
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Unknown);
        break;
    }
#else
    Q_UNUSED(scheme);
#endif
}

Scheme current()
{
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return Scheme::Dark;
    case Qt::ColorScheme::Light:
        return Scheme::Light;
    default:
        return Scheme::Unknown;
    }
}

QObject *notifier()
{
    return QGuiApplication::styleHints();
}

const char *changedSignal()
{
    // The argument is part of the string, so it must match the signal of the object that
    // notifier() returns in this build.
    return SIGNAL(colorSchemeChanged(Qt::ColorScheme));
}

void setApplicationPalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
}

#endif

} // namespace ColorScheme

// The palettes of the themes ---------------------------------------------------

namespace {

// A light palette of our own, every role of every group set, so that nothing
// shows through from a dark palette of the desktop: the grey window and bevels
// of a light desktop, with the text, secondary and link colours of the light page.
QPalette fixedLightPalette()
{
    const QColor window(QStringLiteral("#efefef"));
    const QColor text(Qt::black);
    const QColor link(QStringLiteral("#066ac1"));
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, window},
        {QPalette::WindowText, text},
        {QPalette::Base, QColor(Qt::white)},
        {QPalette::AlternateBase, QColor(QStringLiteral("#f7f7f7"))},
        {QPalette::Text, text},
        {QPalette::Button, window},
        {QPalette::ButtonText, text},
        {QPalette::BrightText, QColor(Qt::white)},
        {QPalette::Light, QColor(Qt::white)},
        {QPalette::Midlight, QColor(QStringLiteral("#cacaca"))},
        {QPalette::Mid, QColor(QStringLiteral("#b8b8b8"))},
        {QPalette::Dark, QColor(QStringLiteral("#9f9f9f"))},
        {QPalette::Shadow, QColor(QStringLiteral("#767676"))},
        {QPalette::ToolTipBase, QColor(QStringLiteral("#ffffdc"))},
        {QPalette::ToolTipText, text},
        {QPalette::PlaceholderText, QColor(QStringLiteral("#777777"))},
        {QPalette::Link, link},
        {QPalette::LinkVisited, link},
        {QPalette::Highlight, link},
        {QPalette::HighlightedText, QColor(Qt::white)},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        {QPalette::Accent, link},
#endif
    };
    QPalette palette;
    for (const auto &[role, colour] : roles)
        palette.setBrush(QPalette::All, role, colour);
    const QColor disabled(QStringLiteral("#9a9a9a"));
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

} // namespace

QPalette ColorScheme::themePalette(bool dark, const QPalette &standard)
{
    QPalette palette = standard;
    // The standard palette is the desktop's own wherever the toolkit could not be
    // told the scheme (Qt before 6.8, or a platform theme that ignores it), so on a
    // dark desktop it is dark: "light" then takes a fixed light one instead.
    if (!dark && ColorScheme::isDarkPalette(palette))
        palette = fixedLightPalette();
    if (dark) {
        const QColor window(QStringLiteral("#2e2e2e"));
        const QColor text(QStringLiteral("#e6e6e6"));
        const QColor secondary(QStringLiteral("#9a9a9a"));
        const QColor link(QStringLiteral("#4ea3f0"));
        palette.setBrush(QPalette::All, QPalette::Window, window);
        palette.setBrush(QPalette::All, QPalette::WindowText, text);
        palette.setBrush(QPalette::All, QPalette::Base, QColor(QStringLiteral("#252525")));
        palette.setBrush(QPalette::All, QPalette::AlternateBase, window);
        palette.setBrush(QPalette::All, QPalette::Text, text);
        palette.setBrush(QPalette::All, QPalette::Button, window);
        palette.setBrush(QPalette::All, QPalette::ButtonText, text);
        palette.setBrush(QPalette::All, QPalette::ToolTipBase, window);
        palette.setBrush(QPalette::All, QPalette::ToolTipText, text);
        palette.setBrush(QPalette::All, QPalette::PlaceholderText, secondary);
        palette.setBrush(QPalette::All, QPalette::Link, link);
        palette.setBrush(QPalette::All, QPalette::Highlight, link);
        palette.setBrush(QPalette::All, QPalette::HighlightedText, QColor(Qt::white));
        palette.setBrush(QPalette::Disabled, QPalette::Text, secondary);
        palette.setBrush(QPalette::Disabled, QPalette::WindowText, secondary);
        palette.setBrush(QPalette::Disabled, QPalette::ButtonText, secondary);
    }
    return palette;
}

