#pragma once
// Listening to the recorded input on the default playback device: the button's handler and the
// rewiring of the engine's listening output, during which `MonitorRouting` keeps the level meter
// quiet. Listening neither needs nor changes the recorder's state and is never saved. UI thread.

class KorvanelApp;

class Listening {
public:
    explicit Listening(KorvanelApp &app) : m_app(app) {}

    // The listening button of recorder `tag` now reads `on`.
    void btnMonitorInput1Click(int tag, bool on);
    void Multimedia_MonitorOutput(int idx, bool bListen);

    bool MonitorRouting = false;

private:
    void rewire(int idx, bool bListen);

    KorvanelApp &m_app;
};
