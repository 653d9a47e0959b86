#pragma once

class DictBrowser;
class QAction;
class QHBoxLayout;
class QMainWindow;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// The window's fixed skeleton: Back action, central area with the browser
// view, menu bar, tool bar and status bar.
struct MainWindowForm {
    QAction *actionBack = nullptr;
    QWidget *centralWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    DictBrowser *webView = nullptr;
    QMenuBar *menuBar = nullptr;
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;

    void setupForm(QMainWindow *window);
};
