#pragma once
// The sources of the desktop's sound server (PulseAudio, or PipeWire through its pulse server), as
// an operator picks them: each by its description ("USB Audio CODEC Analog Stereo"), the monitors
// of outputs after the inputs; names made unique with the source's name. An answer is awaited at
// most `timeoutMs`; no server, no source. UI thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct PulseSource {
    QString description;   // shown to the operator, unique in the list
    QByteArray name;       // the source's name on the server, stable across restarts
    bool monitor = false;  // the monitor of an output
    QStringList ports;     // its inputs, where it has several (shown by description)
};

class PulseSourceList {
public:
    static std::vector<PulseSource> enumerate(int timeoutMs = 2000);
};
