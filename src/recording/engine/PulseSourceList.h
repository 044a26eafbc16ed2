#pragma once
// The sources of the desktop's sound server (PulseAudio, or PipeWire through its pulse server), as
// an operator picks them: each by its description ("USB Audio CODEC Analog Stereo"), the monitors
// of outputs after the inputs; names made unique with the source's name. A source's ports (its
// inputs: "Microphone", "Line In") can be chosen. An answer is awaited at most `timeoutMs`; no
// server, no source. UI thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct PulseSource {
    QString description;   // shown to the operator, unique in the list
    QByteArray name;       // the source's name on the server, stable across restarts
    bool monitor = false;  // the monitor of an output
    struct Port {
        QByteArray name;
        QString description;
    };
    std::vector<Port> ports;   // its inputs, where it has several
    int activePort = 0;
};

class PulseSourceList {
public:
    static std::vector<PulseSource> enumerate(int timeoutMs = 2000);
    // Makes `port` the source's input; false when the server refused it or did not answer.
    static bool setPort(const QByteArray &source, const QByteArray &port, int timeoutMs = 2000);
};
