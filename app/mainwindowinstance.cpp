/*
 * Holds the shared main window pointer, null until start-up assigns it.
 */
#include "app/mainwindowinstance.h"

MainWindow *mainWindowInstance = nullptr;
