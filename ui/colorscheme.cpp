/*
 * Reports the colour scheme and installs palettes, in one of two ways chosen by the Qt version.
 * Before 6.5 a SchemeWatcher filters the application's events, judges a palette by its window
 * colour and signals when the verdict flips; from 6.5 on the style hints answer. With the watcher,
 * our own palettes must go through setApplicationPalette(), or they are taken for the system's.
 */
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
