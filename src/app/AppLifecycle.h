#pragma once
// The program's start and end: the order in which folders, settings, the capture engine and the
// recorder come to life, with the splash reporting progress, and what is asked, saved and marked
// when the operator closes the main window. UI thread.

#include <QString>

class KorvanelApp;

class AppLifecycle {
public:
    explicit AppLifecycle(KorvanelApp &app) : m_app(app) {}

    // The start-up sequence up to the message loop. Returns 0, or the exit code of a start-up
    // that cannot go on (the capture engine could not be created).
    int App_Start();
    void App_Init();
    void App_InitFolders();
    void Korvanels_Create();
    void App_FormsSetPosAndSize();

    // The close request. `interactive` is False for a request nobody can answer (a signal, the
    // desktop logging out): its question then counts as Yes. True when the close may proceed.
    bool FormCloseQuery(bool interactive = true);
    bool App_CloseConfirm(bool interactive);
    // The main window closes: the window placements and the journal pane's height are saved.
    void FormClose(const struct WindowPlacement &mainPlacement, const struct WindowPlacement &logPlacement,
                   int logPaneHeight);

    // Steps that the recording and supervision subsystems own.
    void ActKorvanelStopAllExecute();
    void Korvanels_WriteTest();
    void Faults_ResetAll();
    void Korvanels_AutoRestart();

private:
    void initRecorderDefaults(int idx);

    KorvanelApp &m_app;
};
