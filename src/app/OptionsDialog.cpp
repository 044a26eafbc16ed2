/*
 * Edits the settings as a draft and puts them into force on OK. Values that belong to one recorder
 * (name, silence, mails) sit in m_work and reach the view through the refresh functions, while the
 * global preferences are held in m_view itself until applyPrefs copies them out. loadView fills
 * both stores, so it has to run before any setter; applyView may follow, and afterClose ends the
 * sequence. A setter stores its value, limited where a range exists, then recomputes whatever in
 * the view depends on it.
 */
#include "app/OptionsDialog.h"

#include "alerts/ComNetMails.h"
#include "common/AppPaths.h"
#include "common/ViewRefresh.h"
#include "journal/FaultTable.h"
#include "prefs/UserPrefsStore.h"
#include "recording/RecorderControl.h"
#include "recording/Recorders.h"
#include "supervision/SilenceDetection.h"

#include <QHostAddress>

#include <algorithm>

namespace {
// Loading and editing share the spin box's own bounds: a backup duration of 0 becomes 1, and 400
// becomes 365. std::clamp requires min not to exceed max, so each PrefSpin must keep that order.
int inRange(int value, const OptionsTexts::PrefSpin &spin)
{
    return std::clamp(value, spin.min, spin.max);
}

// Makes one entry per recorder, in the same order, so a tab number indexes both. Settings and
// silence stay at their defaults until loadView. Each entry refers to the real recorder, which
// must outlive the dialog.
OptRecorders workingCopies(Recorders &recorders)
{
    OptRecorders work;
    for (Recorder &rec : recorders)
        work.push_back(OptRecorder{rec, {}, {}});
    return work;
}
}

// Members are built in declaration order, and the programme page must come last: it keeps
// references to m_work and m_view.programme and takes the address of the first working copy.
// Adding or removing entries in m_work later could leave that pointer dangling.
OptionsDialog::OptionsDialog(const Parts &parts)
    : m(parts), m_work(workingCopies(parts.recorders)),
      m_programme(parts.programmes, parts.clock, m_work, m_view.programme)
{
}

void OptionsDialog::loadView()
{
    // Assigning over the view drops the edits of an earlier opening but keeps the object in place,
    // so the programme page's reference to its part stays valid.
    m_view = OptionsView{};
    m_programme.getParams();
    // The same member pointer selects the Boolean in the preferences and in the view, so a new row
    // in prefChecks() is loaded here and saved by applyPrefs without further code.
    for (const OptionsTexts::PrefCheck &check : OptionsTexts::prefChecks())
        m_view.checks.*check.field = m.prefs.*check.field;
    // An out-of-range preference is corrected in the view only; the preference itself changes on
    // OK.
    m_view.backupDurationInDays = inRange(m.prefs.BackupDurationInDays, OptionsTexts::backupDuration());
    m_view.offsetHourChangeDetect = inRange(m.prefs.OffsetHourChangeDetect, OptionsTexts::offsetHourChangeDetect());
    m_view.audioFileOverlapSeconds = inRange(m.prefs.AudioFileOverlapSeconds, OptionsTexts::audioFileOverlap());
    m_view.recorderCount = inRange(m.prefs.RecorderCount, OptionsTexts::recorderCount());
    m_view.loudnessTarget = inRange(m.prefs.LoudnessTarget, OptionsTexts::loudnessTarget());
    m_view.loudnessTolerance = inRange(m.prefs.LoudnessTolerance, OptionsTexts::loudnessTolerance());
    m_view.logFaultsFontSize = inRange(m.prefs.LogFaultsFontSize, OptionsTexts::logFaultsFontSize());
    // Needs the backup duration set above, because both captions quote it.
    refreshPurgeCaptions();
    m_view.http.values = m.prefs.Http;
    refreshHttp();
    for (OptRecorder &work : m_work) {
        // The silence settings in force are kept with the recorder's running fault state, not in
        // its settings, hence the separate copy.
        SilenceDetection::copySettings(SilenceDetection::settingsOf(work.rec.run.Faults.DetectSilence), work.silence);
        work.settings.Name = work.rec.settings.Name;
        ComNetMails::copySettings(work.rec.settings.ComNet.Mails, work.settings.ComNet.Mails);
    }
    // The tab is set first because current() indexes m_work by it. at() throws when there is no
    // such entry, so at least one recorder is needed.
    m_view.recorderTab = 0;
    showRecorder(nullptr, current());
}

// With two recorders, tabs 0 and 1 are accepted, while -1 and 2 leave everything as it was.
void OptionsDialog::selectRecorderTab(int newTab)
{
    if (newTab < 0 || newTab >= recorderCount())
        return;
    // Taken before recorderTab changes, since current() would otherwise already give the new
    // recorder.
    OptRecorder &previous = current();
    m_view.recorderTab = newTab;
    showRecorder(&previous, current());
}

// The recorder's name, programme, silence and mail settings; no `previous` while the dialog opens.
void OptionsDialog::showRecorder(OptRecorder *previous, OptRecorder &shown)
{
    // The refreshes below read current(), not `shown`, so recorderTab must already point to the
    // recorder passed in.
    m_view.name = shown.settings.Name;
    m_programme.recorderChanged(previous, shown);
    refreshSilence();
    refreshMails();
    refreshPreview();
}

void OptionsDialog::setRecorderName(const QString &name)
{
    // Kept in the working copy so that the name survives a change of tab; the recorder itself is
    // renamed in applyView.
    current().settings.Name = name;
    m_view.name = name;
    refreshPreview();
}

void OptionsDialog::setCheck(bool AppSettings::*field, bool checked)
{
    // The preview depends on one of these boxes, and refreshing it for the others changes nothing.
    m_view.checks.*field = checked;
    refreshPreview();
}

void OptionsDialog::setBackupDurationInDays(int days)
{
    m_view.backupDurationInDays = inRange(days, OptionsTexts::backupDuration());
    refreshPurgeCaptions();
}

void OptionsDialog::setFaultTableFontSize(int points)
{
    m_view.logFaultsFontSize = inRange(points, OptionsTexts::logFaultsFontSize());
}

void OptionsDialog::setHourChangeOffset(int seconds)
{
    // The 0 to 59 range also lets applyPrefs narrow the value to quint8 without loss.
    m_view.offsetHourChangeDetect = inRange(seconds, OptionsTexts::offsetHourChangeDetect());
}

void OptionsDialog::setFileOverlapSeconds(int seconds)
{
    m_view.audioFileOverlapSeconds = inRange(seconds, OptionsTexts::audioFileOverlap());
}

// The recorders are made at start-up: the count applies at the next one.
void OptionsDialog::setNextRecorderCount(int count)
{
    m_view.recorderCount = inRange(count, OptionsTexts::recorderCount());
}

void OptionsDialog::setLoudnessTarget(int lufs)
{
    m_view.loudnessTarget = inRange(lufs, OptionsTexts::loudnessTarget());
}

void OptionsDialog::setLoudnessTolerance(int lu)
{
    m_view.loudnessTolerance = inRange(lu, OptionsTexts::loudnessTolerance());
}

void OptionsDialog::setSilenceDetection(bool active, bool linkLeftRight)
{
    current().silence.Active = active;
    current().silence.LinkLeftRight = linkLeftRight;
    refreshSilence();
}

// Limits the level to -96 to -1 dB: 0 becomes -1 and -120 becomes -96.
void OptionsDialog::setSilenceThreshold(bool right, double dB)
{
    (right ? current().silence.ThresRight : current().silence.ThresLeft)
        = std::clamp(dB, -96.0, -1.0);
    refreshSilence();
}

// Accepts 1 second to 36000 seconds, which is ten hours.
void OptionsDialog::setSilenceMaxDuration(bool right, int seconds)
{
    (right ? current().silence.MaxDurationRight : current().silence.MaxDurationLeft)
        = std::clamp(seconds, 1, 36000);
    refreshSilence();
}

// Linking the channels disables the right-hand fields but keeps their values, so they reappear
// when the link is removed. With detection off, the link box is disabled too.
void OptionsDialog::refreshSilence()
{
    OptionsSilenceView &v = m_view.silence;
    v.values = current().silence;
    const bool active = v.values.Active, linked = v.values.LinkLeftRight;
    v.linkEnabled = v.leftEnabled = active;
    v.rightEnabled = active && !linked;
    v.leftLabel = OptionsTexts::silenceLeftLabel(linked);
    v.rightLabel = OptionsTexts::silenceRightLabel(linked);
}

void OptionsDialog::setMailsActive(bool active)
{
    current().settings.ComNet.Mails.Active = active;
    refreshMails();
}

void OptionsDialog::setMailCountLimitOn(bool on)
{
    current().settings.ComNet.Mails.CountLimit = on;
    refreshMails();
}

void OptionsDialog::setMailCountLimit(int count)
{
    current().settings.ComNet.Mails.CountLimitValue = inRange(count, OptionsTexts::mailCountLimit());
    refreshMails();
}

void OptionsDialog::setMailText(OptionsTexts::MailText text, const QString &value)
{
    OptionsTexts::mailTextField(current().settings.ComNet.Mails, text) = value;
    refreshMails();
}

void OptionsDialog::setMailEncryption(int encryption)
{
    // The setting is an index into the item list. With three items, last is 2, so 5 becomes 2 and
    // -1 becomes 0.
    const int last = int(OptionsTexts::mailEncryptionItems().size()) - 1;
    current().settings.ComNet.Mails.SMTPEncryption = std::clamp(encryption, 0, last);
    refreshMails();
}

void OptionsDialog::setMailVerifyCertificate(bool verify)
{
    current().settings.ComNet.Mails.SMTPVerifyCertificate = verify;
    refreshMails();
}

void OptionsDialog::setMailAllowPlainLogin(bool allow)
{
    current().settings.ComNet.Mails.SMTPAllowPlainLogin = allow;
    refreshMails();
}

// The test mail goes with the page's values, which become the mails' settings at once.
void OptionsDialog::sendTestMail()
{
    m.mails.sendTestMail(current().rec, current().settings.ComNet.Mails);
}

void OptionsDialog::pageChanged()
{
    m.mails.clearTestMailLabel();
}

// The certificate check has a meaning only with TLS, so choosing no encryption disables its box
// while keeping its value.
void OptionsDialog::refreshMails()
{
    OptionsMailsView &v = m_view.mails;
    v.values = current().settings.ComNet.Mails;
    v.fieldsEnabled = v.values.Active;
    v.limitValueEnabled = v.values.Active && v.values.CountLimit;
    v.verifyCertificateEnabled = v.values.Active && v.values.SMTPEncryption != OptionsTexts::mailEncryptionNone();
}

void OptionsDialog::refreshPreview()
{
    m_view.namePreview = OptionsTexts::namePreview(current().settings.Name, m_view.checks.KorvanelNameShowName);
}

void OptionsDialog::refreshPurgeCaptions()
{
    m_view.purgeAudioCaption = OptionsTexts::purgeAudioCaption(m_view.backupDurationInDays);
    m_view.purgeLogCaption = OptionsTexts::purgeLogCaption(m_view.backupDurationInDays);
}

// Each step is finished for all recorders before the next one starts.
void OptionsDialog::applyView()
{
    m_programme.setParams();
    for (OptRecorder &work : m_work)
        m.silence.applySilenceDetection(work.rec, SilenceDetection::settingsOf(work.silence));
    for (OptRecorder &work : m_work)
        m.recorder.setName(work.rec, work.settings.Name);
    for (OptRecorder &work : m_work)
        ComNetMails::copySettings(work.settings.ComNet.Mails, work.rec.settings.ComNet.Mails);
    // Must precede the font size call, which reads the new value from m.prefs, and onApplied,
    // whose listener expects the settings in force.
    applyPrefs();
    m.faultTable.setFontSize(m.prefs.LogFaultsFontSize);
    // Calling an empty std::function throws, so a dialog without a listener skips it.
    if (onApplied)
        onApplied();
}

void OptionsDialog::applyPrefs()
{
    for (const OptionsTexts::PrefCheck &check : OptionsTexts::prefChecks())
        m.prefs.*check.field = m_view.checks.*check.field;
    m.prefs.BackupDurationInDays = m_view.backupDurationInDays;
    m.prefs.OffsetHourChangeDetect = quint8(m_view.offsetHourChangeDetect);
    m.prefs.AudioFileOverlapSeconds = m_view.audioFileOverlapSeconds;
    m.prefs.RecorderCount = m_view.recorderCount;
    m.prefs.LoudnessTarget = m_view.loudnessTarget;
    m.prefs.LoudnessTolerance = m_view.loudnessTolerance;
    m.prefs.LogFaultsFontSize = m_view.logFaultsFontSize;
    m.prefs.Http = m_view.http.values;
}

void OptionsDialog::setHttpActive(bool active)
{
    m_view.http.values.Active = active;
    refreshHttp();
}

void OptionsDialog::setHttpPort(int port)
{
    // Port 0 is excluded because a TCP listener takes it as a request for any free port.
    m_view.http.values.Port = std::clamp(port, 1, 65535);
}

// Surrounding spaces are removed from the address and file paths, but kept in the user name and
// password, where they may be intended.
void OptionsDialog::setHttpText(HttpText text, const QString &value)
{
    HttpSettings &h = m_view.http.values;
    switch (text) {
    case HttpText::Address: h.Address = value.trimmed(); break;
    case HttpText::User: h.User = value; break;
    case HttpText::Password: h.Password = value; break;
    case HttpText::CertificateFile: h.CertificateFile = value.trimmed(); break;
    case HttpText::KeyFile: h.KeyFile = value.trimmed(); break;
    }
    refreshHttp();
}

void OptionsDialog::refreshHttp()
{
    OptionsHttpView &v = m_view.http;
    v.fieldsEnabled = v.values.Active;
    const QString address = v.values.Address.trimmed();
    const bool loopback = address.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
                          || QHostAddress(address).isLoopback();
    if (!loopback && (v.values.User.isEmpty() || v.values.Password.isEmpty()))
        v.warning = QStringLiteral("Une adresse autre que la boucle locale exige un utilisateur et un mot de passe.");
    else if (v.values.CertificateFile.isEmpty() != v.values.KeyFile.isEmpty())
        v.warning = QStringLiteral("HTTPS demande le certificat et sa clé.");
    else
        v.warning.clear();
}

void OptionsDialog::afterClose()
{
    m.prefsStore.saveSettings(m.paths.IniFileName);
    for (const Recorder &rec : m.recorders)
        m.view.refreshRecorder(rec);
}
