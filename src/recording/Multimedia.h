#pragma once
// The audio system as the recorder panel sees it: the input devices the engine accepts, the
// lines of the chosen device, the output formats and their parameter sets, and the level meter's
// connection. Talks to the capture engine through its boundary only. UI thread.

#include <QString>

class KorvanelApp;

class Multimedia {
public:
    explicit Multimedia(KorvanelApp &app) : m_app(app) {}

    void Multimedia_Init();
    void Multimedia_GetDevices();
    void Multimedia_GetFormats();
    void Multimedia_ConnectPPMMeter();
    void lstOutputFormat1Change(int idx);

private:
    KorvanelApp &m_app;
};
