/*
 * Runs each recorder's silence watch in two steps: readEngineLevels() stores the levels in dB,
 * then silenceStep() counts consecutive low ticks and opens or closes one fault per channel. The
 * levels must be read first, because silenceStep() judges whatever the watch holds.
 * closeAllSilenceFaults() and applySilenceDetection() can end open faults outside that path.
 * logSilence() takes its times from the watch, so they have to be set before it is called.
 */
#include "supervision/SilenceDetection.h"

#include "common/Clock.h"
#include "common/Decibels.h"
#include "common/JournalSink.h"
#include "recording/Recorder.h"
#include "supervision/FaultCounters.h"

#include <QLocale>

namespace {
QString oneDecimal(double value)
{
    return QLocale().toString(value, 'f', 1);
}
}

double SilenceDetection::effectiveThresRight(const SilenceWatch &s)
{
    // When linked, the right channel borrows the left's limit but is still judged on its own
    // level; its stored threshold stays untouched for when the link is removed.
    return s.LinkLeftRight ? s.ThresLeft : s.ThresRight;
}

int SilenceDetection::effectiveDurationRight(const SilenceWatch &s)
{
    return s.LinkLeftRight ? s.MaxDurationLeft : s.MaxDurationRight;
}

void SilenceDetection::readEngineLevels(Recorder &rec)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    AudioCtl *engine = rec.engine();
    if (!engine || !rec.run.active() || (!rec.run.recording() && !s.AlwaysAnalyse))
        return;
    AudioPeaks peaks;
    try {
        if (!rec.run.recording() && !engine->IsStreamEnabled()) {
            engine->SetStreamEnabled(true);   // no window taps the stream: the analysis does
            // The stream has only just been switched on, so its peaks are left for the next call
            // and the stored levels stand for this tick.
            return;
        }
        peaks = engine->GetPeaks();
    } catch (const AudioCtlError &) {
        return;
    }
    // One reading without a measurement is a stream that starts or catches up; two are a dead one.
    EngineReading &last = m_lastReadings[rec.number];
    // An unchanged sequence number means no new measurement. Readings 7, 7, 7 after an earlier 6
    // give 0, 1, 2: the first is used, the second keeps the old levels, the third stores silence.
    const int stalled = last.stalled = peaks.sequence == last.sequence ? last.stalled + 1 : 0;
    last.sequence = peaks.sequence;
    if (stalled == 1)
        return;
    s.LevelLeft = FloatToDb(stalled > 0 ? 0.0 : peaks.lastSecondLeft);
    s.LevelRight = FloatToDb(stalled > 0 ? 0.0 : peaks.lastSecondRight);
}

void SilenceDetection::silenceStep(Recorder &rec)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    if (rec.run.StopRequest || !rec.run.active() || !s.Active || (!rec.run.recording() && !s.AlwaysAnalyse))
        return;
    const double now = toDayNumberTime(m_clock.now());
    stepChannel(s, 0, now);
    stepChannel(s, 1, now);
    const bool left = s.DurationLeft >= s.MaxDurationLeft, right = s.DurationRight >= effectiveDurationRight(s);
    for (int channel : {0, 1}) {
        const bool silent = channel == 0 ? left : right;
        bool &open = channel == 0 ? s.FaultLeft : s.FaultRight;
        // The open flag makes a long silence count and log once. With a limit of 30, the fault
        // opens on the 30th silent tick in a row, and later silent ticks change only the duration.
        if (silent && !open) {
            m_counters.countSilence(rec, channel == 0, channel == 1);
            logSilence(rec, channel, true);
            open = true;
        } else if (!silent && open) {
            (channel == 0 ? s.DTEndLeft : s.DTEndRight) = now;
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
    if (threshold > level) {
        // The start time is taken on the first silent tick only, so the journal later shows when
        // the silence began, not when the limit was reached.
        if (duration == 0)
            (channel == 0 ? s.DTStartLeft : s.DTStartRight) = now;
        ++duration;
    } else {
        duration = 0;
        (channel == 0 ? s.DTEndLeft : s.DTEndRight) = now;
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
        // The multi-argument arg() fills the placeholders in one pass, so a percent sign in the
        // recorder's prefix cannot be taken for a placeholder.
        m_journal.addFaultStart(start, QStringLiteral("%1Niv. BF %2 < %3 dB pendant plus de %4 secondes.")
                                               .arg(p, side, threshold, QString::number(duration)));
    } else {
        m_journal.addFaultEnd(start, left ? s.DTEndLeft : s.DTEndRight,
                                  QStringLiteral("%1Niv. BF %2 < %3 dB").arg(p, side, threshold));
    }
}

// With no fault open this returns at once and leaves a silence still below its limit counting;
// otherwise both channels' counts restart, even if only one had a fault.
void SilenceDetection::closeAllSilenceFaults(RecorderData &rec)
{
    SilenceWatch &s = rec.run.Faults.DetectSilence;
    if (!s.FaultLeft && !s.FaultRight)
        return;
    const double now = toDayNumberTime(m_clock.now());
    if (s.FaultLeft) {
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
    // Compared before the copy overwrites the old value. If only thresholds or durations change,
    // the counts and open faults carry on, and the next step judges them by the new limits.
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
