#pragma once
// Where the program is in its life: starting (the splash is up), closing, and the arguments it was
// started with. UI thread.

#include <QStringList>

struct AppState {
    bool AppStarting = false;
    bool AppClosing = false;
    QStringList Arguments;
};
