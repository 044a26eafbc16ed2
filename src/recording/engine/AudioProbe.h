#pragma once
// Whether a file the engine wrote holds any audio: a recording killed in its first moments may
// hold its header alone, which no reader decodes. Decodes up to the first audio frame. Any thread.

#include <QString>

bool fileHoldsAudio(const QString &path);
