#pragma once
// What a recorder's deactivation asks of silence detection: the faults still open end now, with
// their journal lines. Silence detection implements it. UI thread.

struct RecorderData;

class SilenceFaults {
public:
    virtual ~SilenceFaults() = default;
    virtual void closeAllSilenceFaults(RecorderData &rec) = 0;
};
