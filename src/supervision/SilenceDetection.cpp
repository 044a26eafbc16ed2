/*
 * Turns per-second peak levels into silence faults for the left and right channels of a recorder.
 * Watching reads the fresh seconds, then steps them oldest first; a step updates both channels'
 * silent-second counts and times, and compares the counts with the limits to open or close faults.
 * That state lives in the recorder's DetectSilence record, while the last engine reading is kept
 * here by recorder number. Journal lines take their times from the record, so a silence's start
 * and end must be written there before it is logged.
 */
#include "supervision/SilenceDetection.h"

#include "common/Clock.h"
#include "common/Decibels.h"
#include "common/JournalSink.h"
#include "recording/Recorder.h"
#include "supervision/FaultCounters.h"

#include <QLocale>

#include <algorithm>

namespace {
QString oneDecimal(double value)
{
    // The default locale sets the decimal separator: 12.5 reads "12,5" under a French one.
    return QLocale().toString(value, 'f', 1);
}
}

double SilenceDetection::effectiveThresRight(const SilenceWatch &s)
{
    // The link is resolved at each reading and ThresRight keeps its own value, so unlinking brings
    // the earlier right threshold back.
    return s.LinkLeftRight ? s.ThresLeft : s.ThresRight;
}

int SilenceDetection::effectiveDurationRight(const SilenceWatch &s)
{
    return s.LinkLeftRight ? s.MaxDurationLeft : s.MaxDurationRight;
}

void SilenceDetection::watch(Recorder &rec)
{
    const std::vector<SecondLevels> seconds = readEngineLevels(rec);
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    for (size_t i = 0; i < seconds.size(); ++i) {
        s.LevelLeft = seconds[i].left;
        s.LevelRight = seconds[i].right;
        // The age dates each second when several arrive together: with three, the steps get 2, 1
        // and 0 seconds ago.
        silenceStep(rec, int(seconds.size() - 1 - i));
    }
}

std::vector<SilenceDetection::SecondLevels> SilenceDetection::readEngineLevels(Recorder &rec)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    // Without an engine, or when reading it throws, the tick still counts as one second at the
    // last known levels, so a silence under way goes on counting.
    const std::vector<SecondLevels> asTheyStand{{s.LevelLeft, s.LevelRight}};
    AudioCtl *engine = rec.engine();
    if (!engine)
        return asTheyStand;
    if (!rec.run.active() || (!rec.run.recording() && !s.AlwaysAnalyse)) {
        // Forgetting the reading makes the next one a first reading, which yields one second at
        // most instead of the whole gap.
        m_lastReadings.erase(rec.number);   // what the stream measures meanwhile is not judged
        return {};
    }
    AudioPeaks peaks;
    try {
        if (!rec.run.recording() && !engine->IsStreamEnabled()) {
            engine->SetStreamEnabled(true);   // no window taps the stream: the analysis does
            return {};
        }
        peaks = engine->GetPeaks();
    } catch (const AudioCtlError &) {
        return asTheyStand;
    }
    // One reading without a measurement is a stream that starts or catches up; two are a dead one.
    const auto [reading, first] = m_lastReadings.try_emplace(rec.number);
    EngineReading &last = reading->second;
    // An unchanged sequence raises the count and a changed one resets it. The first repeat gives
    // no level at all; from the second on, each reading gives one silent second.
    const int stalled = last.stalled = peaks.sequence == last.sequence ? last.stalled + 1 : 0;
    last.sequence = peaks.sequence;
    // The first reading judges the newest second only; a stream opened again counts from zero.
    quint64 fresh = peaks.seconds >= last.seconds ? peaks.seconds - last.seconds : peaks.seconds;
    // A new entry starts from zero, so the difference would otherwise be everything the engine has
    // measured so far.
    if (first)
        fresh = std::min<quint64>(fresh, 1);
    last.seconds = peaks.seconds;
    std::vector<SecondLevels> levels;
    if (stalled > 1)
        levels.push_back({FloatToDb(0.0), FloatToDb(0.0)});
    // Index 0 is the newest second, so counting down gives the oldest first: 3 fresh seconds are
    // read as 2, 1, 0. Fresh seconds beyond SecondsKept are dropped.
    for (int i = int(std::min<quint64>(fresh, AudioPeaks::SecondsKept)) - 1; stalled == 0 && i >= 0; --i)
        levels.push_back({FloatToDb(peaks.secondLeft[i]), FloatToDb(peaks.secondRight[i])});
    if (!levels.empty()) {
        s.LevelLeft = levels.back().left;
        s.LevelRight = levels.back().right;
    }
    return levels;
}

void SilenceDetection::silenceStep(Recorder &rec, int secondsAgo)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    if (rec.run.StopRequest || !rec.run.active() || !s.Active || (!rec.run.recording() && !s.AlwaysAnalyse))
        return;
    const double now = toDayNumberTime(m_clock.now().addSecs(-secondsAgo));
    stepChannel(s, 0, now);
    stepChannel(s, 1, now);
    // With a limit of 30, the thirtieth silent second in a row opens the fault. One second at or
    // above the threshold resets the count, which closes it in that same step.
    const bool left = s.DurationLeft >= s.MaxDurationLeft, right = s.DurationRight >= effectiveDurationRight(s);
    for (int channel : {0, 1}) {
        const bool silent = channel == 0 ? left : right;
        bool &open = channel == 0 ? s.FaultLeft : s.FaultRight;
        if (silent && !open) {
            m_counters.countSilence(rec, channel == 0, channel == 1);
            logSilence(rec, channel, true);
            // The flag keeps a continuing silence from being counted and journaled again at each
            // later second.
            open = true;
        } else if (!silent && open) {
            logSilence(rec, channel, false);
            open = false;
        }
    }
}

// A level strictly below the threshold counts as silence.
void SilenceDetection::stepChannel(SilenceWatch &s, int channel, double now)
{
    const double threshold = channel == 0 ? s.ThresLeft : effectiveThresRight(s);
    const double level = channel == 0 ? s.LevelLeft : s.LevelRight;
    int &duration = channel == 0 ? s.DurationLeft : s.DurationRight;
    const double start = channel == 0 ? s.DTStartLeft : s.DTStartRight;
    if (threshold > level) {
        // Only the first silent second sets the start. The count keeps growing past the limit
        // because the end is computed from it: 45 silent seconds end 45 seconds after the start.
        if (duration == 0)
            (channel == 0 ? s.DTStartLeft : s.DTStartRight) = now;
        ++duration;
    } else {
        // A silence ends as many seconds after it began as it had silent seconds, whatever the
        // moments the seconds were read at.
        (channel == 0 ? s.DTEndLeft : s.DTEndRight) = duration > 0 ? toDayNumberTime(toQDateTime(start).addSecs(duration)) : now;
        duration = 0;
    }
}

void SilenceDetection::logSilence(RecorderData &rec, int channel, bool starting)
{
    const SilenceWatch &s = rec.run.Faults.DetectSilence;
    const QString p = rec.namePrefix(m_prefs);
    const bool left = channel == 0;
    const QString side = left ? QStringLiteral("G") : QStringLiteral("D");
    const QString threshold = oneDecimal(left ? s.ThresLeft : effectiveThresRight(s));
    const double start = left ? s.DTStartLeft : s.DTStartRight;
    if (starting) {
        const int duration = left ? s.MaxDurationLeft : effectiveDurationRight(s);
        // The texts are filled by one arg call, so a percent sign inside the prefix is not taken
        // for a placeholder.
        m_journal.addFaultStart(start, QStringLiteral("%1Niv. BF %2 < %3 dB pendant plus de %4 secondes.")
                                               .arg(p, side, threshold, QString::number(duration)),
                                &rec);
    } else {
        m_journal.addFaultEnd(start, left ? s.DTEndLeft : s.DTEndRight,
                              QStringLiteral("%1Niv. BF %2 < %3 dB").arg(p, side, threshold), &rec);
    }
}

void SilenceDetection::closeAllSilenceFaults(RecorderData &rec)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    if (!s.FaultLeft && !s.FaultRight)
        return;
    const double now = toDayNumberTime(m_clock.now());
    if (s.FaultLeft) {
        // No louder second has ended this silence, so the present moment is its end, set before
        // logSilence reads it.
        s.DTEndLeft = now;
        logSilence(rec, 0, false);
    }
    if (s.FaultRight) {
        s.DTEndRight = now;
        logSilence(rec, 1, false);
    }
    s.FaultLeft = s.FaultRight = false;
    s.DurationLeft = s.DurationRight = 0;
}

SilenceSettings SilenceDetection::settingsOf(const SilenceWatch &s)
{
    // The values are matched by position with the fields of SilenceSettings; two swapped fields of
    // the same type would still compile.
    return {s.Active, s.LinkLeftRight, s.AlwaysAnalyse, s.ThresLeft, s.ThresRight, s.MaxDurationLeft, s.MaxDurationRight};
}

void SilenceDetection::copySettings(const SilenceSettings &from, SilenceWatch &to)
{
    to.Active = from.Active;
    to.LinkLeftRight = from.LinkLeftRight;
    to.AlwaysAnalyse = from.AlwaysAnalyse;
    to.ThresLeft = from.ThresLeft;
    to.ThresRight = from.ThresRight;
    to.MaxDurationLeft = from.MaxDurationLeft;
    to.MaxDurationRight = from.MaxDurationRight;
}

void SilenceDetection::applySilenceDetection(Recorder &rec, const SilenceSettings &settings)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    // Compared before the copy overwrites the old state. Without a switch, counts and open faults
    // stay, and the new thresholds and limits apply from the next step.
    const bool switched = s.Active != settings.Active;
    copySettings(settings, s);
    if (!switched)
        return;
    const double now = toDayNumberTime(m_clock.now());
    if (rec.run.active() && s.Active)
        s.DTStartLeft = s.DTStartRight = now;
    if (rec.run.active() && !s.Active) {
        if (s.FaultLeft) {
            s.DTEndLeft = now;
            s.LevelLeft = 0.0;
        }
        if (s.FaultRight) {
            s.DTEndRight = now;
            s.LevelRight = 0.0;
        }
    }
    s.DurationLeft = s.DurationRight = 0;
    if (s.FaultLeft)
        logSilence(rec, 0, false);
    if (s.FaultRight)
        logSilence(rec, 1, false);
    s.FaultLeft = s.FaultRight = false;
}
