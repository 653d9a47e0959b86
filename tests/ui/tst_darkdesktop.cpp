// Themes on a dark desktop: a real X server with Qt's GTK platform theme and
// GTK's dark Adwaita (run by darkdesktop.sh), so the system palette that the
// toolkit hands out is dark. Light must be light there too, as drawn.

#include "uitestsupport.h"
#include "windowdriver.h"

#include "ui/colorscheme.h"
#include "ui/dictbrowser.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleHints>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// The colour that covers most of a widget as drawn: its background.
QColor background(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return QColor(most);
}

} // namespace

class TestDarkDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theme_data();
    void theme();
    void storedLightAtStart();

private:
    void newWindow();
    void checkDrawn(bool dark);

    std::unique_ptr<FixtureDatabase> database;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<WindowDriver> ui;
    QPalette desktopPalette;
};

void TestDarkDesktop::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    desktopPalette = QGuiApplication::palette();
    QVERIFY2(ColorScheme::isDarkPalette(desktopPalette),
             "the desktop's palette is light: run under darkdesktop.sh with the GTK platform theme installed");
    database = std::make_unique<FixtureDatabase>(UiTest::data());
    QVERIFY2(database->isOpen(), qPrintable(database->error()));
}

void TestDarkDesktop::newWindow()
{
    ui.reset();
    window = std::make_unique<MainWindow>();
    ui = std::make_unique<WindowDriver>(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestDarkDesktop::init()
{
    UiTest::clearSettings();
    // every case starts from the desktop's own palette
    QApplication::setPalette(desktopPalette);
    newWindow();
}

void TestDarkDesktop::cleanup()
{
    ui.reset();
    window.reset();
}

// The palette and every part of the window as drawn: light or dark throughout.
void TestDarkDesktop::checkDrawn(bool dark)
{
    QCoreApplication::processEvents(); // widgets take a new application palette from the event loop
    const QPalette palette = QApplication::palette();
    QList<QPalette::ColorRole> grounds{QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase,
                                       QPalette::Light, QPalette::Midlight};
    QList<QPalette::ColorRole> texts{QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    if (!dark) { // the desktop's dark palette, which dark keeps, has light tool tips
        grounds << QPalette::ToolTipBase;
        texts << QPalette::ToolTipText;
    }
    for (QPalette::ColorRole role : grounds) {
        const int lightness = palette.color(role).lightness();
        QVERIFY2(dark ? lightness < 128 : lightness > 180,
                 qPrintable(QStringLiteral("role %1 is %2").arg(int(role)).arg(palette.color(role).name())));
    }
    for (QPalette::ColorRole role : texts) {
        const int lightness = palette.color(role).lightness();
        QVERIFY2(dark ? lightness > 180 : lightness < 80,
                 qPrintable(QStringLiteral("text role %1 is %2").arg(int(role)).arg(palette.color(role).name())));
    }

    QVERIFY(ui->run(QStringLiteral("type:catc")));
    QCOMPARE(ui->hitTitles().size(), 1); // one row, the rest of the list is its background
    QMenu *viewMenu = window->menuBar()->actions().at(1)->menu();
    viewMenu->popup(window->mapToGlobal(QPoint(40, 40)));
    QVERIFY(QTest::qWaitForWindowExposed(viewMenu));
    const struct {
        const char *part;
        QWidget *widget;
    } parts[] = {
        {"menu bar", window->menuBar()},
        {"tool bar", ui->toolBar},
        {"search field", ui->searchEdit},
        {"hit list", ui->resultList->viewport()},
        {"status bar", ui->statusBar},
        {"open menu", viewMenu},
    };
    for (const auto &part : parts) {
        const QColor colour = background(part.widget);
        QVERIFY2(dark ? colour.lightness() < 90 : colour.lightness() > 200,
                 qPrintable(QStringLiteral("%1 drawn in %2").arg(QLatin1String(part.part), colour.name())));
    }
    viewMenu->close();

    QVERIFY(ui->run(QStringLiteral("open:0")));
    const QColor page = background(ui->browser->viewport());
    QCOMPARE(page, dark ? QColor(0x2e, 0x2e, 0x2e) : QColor(Qt::white));
}

void TestDarkDesktop::theme_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("theme");

    for (const char *from : {"system", "light", "dark"}) {
        for (const char *theme : {"light", "dark", "system"}) {
            QTest::addRow("%s to %s", from, theme) << QString::fromLatin1(from) << QString::fromLatin1(theme);
        }
    }
}

void TestDarkDesktop::theme()
{
    QFETCH(QString, from);
    QFETCH(QString, theme);

    ui->viewAction(QStringLiteral("&Theme"), from)->trigger();
    ui->viewAction(QStringLiteral("&Theme"), theme)->trigger();
    bool dark = theme == QLatin1String("dark");
    if (theme == QLatin1String("system")) {
        // "system" follows the scheme the toolkit reports; before Qt 6.5 we judge
        // it from the desktop's palette, which is dark here
        dark = ColorScheme::current() == ColorScheme::Scheme::Dark;
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        QVERIFY(dark);
#endif
    }
    checkDrawn(dark);
}

void TestDarkDesktop::storedLightAtStart()
{
    window.reset();
    QSettings{QLatin1String(settingsOrganisation), QLatin1String(settingsApplication)}.setValue(
        QStringLiteral("theme"), QStringLiteral("light"));
    QApplication::setPalette(desktopPalette);
    newWindow();
    checkDrawn(false);
}

LEXMERE_UI_TEST_MAIN(TestDarkDesktop)
#include "tst_darkdesktop.moc"
