/*
 * Translates the recorders, the settings, the fault counters and the listening state into the
 * texts, colours and flags of the main view. Each refresh method reads the records and writes its
 * share of the view inside one m_view.update call; the compose helpers fill a single recorder's
 * panel within such a call. While the window is hidden, the panels and the status strip are mostly
 * not recomputed: a flag notes that they are out of date, and setDisplayed catches up when the
 * window is shown again. The actions, the main status and the fault label are written whether the
 * window is shown or not.
 */
#include "app/MainPresenter.h"

#include "alerts/ComNetMails.h"
#include "common/Clock.h"
#include "common/Version.h"
#include "recording/Multimedia.h"
#include "scheduling/Programmes.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace {
// Bytes in one of the "GO" shown on screen: 2 to the power 30, not one thousand million.
constexpr double kGiB = double(qint64(1) << 30);
const QString kNoTime = QStringLiteral("--:--:--");

// Uses the program's default locale for the decimal mark and leaves out the thousands separator:
// under a French locale 1234.56 reads "1234,6".
QString oneDecimal(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}

QString green(const QString &text) { return QStringLiteral("<FONT color=\"#00FF00\">%1</FONT>").arg(text); }
QString silver(const QString &text) { return QStringLiteral("<FONT color=\"#C0C0C0\">%1</FONT>").arg(text); }

// The figures of a measured drive, in the gauge's hint.
QString gaugeBody(const RecorderRun &k, int rate)
{
    // The caller works out the rate once and passes it in, so the colour of the free space changes
    // at the same 90 % as the bar. The low limit is divided by 1024 to be shown in GO: a stored
    // 2560 reads as 2.5. The text stops at the bare rate, and composeDiskGauge adds the percent
    // sign.
    const DiskMeasure &d = k.Disk;
    const QString c = rate < 90 ? QStringLiteral("<FONT color=\"#00FF00\">") : QStringLiteral("<FONT color=\"#FF0000\">");
    return silver(QStringLiteral("Total = ")) + green(oneDecimal(d.Total / kGiB) + QStringLiteral(" GO")) + QStringLiteral("<br>")
           + silver(QStringLiteral("Occupé = ")) + green(oneDecimal((d.Total - d.Free) / kGiB) + QStringLiteral(" GO"))
           + QStringLiteral("<br>") + silver(QStringLiteral("Libre = ")) + c
           + QStringLiteral("%1 GO</FONT><br>").arg(oneDecimal(d.Free / kGiB))
           + silver(QStringLiteral("Limite basse - Statut = "))
           + green(k.FreeDiskSpaceLowLimit ? QStringLiteral("activée") : QStringLiteral("désactivée")) + QStringLiteral("<br>")
           + silver(QStringLiteral("Limite basse - Valeur = "))
           + green(oneDecimal(k.FreeDiskSpaceLowLimitValue / 1024.0) + QStringLiteral(" GO")) + QStringLiteral("<br>")
           + silver(QStringLiteral("Taux occupation = ")) + c + QString::number(rate);
}
}

// A stopped recorder keeps the waiting text and differs from a waiting one only by its colours.
// The last value is true only while recording. There is no default branch, so a compiler can warn
// when a new status is left out; Inactive and a value outside the enumeration get the final
// return.
StatusLook MainPresenter::statusLook(RecordingStatus status)
{
    const QString waiting = QStringLiteral("Enregistrement en attente");
    switch (status) {
    case RecordingStatus::Waiting: return {waiting, Colors::Silver, Colors::Black, false};
    // White, not black: black text on maroon cannot be read on a real screen.
    case RecordingStatus::Stopped: return {waiting, Colors::Maroon, Colors::White, false};
    case RecordingStatus::Recording: return {QStringLiteral("Enregistrement en cours"), Colors::Red, Colors::Yellow, true};
    case RecordingStatus::Inactive: break;
    }
    return {QStringLiteral("Enregistreur désactivé"), Colors::Navy, Colors::Silver, false};
}

QString MainPresenter::elapsedText(const RecorderData &rec) const
{
    if (!rec.run.recording())
        return kNoTime;
    // The floor at zero covers a clock set back after the start, which would otherwise give a
    // negative time. 3725 seconds read "01:02:05". The two digits are a minimum width, so 360000
    // seconds read "100:00:00" and do not wrap after a day.
    const qint64 secs = qMax<qint64>(0, toQDateTime(rec.run.DTStart).secsTo(m_clock.now()));
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

// The programme type picks the text, and only type 2 needs the programmes. Without them its title
// stands alone; an unknown type gives an empty text.
QString MainPresenter::progHtml(const RecorderData &rec) const
{
    switch (rec.settings.ProgType) {
    case 0:
        return QStringLiteral("<FONT color=\"#000000\">Prog. journalière</FONT><br>"
                              "<FONT color=\"#804040\">Mêmes heures tous les jours</FONT>");
    case 1:
        return QStringLiteral("<FONT color=\"#000000\">Prog. hebdo.</FONT><br>"
                              "<FONT color=\"#804040\">Heures selon jour de la semaine</FONT>");
    case 2:
        return QStringLiteral("<FONT color=\"#000000\">Prog. avancée :</FONT><br>")
               + (m_programmes ? m_programmes->datedSlotsText(rec) : QString());
    default:
        return QString();
    }
}

void MainPresenter::composeInputs(const RecorderData &rec, RecorderPanelView &r) const
{
    const AudioChoice &a = rec.run.Audio;
    r.devices = a.Devices;
    r.deviceIndex = a.DeviceIndex;
    r.lines = a.Lines;
    r.lineIndex = a.LineIndex;
    r.lineLevel = a.LineLevel;
    // value() returns an empty text for an index outside the list, such as -1 when nothing is
    // chosen, and the hint then names no line.
    const QString line = a.Lines.value(a.LineIndex);
    r.lineLevelHint = line.isEmpty() ? QStringLiteral("Niveau d'entrée") : QStringLiteral("Niveau d'entrée pour \"%1\"").arg(line);
    r.formatIndex = a.FormatIndex;
    r.params = a.Params;
    r.paramsIndex = a.ParamsIndex;
    r.paramsHint = QStringLiteral("Paramètres pour format de sortie ") + Multimedia::formatNames().value(a.FormatIndex);
    const FolderCheck &dir = rec.run.OutputDirCheck;
    r.outputDir = rec.settings.OutputDir;
    // Before the folder has been checked no hint shows. Once it has, a missing folder or a CD or
    // DVD drive brings it up; the missing folder comes first when both hold. For a good folder the
    // text is still filled in but stays hidden by this flag.
    r.outputDirHintVisible = dir.Checked && (!dir.Exists || dir.CdRom);
    if (dir.Checked)
        r.outputDirHint = !dir.Exists
                              ? QStringLiteral("Répertoire inexistant, appuyez sur la touche ENTREE pour le créer maintenant")
                              : QStringLiteral("Répertoire non autorisé : lecteur \"%1\" = lecteur CD ou DVD").arg(dir.Drive);
    // The folder's own check decides once it was made; before it, a usable input does.
    r.powerEnabled = dir.Checked ? dir.Exists && !dir.CdRom : !a.Devices.isEmpty();
}

void MainPresenter::composeDiskGauge(const RecorderData &rec, RecorderPanelView &r) const
{
    const DiskMeasure &d = rec.run.Disk;
    const QString header = QStringLiteral("<b><FONT color=\"#FFFF00\">Espace disque lecteur %1</FONT></b><br>").arg(d.Drive);
    // Each state changes only part of the gauge. Without a measure the panel is left untouched; an
    // unusable drive gives a full grey bar with an explanation; a failed measure removes the hint,
    // because its figures may no longer hold, and leaves the bar as it was.
    switch (d.State) {
    case DiskMeasure::NotMeasured:
        return;
    case DiskMeasure::Unusable:
        r.diskPosition = 100;
        r.diskBar = GaugeGrey;
        r.diskHint = header + QStringLiteral("<FONT color=\"#FF0000\">Type de lecteur non supporté\r"
                                             "ou répertoire spécifié inexistant</FONT>");
        return;
    case DiskMeasure::Failed:
        r.diskHint.clear();   // the gauge keeps its last position
        return;
    case DiskMeasure::Measured:
        break;
    }
    // Needs a Total above zero, which the Measured state has to guarantee. The result is cut, not
    // rounded: with 500 in total and 120 free it is 76 and the bar is green, and a drive filled to
    // 89.9 % counts as 89 and stays green. Red begins at 90.
    const int rate = int((d.Total - d.Free) * 100 / d.Total);
    r.diskPosition = rate;
    r.diskBar = rate < 90 ? Colors::Lime : Colors::Red;
    r.diskHint =
        header + QStringLiteral("<FONT color=\"#C0C0C0\">") + gaugeBody(rec.run, rate) + QStringLiteral("%</FONT>");
}

// The history chart: the left channel in the lower half, the right one in the upper half.
void MainPresenter::composeLevels(const RecorderData &rec, RecorderPanelView &r) const
{
    // The levels are kept beside the view's panels, by recorder number, and are copied into the
    // panel here.
    const RecorderLevels &levels = m_view.levels(rec.number);
    r.meterLeft = levels.meterLeft;
    r.meterRight = levels.meterRight;
    // INT_MIN marks that there is no loudness to show. Other values are tenths: -235 reads "CT
    // -23,5 LUFS". The French decimal comma is fixed here, whereas the disk figures follow the
    // default locale.
    r.loudness = levels.shortTermTenths == INT_MIN
                     ? QString()
                     : QStringLiteral("CT %1 LUFS").arg(QLocale(QLocale::French).toString(levels.shortTermTenths / 10.0, 'f', 1));
    // Both series are emptied before the test, so a chart that is switched off loses its old curve
    // instead of keeping it.
    r.seriesLeft.clear();
    r.seriesRight.clear();
    if (!levels.chartShown)
        return;
    r.seriesLeft.reserve(VuHistoryLength);
    r.seriesRight.reserve(VuHistoryLength);
    for (int i = 0; i < VuHistoryLength; ++i) {
        // Each channel is halved to fit its half of the chart, and the right one is raised by 50:
        // a level of 80 is drawn at 40 for the left channel and at 90 for the right.
        r.seriesLeft << levels.historyLeft[i] / 2.0;
        r.seriesRight << levels.historyRight[i] / 2.0 + 50.0;
    }
}

void MainPresenter::setDisplayed(bool displayed)
{
    // Stored before the catch-up below, since the refresh methods turn back while this is false.
    m_displayed = displayed;
    if (!displayed)
        return;
    // The flag is read and lowered in one step. If nothing was refreshed while the window was
    // hidden, showing it recomputes nothing.
    if (std::exchange(m_panelStale, false))
        for (const Recorder &rec : m_recorders)
            refreshRecorder(rec);
    if (std::exchange(m_stripStale, false))
        refreshStatusStrip();
}

// Hidden, only a change of the recorder's state is taken at once (the monitoring server shows it).
void MainPresenter::refreshRecorder(const RecorderData &rec)
{
    if (!m_displayed) {
        m_panelStale = true;
        const StatusLook look = statusLook(rec.run.Status);
        // The view is updated only when the look differs, so repeated refreshes of a hidden window
        // with an unchanged status cause no update. The rest of the panel waits for setDisplayed.
        if (m_view.get().recorders.at(size_t(rec.number - 1)).status != look)
            m_view.update([&](MainView &v) { v.recorders.at(size_t(rec.number - 1)).status = look; });
        return;
    }
    const RecorderSettings &k = rec.settings;
    const bool active = rec.run.active();
    const QString html = progHtml(rec);
    const QString elapsed = elapsedText(rec);
    m_view.update([&](MainView &v) {
        RecorderPanelView &r = v.recorders.at(size_t(rec.number - 1));
        r.caption = k.Name;
        r.startCaption = QStringLiteral("Démarrer ") + k.Name;
        r.stopCaption = QStringLiteral("Arrêter ") + k.Name;
        r.status = statusLook(rec.run.Status);
        r.elapsed = elapsed;
        r.progHtml = html;
        // Inputs are locked as soon as the recorder is active, thus also while it only waits for
        // its time. The red and yellow gradient asks for more: a recording in progress and the
        // setting that allows the colour.
        r.inputsEnabled = !active;
        r.inputsBackground = active ? Colors::Silver : Colors::LightBlue;
        const bool recLook = m_prefs.KorvanelPanelColorRec && rec.run.recording();
        r.gradientFrom = recLook ? Colors::Red : Colors::LightBlue;
        r.gradientTo = recLook ? Colors::Yellow : Colors::MediumBlue;
        r.activeButtonOn = active;
        composeInputs(rec, r);
        composeDiskGauge(rec, r);
        composeLevels(rec, r);
    });
}

// The light version of refreshRecorder: it rewrites the meters, the loudness and the chart, and
// leaves the rest of the panel alone.
void MainPresenter::refreshLevels(const RecorderData &rec)
{
    if (!m_displayed) {
        m_panelStale = true;   // the panels' refresh recomputes the levels too
        return;
    }
    m_view.update([&](MainView &v) { composeLevels(rec, v.recorders.at(size_t(rec.number - 1))); });
}

// The panel shows it at its next refresh, which follows the deactivation.
void MainPresenter::clearLevelHistory(const RecorderData &rec)
{
    // Only the flag is lowered; the stored history values stay. composeLevels then returns empty
    // series.
    m_view.levels(rec.number).chartShown = false;
}

// The mail reset acts on every recorder's counter.
bool MainPresenter::anyMailCounted() const
{
    // Stops at the first recorder whose mail counter can be reset, as one is enough to enable the
    // shared action.
    for (const Recorder &rec : m_recorders)
        if (ComNetMails::resetActionEnabled(rec.settings.ComNet.Mails))
            return true;
    return false;
}

// The title tells whether any recorder is active; each panel's start and stop actions act on its
// recorder. The mail reset follows its counter here too: the hour change of the tick resets the
// counter and refreshes the actions.
void MainPresenter::refreshActions()
{
    // The window's display state is not tested here, so the title and the start and stop actions
    // stay current while it is hidden.
    const bool anyActive = m_recorders.anyActive();
    const bool mails = anyMailCounted();
    const QString title = anyActive ? QStringLiteral("Korvanel (Activé)") : QStringLiteral("Korvanel");
    m_view.update([&](MainView &v) {
        v.appTitle = title;
        v.caption = title + QStringLiteral(" - ") + mainVersion();
        for (const Recorder &rec : m_recorders) {
            RecorderPanelView &r = v.recorders.at(size_t(rec.number - 1));
            r.startEnabled = !rec.run.active();
            r.stopEnabled = rec.run.active();
        }
        v.actionEnabled[QStringLiteral("ActComNetMailsCounterReset")] = mails;
    });
}


// An empty text is ignored, so the last message stays on screen.
void MainPresenter::setMainStatus(const QString &s)
{
    if (!s.isEmpty())
        m_view.update([&](MainView &v) { v.mainStatus = s; });
}

void MainPresenter::refreshMainStatus()
{
    // The order of the tests matters: with one recorder recording and another waiting, the
    // recording text wins. The waiting text is left for the case where some are active and none
    // records.
    if (!m_recorders.anyActive())
        setMainStatus(QStringLiteral("Système prêt"));
    else if (m_recorders.anyRecording())
        setMainStatus(QStringLiteral("Enregistreur activé, enregistrement en cours"));
    else
        setMainStatus(QStringLiteral("Enregistreur activé, enregistrement en attente"));
}

// An unchecked CPU gauge reads 0 and is all grey, so that it does not pass for an idle processor.
// The rewiring's hourglass is the whole program's cursor: it follows at once, shown or not.
void MainPresenter::refreshStatusStrip()
{
    // Hidden, the strip is put off only while the routing flag matches the view. When it differs,
    // the whole strip is written at once; a stale flag raised earlier stays up and brings one more
    // refresh when the window is shown.
    if (!m_displayed && m_listening.MonitorRouting == m_view.get().routingBusy) {
        m_stripStale = true;
        return;
    }
    const QString monitor = m_listening.On ? QStringLiteral("Ecoute : Activée (%1)").arg(m_listening.Name)
                                           : QStringLiteral("Ecoute : Désactivée");
    const CpuLoadWatch &cpu = m_faults.CpuUsage;
    m_view.update([&](MainView &v) {
        v.monitorText = monitor;
        v.monitorOn = m_listening.On;
        v.chosenRecorder = m_listening.Chosen;
        v.routingBusy = m_listening.MonitorRouting;
        v.cpuUsageChecked = cpu.Active;
        // The load is held between 0 and 100 for the gauge: a reading of 130 shows as 100 and a
        // negative one as 0.
        v.cpuLoad = cpu.Active ? std::clamp(cpu.CPULoad, 0, 100) : 0;
        v.cpuLit = cpu.Active ? Colors::Lime : Colors::Gray;
        v.cpuUnlit = cpu.Active ? Colors::Green : Colors::Gray;
    });
}

// Builds the hint as one line per counter: first each recorder's left and right silence faults, in
// the recorders' order, then the processor's warnings under the name "Système".
QString MainPresenter::faultsHint() const
{
    QString hint = QStringLiteral("<b><FONT color=\"#FFFF00\">Défauts / Avertissements constatés :</FONT></b><FONT color=\"#C0C0C0\">");
    // One line per counter above zero; the name and the count go into one arg().
    const auto line = [&hint](int count, const QString &one, const QString &many, const QString &name) {
        // A count of zero adds nothing. Passing the name and the count to the same arg() replaces
        // both marks in one pass: with two chained calls, a recorder named "Studio %2" would have
        // the count written into its name.
        if (count == 1)
            hint += QStringLiteral("<br>") + one.arg(name);
        else if (count > 1)
            hint += QStringLiteral("<br>") + many.arg(name, QString::number(count));
    };
    for (const Recorder &rec : m_recorders) {
        const SilenceWatch &s = rec.run.Faults.DetectSilence;
        line(s.FaultCountLeft, QStringLiteral(" - [%1] : 1 défaut Détection silence voie Gauche"),
             QStringLiteral(" - [%1] : %2 défauts Détection silence voie Gauche"), rec.settings.Name);
        line(s.FaultCountRight, QStringLiteral(" - [%1] : 1 défaut Détection silence voie Droite"),
             QStringLiteral(" - [%1] : %2 défauts Détection silence voie Droite"), rec.settings.Name);
    }
    line(m_faults.CpuUsage.FaultCount, QStringLiteral(" - [%1] : 1 avertissement Charge CPU élevée"),
         QStringLiteral(" - [%1] : %2 avertissements Charge CPU élevée"), QStringLiteral("Système"));
    // The "none" line depends on the overall total, not on whether a line was added above, so the
    // total and the single counters have to be reset together.
    if (m_faults.TotalFaultCount == 0)
        hint += QStringLiteral("<br> - <aucun>");
    return hint + QStringLiteral("</FONT>");
}

void MainPresenter::refreshFaultLabel()
{
    const int total = m_faults.TotalFaultCount;
    // Three wordings, for none, one and several. The text for none is written too, although the
    // label is hidden at zero.
    const QString text = total == 0 ? QStringLiteral("Aucun défaut / avertissement constaté depuis le dernier reset")
                         : total == 1
                             ? QStringLiteral("1 défaut / avertissement constaté depuis le dernier reset")
                             : QString::number(total) + QStringLiteral(" défauts / avertissements constatés depuis le dernier reset");
    const QString hint = faultsHint();
    const bool mails = anyMailCounted();
    m_view.update([&](MainView &v) {
        v.faultsVisible = total > 0;
        v.faultsText = text;
        v.faultsHint = hint;
        v.actionEnabled[QStringLiteral("ActFaultsReset")] = total > 0;
        // Set here as well as in refreshActions, from the same test, so either refresh leaves this
        // action in the right state.
        v.actionEnabled[QStringLiteral("ActComNetMailsCounterReset")] = mails;
        // These five actions are enabled at each refresh whatever the counts; only the general
        // reset depends on the total.
        for (const char *name : {"ActFaultDetectSilenceReset", "ActFaultDetectSilenceLeftReset",
                                 "ActFaultDetectSilenceRightReset", "ActFaultCpuUsageReset", "ActAppShowCpuUsage"})
            v.actionEnabled[QString::fromLatin1(name)] = true;
    });
}
