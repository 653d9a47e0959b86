// Themes and accent colours: what the View menu changes on screen and in the
// settings, and how the window follows the system's colour scheme.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "ui/accent.h"
#include "ui/colorscheme.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"
#include "ui/schemewatcher.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QWindow>

#include <memory>

namespace {

// Drives a real main window and checks that theme and accent choices reach the application
// palette, the page's style sheet, the tool bar, the menu's check marks and the stored settings.
// The palette and the settings belong to the whole process, so init resets both before it builds a
// new window, and cleanup takes the window down again. Tests change something through a View menu
// action, a setter or a palette set from outside, then read the result back. Palette changes reach
// widgets through the event loop, which is why pagePixel processes events before it looks at the
// screen.
QSettings storedSettings()
{
    return QSettings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)};
}

// Gives an empty string when the resource cannot be opened, so a caller has to check for that
// before it trusts a comparison with the text.
QString resourceText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Its window colour #101418 differs from the #2e2e2e of the application's own dark palette, so a
// test can tell which of the two is in force.
QPalette darkSystemPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0x10, 0x14, 0x18));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

} // namespace

class TestThemes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart();
    void theme_data();
    void theme();
    void accentSelection_data();
    void accentSelection();
    void unknownAccent();
    void storedChoicesApplied();
    void pageRedrawnInNewTheme();
    void placeAndSelectionKept_data();
    void placeAndSelectionKept();
    void darkSystemPaletteKept();
    void followsSystem_data();
    void followsSystem();
    void watcherTellsSystemFromOwnPalettes();

private:
    void newWindow();
    QString checked(const QString &submenu) const;
    QColor pagePixel();

    // Members are destroyed in reverse order, so the driver goes before the window it drives and
    // the database goes last.
    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> ui;
};

void TestThemes::initTestCase()
{
    // Opened once and kept for all tests; only the window is built anew for each of them.
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
}

void TestThemes::newWindow()
{
    // The driver refers to the old window, so it has to go before that window does.
    ui.reset();
    // The new window is constructed before the assignment destroys an old one. A test that needs
    // the old window gone earlier has to reset the pointer itself, as storedChoicesApplied does.
    window = std::make_unique<MainWindow>();
    ui = std::make_unique<WindowDriver>(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestThemes::init()
{
    // The window reads the settings and stores its defaults while it starts, so they have to be
    // cleared before newWindow, not after it.
    UiTest::clearSettings();
    // Undoes a palette that the test before may have left on the application.
    QApplication::setPalette(QApplication::style()->standardPalette());
    newWindow();
}

void TestThemes::cleanup()
{
    ui.reset();
    window.reset();
}

QString TestThemes::checked(const QString &submenu) const
{
    QStringList names;
    // The names are joined with commas, so two checked entries would give "light,dark" and fail a
    // comparison with one name. An empty string means that nothing is checked.
    for (QAction *action : ui->viewMenuActions(submenu)) {
        if (action->isChecked())
            names << action->data().toString();
    }
    return names.join(QLatin1Char(','));
}

// The colour of the page background, as drawn.
QColor TestThemes::pagePixel()
{
    QCoreApplication::processEvents(); // widgets take a new application palette from the event loop
    const QImage image = ui->browser->viewport()->grab().toImage();
    // A spot four pixels in from the bottom right corner, away from text that starts at the top
    // left.
    return image.pixelColor(image.width() - 4, image.height() - 4);
}

void TestThemes::firstStart()
{
    // No action has been triggered yet, so the values found here were stored by the window's own
    // start.
    QSettings settings = storedSettings();
    QCOMPARE(settings.value(QStringLiteral("theme")).toString(), QStringLiteral("system"));
    QCOMPARE(settings.value(QStringLiteral("accent")).toString(), QStringLiteral("Crimson"));
    QCOMPARE(checked(QStringLiteral("&Theme")), QStringLiteral("system"));
    QCOMPARE(checked(QStringLiteral("&Accent")), QStringLiteral("Crimson"));
    QCOMPARE(ui->toolBar->styleSheet(), QString());
    QCOMPARE(pagePixel(), QColor(Qt::white));
}

void TestThemes::theme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("checkedTheme");

    QTest::newRow("light") << "light" << false << "light";
    QTest::newRow("dark") << "dark" << true << "dark";
    QTest::newRow("system, a light one here") << "system" << false << "system";
}

void TestThemes::theme()
{
    QFETCH(QString, theme);
    QFETCH(bool, dark);
    QFETCH(QString, checkedTheme);

    // from dark to the theme and from light to it: both directions work
    for (const char *from : {"dark", "light"}) {
        // The theme is entered from two starting points. In the row "dark" the first round chooses
        // dark twice, which must change nothing, and the second goes from light to dark.
        ui->viewAction(QStringLiteral("&Theme"), QLatin1String(from))->trigger();
        ui->viewAction(QStringLiteral("&Theme"), theme)->trigger();
        QCoreApplication::processEvents();

        QCOMPARE(storedSettings().value(QStringLiteral("theme")).toString(), theme);
        QCOMPARE(checked(QStringLiteral("&Theme")), checkedTheme);
        const QPalette palette = QApplication::palette();
        if (dark) {
            QCOMPARE(palette.color(QPalette::Window), QColor(0x2e, 0x2e, 0x2e));
            QCOMPARE(palette.color(QPalette::Base), QColor(0x25, 0x25, 0x25));
            QCOMPARE(palette.color(QPalette::Text), QColor(0xe6, 0xe6, 0xe6));
            QCOMPARE(palette.color(QPalette::PlaceholderText), QColor(0x9a, 0x9a, 0x9a));
            QCOMPARE(palette.color(QPalette::Link), QColor(0x4e, 0xa3, 0xf0));
            QCOMPARE(palette.color(QPalette::HighlightedText), QColor(Qt::white));
            // Disabled text has the same grey as the placeholder text.
            QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x9a, 0x9a, 0x9a));
            QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(0x9a, 0x9a, 0x9a));
            QCOMPARE(ui->toolBar->styleSheet(), QStringLiteral("QToolBar { background:#2e2e2e; border:0px; }"));
        } else {
            // The light theme has no colours of its own: the palette is the style's standard one,
            // and the tool bar needs no style sheet.
            QCOMPARE(palette.color(QPalette::Window), window->style()->standardPalette().color(QPalette::Window));
            QCOMPARE(ui->toolBar->styleSheet(), QString());
        }
        const QString css = resourceText(dark ? QStringLiteral(":/assets/browser-dark.css")
                                              : QStringLiteral(":/assets/browser.css"));
        // Without this check, a resource that failed to load would leave css empty and the
        // comparison below would no longer test the page's own rules.
        QVERIFY(!css.isEmpty());
        // The accent rules come after the theme's sheet, so they win over equally specific rules
        // in it. The order is part of what is compared.
        QCOMPARE(ui->browser->document()->defaultStyleSheet(),
                 css + QLatin1Char('\n') + Accent::cssRules(QStringLiteral("Crimson"), dark));
        QCOMPARE(pagePixel(), dark ? QColor(0x2e, 0x2e, 0x2e) : QColor(Qt::white));
        // No accent was chosen, so the list shows the default, Crimson, in the shade that belongs
        // to the theme.
        QCOMPARE(ui->resultList->palette().color(QPalette::Highlight),
                 QColor::fromString(dark ? QStringLiteral("#FF99A0") : QStringLiteral("#D62130")));
    }
}

void TestThemes::accentSelection_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("colour");
    // White text goes on the deeper shades of the light theme, black on the paler ones of the dark
    // theme.
    QTest::addColumn<QColor>("selectedText");

    const QColor white(Qt::white);
    const QColor black(Qt::black);
    QTest::newRow("Crimson light") << "Crimson" << false << "#D62130" << white;
    QTest::newRow("Crimson dark") << "Crimson" << true << "#FF99A0" << black;
    QTest::newRow("Tangerine light") << "Tangerine" << false << "#D2541E" << white;
    QTest::newRow("Tangerine dark") << "Tangerine" << true << "#FF9C5A" << black;
    QTest::newRow("Goldenrod light") << "Goldenrod" << false << "#B8860B" << white;
    QTest::newRow("Goldenrod dark") << "Goldenrod" << true << "#F7C965" << black;
    QTest::newRow("Emerald light") << "Emerald" << false << "#1F8F3B" << white;
    QTest::newRow("Emerald dark") << "Emerald" << true << "#62DE80" << black;
    QTest::newRow("Azure light") << "Azure" << false << "#1F6FE5" << white;
    QTest::newRow("Azure dark") << "Azure" << true << "#83B9FF" << black;
    QTest::newRow("Amethyst light") << "Amethyst" << false << "#6D34C9" << white;
    QTest::newRow("Amethyst dark") << "Amethyst" << true << "#C2A1F8" << black;
}

void TestThemes::accentSelection()
{
    QFETCH(QString, accent);
    QFETCH(bool, dark);
    QFETCH(QString, colour);
    QFETCH(QColor, selectedText);

    ui->viewAction(QStringLiteral("&Theme"), dark ? QStringLiteral("dark") : QStringLiteral("light"))->trigger();
    ui->viewAction(QStringLiteral("&Accent"), accent)->trigger();
    QCOMPARE(storedSettings().value(QStringLiteral("accent")).toString(), accent);
    QCOMPARE(checked(QStringLiteral("&Accent")), accent);
    // The theme's sheet comes first and the accent rules last, so only the end of the sheet is
    // compared.
    QVERIFY(ui->browser->document()->defaultStyleSheet().endsWith(Accent::cssRules(accent, dark)));
    // Ties the rules to the colour in the table; the line above would also pass if both sides held
    // the same wrong colour.
    QVERIFY(Accent::cssRules(accent, dark).contains(colour));

    // the selected hit as drawn: accent fill, title in the selected-text colour
    QVERIFY(ui->run(QStringLiteral("type:cat,return")));
    const QPalette palette = ui->resultList->palette();
    QCOMPARE(palette.color(QPalette::Highlight), QColor::fromString(colour));
    QCOMPARE(palette.color(QPalette::HighlightedText), selectedText);
    const QRect row = ui->resultList->visualItemRect(ui->resultList->item(0));
    const QImage image = ui->resultList->viewport()->grab(row).toImage();
    // Near the right edge and the top, where neither icon nor title is drawn, so the plain fill
    // shows.
    QCOMPARE(image.pixelColor(image.width() - 3, 2), QColor::fromString(colour));
    bool textDrawn = false;
    // The text column begins at 52: 8 pixels of margin, 36 of icon and 8 of gap. Smoothed edges
    // are mixtures of two colours, so at least one pixel must be fully covered by a letter to
    // match exactly.
    for (int x = 52; x < 120 && !textDrawn; ++x) {
        for (int y = 4; y < 24 && !textDrawn; ++y)
            textDrawn = image.pixelColor(x, y) == selectedText;
    }
    QVERIFY(textDrawn);
}

void TestThemes::unknownAccent()
{
    // Names are matched with their case, so "azure" and "crimson" are as unknown as "Vermilion".
    for (const char *name : {"azure", "crimson", "Vermilion"}) {
        ui->viewAction(QStringLiteral("&Theme"), QStringLiteral("light"))->trigger();
        window->setAccent(QLatin1String(name));
        // The name is stored as given although Crimson is shown in its place, and the menu then
        // has nothing to check.
        QCOMPARE(storedSettings().value(QStringLiteral("accent")).toString(), QLatin1String(name));
        QCOMPARE(checked(QStringLiteral("&Accent")), QString());
        // This is #D62130, Crimson's shade for the light theme set at the start of the round.
        QCOMPARE(ui->resultList->palette().color(QPalette::Highlight), QColor(0xd6, 0x21, 0x30));
        QVERIFY(ui->browser->document()->defaultStyleSheet().endsWith(Accent::cssRules(QStringLiteral("Crimson"), false)));
    }
}

void TestThemes::storedChoicesApplied()
{
    struct Stored {
        const char *theme;
        const char *accent;
        bool dark;
        const char *checkedTheme;
    };
    const Stored cases[] = {
        {"dark", "Emerald", true, "dark"},
        {"light", "Azure", false, "light"},
        {"purple", "Azure", false, ""}, // no such theme: follows the system, nothing checked
    };
    for (const Stored &c : cases) {
        // ui still refers to the destroyed window until newWindow replaces it, so it must not be
        // used in between.
        window.reset();
        {
            // This object ends with the block, and its destructor writes out pending changes
            // before the window reads them.
            QSettings settings = storedSettings();
            settings.setValue(QStringLiteral("theme"), QLatin1String(c.theme));
            settings.setValue(QStringLiteral("accent"), QLatin1String(c.accent));
        }
        newWindow();
        QCOMPARE(checked(QStringLiteral("&Theme")), QLatin1String(c.checkedTheme));
        QCOMPARE(checked(QStringLiteral("&Accent")), QLatin1String(c.accent));
        QCOMPARE(pagePixel(), c.dark ? QColor(0x2e, 0x2e, 0x2e) : QColor(Qt::white));
        // The expected colour comes from the accent table: Emerald with the dark theme gives
        // entry.dark, Azure with a light one gives entry.light.
        const Accent::Entry entry = Accent::find(QLatin1String(c.accent));
        QCOMPARE(ui->resultList->palette().color(QPalette::Highlight),
                 QColor::fromString(c.dark ? entry.dark : entry.light));
        // Starting up leaves a stored theme alone even when it is unknown, so "purple" is still
        // there afterwards.
        QCOMPARE(storedSettings().value(QStringLiteral("theme")).toString(), QLatin1String(c.theme));
    }
}

void TestThemes::pageRedrawnInNewTheme()
{
    QVERIFY(ui->run(QStringLiteral("type:cat,open:1")));
    const QString text = ui->browser->toPlainText();
    ui->viewAction(QStringLiteral("&Theme"), QStringLiteral("dark"))->trigger();
    // The same text and the same view show that the page was restyled in place and not swapped for
    // another one.
    QCOMPARE(ui->browser->toPlainText(), text);
    QCOMPARE(ui->view(), QStringLiteral("word:cat@5"));
    QCOMPARE(pagePixel(), QColor(0x2e, 0x2e, 0x2e));
    ui->viewAction(QStringLiteral("&Accent"), QStringLiteral("Azure"))->trigger();
    QCOMPARE(ui->browser->toPlainText(), text);
    // This is Azure's shade for the dark theme, which is still on from the step before.
    QVERIFY(ui->browser->document()->defaultStyleSheet().contains(QLatin1String("#83B9FF")));
}

// A page of many senses, far longer than a screen; the longest is laid out a
// part at a time.
static QString longPage(int senses)
{
    QString html = QStringLiteral("<html><body><p class=\"word\">long</p>");
    for (int n = 1; n <= senses; ++n) {
        // One arg() call fills both places marked %1, so sense 12 reads "12." and then "sense
        // number 12,".
        html += QStringLiteral("<p class=\"meaning\"><span class=\"sense_num\">%1.</span> sense number %1, "
                               "long enough to wrap over a few lines of a narrow window</p>")
                    .arg(n);
    }
    return html + QStringLiteral("</body></html>");
}

// Waits until the browser's page is laid out to its end, which a long page is
// a part at a time in the event loop.
static void waitForLayout(QTextBrowser *browser)
{
    const QAbstractTextDocumentLayout *layout = browser->document()->documentLayout();
    QSizeF size;
    // Stops when two readings 30 ms apart agree. size starts out invalid, which no laid-out page
    // matches, so there is at least one wait. The limit of 200 rounds, about 6 seconds, keeps a
    // page that goes on growing from hanging the test.
    for (int i = 0; i < 200 && layout->documentSize() != size; ++i) {
        size = layout->documentSize();
        QTest::qWait(30);
    }
}

void TestThemes::placeAndSelectionKept_data()
{
    QTest::addColumn<QString>("page"); // a word to open, or "long:N" for longPage(N)
    QTest::addColumn<QString>("selected");
    QTest::addColumn<double>("place"); // where to scroll to, a fraction of the page
    QTest::addColumn<QStringList>("changes"); // View menu entries, "Theme:value" or "Accent:value"

    QTest::newRow("to dark") << "lexicon" << "vocabulary" << 0.5 << QStringList{"Theme:dark"};
    QTest::newRow("dark and back to light") << "lexicon" << "morphemes" << 0.5 << QStringList{"Theme:dark", "Theme:light"};
    QTest::newRow("accent") << "lexicon" << "Greek lexicon" << 0.5 << QStringList{"Accent:Azure"};
    // The test starts in the light theme, so this chooses what is already on; place and selection
    // have to survive that as well.
    QTest::newRow("the same theme again") << "lexicon" << "dictionary" << 0.5 << QStringList{"Theme:light"};
    QTest::newRow("theme and accent") << "lexicon" << "branch of knowledge" << 0.5 << QStringList{"Theme:dark", "Accent:Emerald"};
    QTest::newRow("at the end") << "lexicon" << "vocabulary" << 1.0 << QStringList{"Theme:dark"};
    // The comma belongs to the searched text: it keeps "sense number 12," in the rows below from
    // matching senses 120 to 129.
    QTest::newRow("long page, far down") << "long:400" << "sense number 300," << 0.8 << QStringList{"Theme:dark", "Accent:Azure"};
    QTest::newRow("long page, at the end") << "long:400" << "sense number 12," << 1.0 << QStringList{"Theme:dark"};
    // With ten times as many senses, much of the page may still be waiting for its layout when the
    // theme changes.
    QTest::newRow("very long page, far down") << "long:4000" << "sense number 12," << 0.8 << QStringList{"Theme:dark", "Theme:light"};
}

void TestThemes::placeAndSelectionKept()
{
    QFETCH(QString, page);
    QFETCH(QString, selected);
    QFETCH(double, place);
    QFETCH(QStringList, changes);

    // a window small enough that the page scrolls
    window->resize(360, 260);
    ui->viewAction(QStringLiteral("&Theme"), QStringLiteral("light"))->trigger();
    if (page.startsWith(QLatin1String("long:"))) {
        // The generated page goes straight to the browser; for "long:400" the part after the colon
        // gives 400 senses.
        ui->browser->showHtml(longPage(page.section(QLatin1Char(':'), 1).toInt()));
    } else {
        QVERIFY(ui->run(QStringLiteral("type:%1,open:1").arg(page)));
        QCOMPARE(ui->view(), QStringLiteral("word:%1@5").arg(page));
    }
    // The scroll bar's maximum grows as the layout proceeds, so a fraction of it means nothing
    // until the page is complete.
    waitForLayout(ui->browser);
    // Selecting text can move the view, so it comes before the scroll position is set.
    QVERIFY(ui->selectInBrowser(selected));
    QCOMPARE(ui->browser->selectionText(), selected);
    QScrollBar *vertical = ui->browser->verticalScrollBar();
    // With a maximum of 1000 and a place of 0.8 this scrolls to 800; a fraction of a pixel is cut
    // off.
    vertical->setValue(int(vertical->maximum() * place));
    const int top = vertical->value();
    // Makes sure that the page is scrolled well away from its top, or a jump back to the top could
    // go unnoticed.
    QVERIFY(top > 30);

    for (const QString &change : changes) {
        // "Theme:dark" is split into the submenu "&Theme" and the entry "dark".
        ui->viewAction(QLatin1Char('&') + change.section(QLatin1Char(':'), 0, 0), change.section(QLatin1Char(':'), 1))->trigger();
        waitForLayout(ui->browser);
        QCOMPARE(ui->browser->selectionText(), selected);
        // the tool bar's height differs between the themes, so a page shown to
        // its end stays at its end
        QCOMPARE(vertical->value(), qMin(top, vertical->maximum()));
    }
}

void TestThemes::darkSystemPaletteKept()
{
    // a dark palette that the desktop supplies stays, and the tool bar takes its colour
    QApplication::setPalette(darkSystemPalette());
    ui->viewAction(QStringLiteral("&Theme"), QStringLiteral("dark"))->trigger();
    QCoreApplication::processEvents();
    // Choosing dark must not put the application's own #2e2e2e in place of a palette that is dark
    // already.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x10, 0x14, 0x18));
    QCOMPARE(ui->toolBar->styleSheet(), QStringLiteral("QToolBar { background:#101418; border:0px; }"));

    // a later palette change restyles the tool bar at once
    QPalette other = darkSystemPalette();
    other.setColor(QPalette::Window, QColor(0x20, 0x22, 0x24));
    QApplication::setPalette(other);
    QCoreApplication::processEvents();
    QCOMPARE(ui->toolBar->styleSheet(), QStringLiteral("QToolBar { background:#202224; border:0px; }"));
}

void TestThemes::followsSystem_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("follows");

    QTest::newRow("system") << "system" << true;
    QTest::newRow("light") << "light" << false;
    QTest::newRow("not a theme") << "purple" << false;
}

void TestThemes::followsSystem()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QSKIP("the system scheme comes from the platform, which the offscreen platform does not change");
#else
    QFETCH(QString, theme);
    QFETCH(bool, follows);

    // An unknown name is accepted and stored, but it does not follow later changes of the system
    // as "system" does.
    window->setTheme(theme);
    QCOMPARE(pagePixel(), QColor(Qt::white));
    // the desktop switches to dark: it hands the application a dark palette
    QApplication::setPalette(darkSystemPalette());
    // The page turns #2e2e2e although the palette handed over has a black base and a #101418
    // window, so the page's background does not come from the system's palette.
    QCOMPARE(pagePixel(), follows ? QColor(0x2e, 0x2e, 0x2e) : QColor(Qt::white));
    // A tool bar sheet exists only in the dark state, so it is empty exactly when the window does
    // not follow.
    QCOMPARE(ui->toolBar->styleSheet().isEmpty(), !follows);
    // Following the system changes what is shown, not what is stored: "system" is not replaced by
    // "dark".
    QCOMPARE(storedSettings().value(QStringLiteral("theme")).toString(), theme);
    // and back to light
    QApplication::setPalette(QApplication::style()->standardPalette());
    QCOMPARE(pagePixel(), QColor(Qt::white));
    QCOMPARE(ui->toolBar->styleSheet(), QString());
#endif
}

void TestThemes::watcherTellsSystemFromOwnPalettes()
{
    // No main window is left to react to the palettes set below, so what is counted comes from
    // this watcher alone.
    window.reset();
    SchemeWatcher watcher;
    QSignalSpy changed(&watcher, &SchemeWatcher::colorSchemeChanged);
    // Relies on init, which put the style's standard palette in place.
    QVERIFY(!watcher.systemDark());

    // a palette from elsewhere stands for the system's
    QApplication::setPalette(darkSystemPalette());
    // No events are processed between setting the palette and this check, so the signal has to
    // come while the palette is being set.
    QCOMPARE(changed.count(), 1);
    QVERIFY(watcher.systemDark());

    // our own palettes are not the system's
    watcher.installPalette(QApplication::style()->standardPalette());
    QCOMPARE(changed.count(), 1);
    QVERIFY(watcher.systemDark());

    // a theme change of the desktop: the system palette behind ours is light here
    QWindow probe;
    QEvent themeChange(QEvent::ThemeChange);
    // The event goes to a plain window and not to the watcher, so the watcher has to notice events
    // sent to other objects.
    QCoreApplication::sendEvent(&probe, &themeChange);
    QCOMPARE(changed.count(), 2);
    QVERIFY(!watcher.systemDark());
    // and ours is back in place
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             QApplication::style()->standardPalette().color(QPalette::Window));
    // Qt sets this attribute while an application palette is set explicitly. The system's palette
    // and ours are both light here, so the colour above could not show by itself that ours was put
    // back.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_SetPalette));
}

LEXMERE_UI_TEST_MAIN(TestThemes)
#include "tst_themes.moc"
