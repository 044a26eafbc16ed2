/*
 * Builds one JSON object from the live records, then derives the text metrics by reading that same
 * object back, so the two outputs share one set of rules. Each recorder passes through
 * recorderStatus, and the key names and value types chosen there are the contract the metric
 * writers depend on. A JSON null marks a figure that has no value now; depending on the metric, it
 * is left out or becomes 0. The journal and the list of recordings are built separately, the
 * latter from the catalogue's listings.
 */
#include "monitoring/StatusReport.h"

#include "common/Clock.h"
#include "common/MainViewState.h"
#include "common/Version.h"
#include "journal/Journal.h"
#include "monitoring/RecordingCatalog.h"
#include "recording/Recorders.h"
#include "scheduling/Programmes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace {
constexpr qint64 kMiB = 1024 * 1024;
// The order matters: stateName picks entries by index. recorderStateMetrics also walks the whole
// list, so a state added here gets its own sample for every recorder.
const QStringList kStates{"inactive", "waiting", "recording", "paused", "waiting_for_space", "input_lost"};

// A default-constructed QJsonValue is null, so the key stays in the object even when there is no
// time to give.
QJsonValue timeOrNull(bool set, DayNumberTime t)
{
    return set ? QJsonValue(toQDateTime(t).toString(Qt::ISODate)) : QJsonValue();
}

QJsonObject lineObject(const RichLine &line)
{
    return {{"text", line.text}, {"color", QStringLiteral("#%1").arg(line.color, 6, 16, QLatin1Char('0'))}};
}

// The width of 6 pads with zeros on the left: 0x00FF00 gives "#00ff00", not "#ff00". It is a
// minimum width, so a value above 0xFFFFFF would print more digits.
QString colorText(Rgb rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A label value as the text format wants it: backslash, double quote and line feed escaped.
QByteArray labelValue(const QString &value)
{
    // Working byte by byte is sound in UTF-8, where the bytes of a multi-byte character never
    // equal an ASCII one. A name such as A"B becomes A\"B. A line feed is replaced outright, hence
    // the continue, because a raw one would end the sample's line early.
    QByteArray out;
    for (char c : value.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

QByteArray number(double value)
{
    if (std::isnan(value))
        return "NaN";
    // Fifteen significant digits keep byte counts whole: 1099511627776 prints in full, where the
    // default of six would round it to 1.09951e+12.
    return QByteArray::number(value, 'g', 15);
}

// Accumulates the text one metric at a time. sample() uses the name left by the last family()
// call, so family() must come first and all samples of a metric must follow it before the next
// one. This is why the callers loop over the recorders once per metric instead of writing all the
// metrics of one recorder together.
class MetricsWriter {
public:
    void family(const char *name, const char *help)
    {
        m_current = name;
        m_out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + " gauge\n";
    }
    void sample(const QByteArray &labels, double value)
    {
        m_out += m_current + (labels.isEmpty() ? QByteArray() : '{' + labels + '}') + ' ' + number(value) + '\n';
    }
    QByteArray text() const { return m_out; }

private:
    QByteArray m_current;
    QByteArray m_out;
};

// Recorder 2 named Studio gives recorder="2",name="Studio". The extra labels are appended as they
// come, so the caller must pass them already quoted and escaped.
QByteArray recorderLabels(const QJsonObject &rec, const QByteArray &extra = {})
{
    QByteArray labels = "recorder=\"" + QByteArray::number(rec["number"].toInt()) + "\",name=\""
                        + labelValue(rec["name"].toString()) + '"';
    return extra.isEmpty() ? labels : labels + ',' + extra;
}

// Per recorder: its state, file and levels.
void recorderStateMetrics(MetricsWriter &w, const QJsonArray &recorders)
{
    // Six samples per recorder, exactly one of them 1, since stateName returns only names taken
    // from kStates.
    w.family("korvanel_recorder_state", "1 for the recorder's current state, 0 for the others.");
    for (const QJsonValue &r : recorders)
        for (const QString &state : kStates)
            w.sample(recorderLabels(r.toObject(), "state=\"" + state.toUtf8() + '"'),
                     r["state"].toString() == state ? 1 : 0);
    // This tests for null, and a missing key would be undefined rather than null and so count as
    // 1. recorderStatus therefore has to set "file" in both of its branches.
    w.family("korvanel_recorder_recording", "1 while the recorder writes a file (paused included).");
    for (const QJsonValue &r : recorders)
        w.sample(recorderLabels(r.toObject()), !r["file"].isNull());
    w.family("korvanel_recorder_programmed", "1 when the recorder's programme records the current hour.");
    for (const QJsonValue &r : recorders)
        w.sample(recorderLabels(r.toObject()), r["programmedNow"].toBool());
    w.family("korvanel_recorder_file_seconds", "Seconds since the current file started (0: no file).");
    for (const QJsonValue &r : recorders)
        w.sample(recorderLabels(r.toObject()), r["fileSeconds"].toDouble());
    w.family("korvanel_recorder_level_dbfs", "Peak level of the last second measured, per channel.");
    for (const QJsonValue &r : recorders) {
        // A null converts to an empty array, so a recorder whose levels are not measured gets no
        // sample at all.
        const QJsonArray levels = r["levelsDbfs"].toArray();
        for (qsizetype c = 0; c < levels.size() && c < 2; ++c)
            w.sample(recorderLabels(r.toObject(), c == 0 ? "channel=\"left\"" : "channel=\"right\""),
                     levels[c].toDouble());
    }
    w.family("korvanel_recorder_short_term_loudness_lufs",
             "Loudness of the last three seconds of the file being written (EBU R128); none while nothing is measured.");
    // No sample rather than 0, because 0 LUFS would read as a very loud signal.
    for (const QJsonValue &r : recorders)
        if (r["shortTermLufs"].isDouble())
            w.sample(recorderLabels(r.toObject()), r["shortTermLufs"].toDouble());
}

// Per recorder: its silence faults, mails and drive.
void recorderWatchMetrics(MetricsWriter &w, const QJsonArray &recorders)
{
    const auto perChannel = [&](const char *name, const char *help, const char *field) {
        w.family(name, help);
        for (const QJsonValue &r : recorders)
            for (const char *channel : {"left", "right"})
                w.sample(recorderLabels(r.toObject(), QByteArray("channel=\"") + channel + '"'),
                         r["silence"][channel][field].toVariant().toDouble());
    };
    perChannel("korvanel_recorder_silence_fault", "1 while a silence fault is open on the channel.", "fault");
    perChannel("korvanel_recorder_silence_seconds", "How long the open silence fault has lasted (0: none).",
               "seconds");
    perChannel("korvanel_recorder_silence_faults", "Silence faults counted on the channel.", "faultCount");
    w.family("korvanel_recorder_mails_sent", "Incident mails sent today for the recorder.");
    for (const QJsonValue &r : recorders)
        w.sample(recorderLabels(r.toObject()), r["mailsSent"].toDouble());
    // Free and total space are null until the drive is measured, and are then skipped so that an
    // unknown drive does not look full. The limit and its flag are never null, so they are written
    // for every recorder. As with the channels, QVariant turns the flag into 1 or 0.
    const auto disk = [&](const char *name, const char *help, const char *field) {
        w.family(name, help);
        for (const QJsonValue &r : recorders) {
            const QJsonValue v = r["disk"][field];
            if (!v.isNull())
                w.sample(recorderLabels(r.toObject()), v.toVariant().toDouble());
        }
    };
    disk("korvanel_recorder_disk_free_bytes", "Free space of the drive of the recorder's folder.", "freeBytes");
    disk("korvanel_recorder_disk_total_bytes", "Size of the drive of the recorder's folder.", "totalBytes");
    disk("korvanel_recorder_disk_low_limit_bytes", "The drive's low limit of free space (0: none).", "lowLimitBytes");
    disk("korvanel_recorder_disk_below_limit", "1 when the drive's free space is below its low limit.", "belowLimit");
}

void recorderMetrics(MetricsWriter &w, const QJsonArray &recorders)
{
    recorderStateMetrics(w, recorders);
    recorderWatchMetrics(w, recorders);
}
} // namespace

QString StatusReport::stateName(const RecorderData &rec)
{
    // Tested before the phase, so a lost input wins even if the phase is still Recording or
    // Paused. The flag is ignored on a recorder that is not active.
    if (rec.run.active() && rec.run.InputLost)
        return kStates[5];
    switch (rec.run.phase()) {
    case RecorderPhase::Off: return kStates[0];
    case RecorderPhase::Idle: return kStates[1];
    case RecorderPhase::Recording: return kStates[2];
    case RecorderPhase::Paused: return kStates[3];
    case RecorderPhase::AwaitingSpace: return kStates[4];
    case RecorderPhase::AwaitingDevice: return kStates[5];
    }
    // Reached only for a phase that no case lists. Having no default label lets compilers warn
    // when a phase is added without a name.
    return kStates[0];
}

QJsonObject StatusReport::recorderStatus(const Recorder &rec) const
{
    // Read once, so that every duration of this recorder is measured to the same instant.
    const QDateTime now = m.clock.now();
    const RecorderRun &run = rec.run;
    const SilenceWatch &s = run.Faults.DetectSilence;
    QJsonObject o{{"number", rec.number}, {"name", rec.settings.Name}, {"state", stateName(rec)}};
    const MainView &view = m.view.get();
    // Recorders are numbered from 1 and panels indexed from 0: recorder 3 reads panel 2. Without a
    // matching panel the three status keys are absent, not null.
    if (rec.number >= 1 && size_t(rec.number) <= view.recorders.size()) {
        const RecorderPanelView &panel = view.recorders[size_t(rec.number - 1)];
        o["statusText"] = panel.status.text;
        o["statusBackground"] = colorText(panel.status.background);
        o["statusForeground"] = colorText(panel.status.foreground);
    }
    o["programmedNow"] = Programmes::isProgrammed(rec.settings, now.date(), now.time().hour());
    if (run.recording()) {
        o["file"] = QFileInfo(run.OutputFileName).fileName();
        // A start at 20:00:00 seen at 20:05:30 gives 330. The floor of 0 covers a clock set back
        // behind the start time.
        o["fileSeconds"] = std::max<qint64>(0, toQDateTime(run.DTStart).secsTo(now));
    } else {
        o["file"] = QJsonValue();
        o["fileSeconds"] = QJsonValue();
    }
    // Levels are measured while recording, or always when the silence watch asks for it.
    const bool measured = run.recording() || (run.active() && s.AlwaysAnalyse);
    o["levelsDbfs"] = measured ? QJsonValue(QJsonArray{s.LevelLeft, s.LevelRight}) : QJsonValue();
    // The loudness of the last three seconds of the file being written.
    const double shortTerm = run.recording() && rec.engine() ? rec.engine()->GetShortTermLoudness() : -HUGE_VAL;
    o["shortTermLufs"] = std::isfinite(shortTerm) ? QJsonValue(shortTerm) : QJsonValue();
    // Without an open fault, "since" is null and "seconds" is 0, whatever start time the record
    // still holds. The count is given in both cases.
    const auto channel = [&](bool fault, DayNumberTime since, int count) {
        return QJsonObject{{"fault", fault}, {"since", timeOrNull(fault, since)},
                           {"seconds", fault ? QJsonValue(std::max<qint64>(0, toQDateTime(since).secsTo(now)))
                                             : QJsonValue(0)},
                           {"faultCount", count}};
    };
    o["silence"] = QJsonObject{{"watched", s.Active},
                               {"left", channel(s.FaultLeft, s.DTStartLeft, s.FaultCountLeft)},
                               {"right", channel(s.FaultRight, s.DTStartRight, s.FaultCountRight)}};
    o["mailsSent"] = rec.settings.ComNet.Mails.Count;
    const DiskMeasure &disk = run.Disk;
    // The setting is in MiB: 500 gives 524288000 bytes. A limit that is off or negative becomes 0.
    const qint64 lowLimit = run.FreeDiskSpaceLowLimit ? std::max<qint64>(0, run.FreeDiskSpaceLowLimitValue) * kMiB : 0;
    const bool measuredDisk = disk.State == DiskMeasure::Measured;
    // Sizes go out as doubles, exact up to 2^53 bytes. "belowLimit" is true whenever the recorder
    // waits for space, even with no measure; otherwise it needs a measured drive, and free space
    // equal to the limit does not count as below.
    o["disk"] = QJsonObject{{"drive", disk.Drive},
                            {"freeBytes", measuredDisk ? QJsonValue(double(disk.Free)) : QJsonValue()},
                            {"totalBytes", measuredDisk ? QJsonValue(double(disk.Total)) : QJsonValue()},
                            {"lowLimitOn", run.FreeDiskSpaceLowLimit},
                            {"lowLimitBytes", double(lowLimit)},
                            {"belowLimit", run.waitingForSpace()
                                               || (measuredDisk && run.FreeDiskSpaceLowLimit && disk.Free < lowLimit)}};
    return o;
}

QJsonObject StatusReport::status() const
{
    QJsonArray recorders;
    for (const Recorder &rec : m.recorders)
        recorders.append(recorderStatus(rec));
    QJsonArray lines;
    const QList<RichLine> &live = m.journal.liveLines();
    // With 50 lines the loop starts at index 30; with 5, the signed subtraction gives -15 and the
    // floor starts it at 0.
    for (qsizetype i = std::max<qsizetype>(0, live.size() - kStatusJournalLines); i < live.size(); ++i)
        lines.append(lineObject(live[i]));
    const MainView &view = m.view.get();
    return {{"version", QStringLiteral(KORVANEL_VERSION)},
            {"startTime", m_startTime.toString(Qt::ISODate)},
            {"now", m.clock.now().toString(Qt::ISODate)},
            {"title", view.appTitle},
            {"mainStatus", view.mainStatus},
            {"faultsText", view.faultsVisible ? QJsonValue(view.faultsText) : QJsonValue()},
            {"cpuLoadPercent", m.faults.CpuUsage.CPULoad},
            {"faultCount", m.faults.TotalFaultCount},
            {"recorders", recorders},
            {"journal", lines}};
}

QByteArray StatusReport::metrics() const
{
    const QJsonObject s = status();
    const QJsonArray recorders = s["recorders"].toArray();
    MetricsWriter w;
    w.family("korvanel_info", "The program's version (always 1).");
    w.sample("version=\"" + labelValue(s["version"].toString()) + '"', 1);
    w.family("korvanel_start_time_seconds", "When the program started, in seconds since the Unix epoch.");
    // Taken from the member because the JSON object holds the start time only as ISO text.
    w.sample({}, double(m_startTime.toSecsSinceEpoch()));
    w.family("korvanel_cpu_load_percent", "The processor load the program measures, 0 to 100.");
    w.sample({}, s["cpuLoadPercent"].toDouble());
    w.family("korvanel_faults", "Faults counted since the last reset of the counters.");
    w.sample({}, s["faultCount"].toDouble());
    recorderMetrics(w, recorders);
    return w.text();
}

QJsonObject StatusReport::journal() const
{
    QJsonArray lines;
    const QList<RichLine> &live = m.journal.liveLines();
    for (qsizetype i = std::max<qsizetype>(0, live.size() - kMaxJournalLines); i < live.size(); ++i)
        lines.append(lineObject(live[i]));
    return {{"date", m.clock.now().date().toString(QStringLiteral("dd/MM/yyyy"))}, {"lines", lines}};
}

QJsonObject StatusReport::recordings() const
{
    const QDate today = m.clock.now().date();
    QJsonArray recorders;
    for (const Recorder &rec : m.recorders) {
        QJsonArray files;
        // Called with the default age, so a listing up to five seconds old may be reused.
        for (const CatalogFile &f : m.catalog.files(rec.number)) {
            // The slash is left unencoded so that subfolders stay path segments: "sub/a b.mp3" of
            // recorder 2 gives /audio/2/sub/a%20b.mp3.
            const QString url = QStringLiteral("/audio/%1/").arg(rec.number)
                                + QString::fromLatin1(QUrl::toPercentEncoding(f.relativePath, "/"));
            // "day" is the file's age in days and matches the index in the "days" array below: 0
            // is today, 3 is three days ago.
            files.append(QJsonObject{{"name", QFileInfo(f.relativePath).fileName()},
                                     {"url", url},
                                     {"day", int(f.date.daysTo(today))},
                                     {"date", f.date.toString(QStringLiteral("dd/MM/yyyy"))},
                                     {"hour", f.hour},
                                     {"size", double(f.size)},
                                     {"recording", f.recording}});
        }
        recorders.append(QJsonObject{{"number", rec.number}, {"name", rec.settings.Name}, {"files", files}});
    }
    QJsonArray days;
    // The count has to agree with the catalogue's limit of 31 days, whose listing keeps ages 0 to
    // 30; a shorter list would leave its oldest files without a date entry.
    for (int d = 0; d < 31; ++d)
        days.append(today.addDays(-d).toString(QStringLiteral("dd/MM/yyyy")));
    return {{"days", days}, {"recorders", recorders}};
}
