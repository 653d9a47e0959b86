#pragma once

// Drives a MainWindow as a person does and reads what it shows.

#include <QList>
#include <QString>
#include <QStringList>

class DictBrowser;
class MainWindow;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QStatusBar;
class QTextBrowser;
class QToolBar;
class QWidget;

struct WindowDriver {
    explicit WindowDriver(MainWindow *window);

    MainWindow *window;
    QLineEdit *searchEdit;
    QComboBox *modeCombo;
    QListWidget *resultList;
    QStackedWidget *pageStack;
    DictBrowser *browser;
    QAction *backAction;
    QToolBar *toolBar;
    QStatusBar *statusBar;

    // What is on screen: "start", "licence", "hits", "word:<head word>@<dictionary>", or "?".
    QString view() const;
    QStringList hitTitles() const;
    QString status() const;

    // Runs one step of a little script, see the cases of tst_mainwindow;
    // false when the step is unknown or cannot be done.
    bool step(const QString &step);
    bool run(const QString &steps);

    // The entries of a View submenu ("&Theme", "&Accent"), and the one whose data is data.
    QList<QAction *> viewMenuActions(const QString &submenu) const;
    QAction *viewAction(const QString &submenu, const QString &data) const;

    // Clicks the first anchor whose target starts with href.
    bool clickAnchor(const QString &href);
    // Selects the first occurrence of text in the browser view with the mouse.
    bool selectInBrowser(const QString &text);
};

// Types text key by key, letters outside ASCII included.
void typeText(QWidget *widget, const QString &text);

// The head word and dictionary of a word page shown in a browser, or empty.
QString describePage(QTextBrowser *browser);
