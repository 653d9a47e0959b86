/*
 * Builds the main window's child objects in one pass and leaves their pointers in the struct's
 * fields for the caller. Each object gets the window or the central widget as its parent, so Qt
 * deletes them with the window and the struct owns nothing.
 */
#include "ui/mainwindowform.h"

#include "ui/dictbrowser.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

void MainWindowForm::setupForm(QMainWindow *window)
{
    // A name the caller has already set is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(735, 526);

    actionBack = new QAction(window);
    actionBack->setObjectName(QStringLiteral("actionBack"));
    QIcon backIcon;
    backIcon.addFile(QStringLiteral(":/assets/back.png"), QSize(), QIcon::Normal, QIcon::Off);
    actionBack->setIcon(backIcon);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    QSizePolicy centralPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // setSizePolicy() replaces the whole policy, so the widget's own height-for-width flag is
    // copied over first.
    centralPolicy.setHeightForWidth(centralWidget->sizePolicy().hasHeightForWidth());
    centralWidget->setSizePolicy(centralPolicy);

    // Constructing the layout on centralWidget installs it there; zero spacing and margins let the
    // browser view reach the edges.
    horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    webView = new DictBrowser(centralWidget);
    webView->setObjectName(QStringLiteral("webView"));
    QSizePolicy viewPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewPolicy.setHeightForWidth(webView->sizePolicy().hasHeightForWidth());
    webView->setSizePolicy(viewPolicy);
    webView->setContextMenuPolicy(Qt::DefaultContextMenu);
    webView->setAcceptDrops(false);
    horizontalLayout->addWidget(webView);

    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 735, 21));
    window->setMenuBar(menuBar);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setMovable(false);
    mainToolBar->setAllowedAreas(Qt::TopToolBarArea);
    mainToolBar->setIconSize(QSize(36, 36));
    mainToolBar->setFloatable(false);
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // The shortcut works through a widget that holds the action; being a child of the window is
    // not enough.
    mainToolBar->addAction(actionBack);
    mainToolBar->addSeparator();

    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Lexmere for PC"));
    actionBack->setText(QCoreApplication::translate("MainWindow", "Go Back"));
    actionBack->setToolTip(QCoreApplication::translate("MainWindow", "Go Back (Alt + Left)"));
    // The key text is translated too, so a translation can change the shortcut itself.
    actionBack->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Alt+Left")));

    // The slot is looked up by name at run time: a window class without a backClicked() slot still
    // compiles, but Qt prints a warning and the action does nothing.
    QObject::connect(actionBack, SIGNAL(triggered()), window, SLOT(backClicked()));
}
