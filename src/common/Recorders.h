#pragma once
// The recorders' records, indexed 1..KorvanelCount, and the questions every subsystem asks of all
// of them: is one active, is one recording, what prefix do its journal lines take. UI thread.

#include "common/Types.h"

#include <array>

class Recorders {
public:
    explicit Recorders(const AppSettings &prefs) : m_prefs(prefs) {}

    static bool isIndex(int idx) { return idx >= 1 && idx <= KorvanelCount; }
    TKorvanel &operator[](int idx) { return m_records[idx]; }
    const TKorvanel &operator[](int idx) const { return m_records[idx]; }

    // The recorder's name and " - " when names are shown in the journal, else an empty text.
    QString namePrefix(int idx) const;
    bool anyActive() const;
    bool anyRecording() const;
    static void clearDatedSlots(DatedSlots &pla);

private:
    const AppSettings &m_prefs;
    std::array<TKorvanel, KorvanelCount + 1> m_records;
};
