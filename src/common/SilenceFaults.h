#pragma once
// What a recorder's deactivation asks of silence detection: the faults still open end now, with
// their journal lines. Silence detection implements it. UI thread.

class SilenceFaults {
public:
    virtual ~SilenceFaults() = default;
    virtual void closeAllSilenceFaults(int idx) = 0;
};
