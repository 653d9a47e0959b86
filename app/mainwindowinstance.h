#pragma once

class MainWindow;

// The application's single main window, set once at start-up and never reset.
extern MainWindow *mainWindowInstance;
