#include "app/OptionsDialog.h"

#include "alerts/ComNetMails.h"
#include "common/AppPaths.h"
#include "common/Recorders.h"
#include "common/ViewRefresh.h"
#include "journal/FaultTable.h"
#include "prefs/UserPrefsStore.h"
#include "recording/RecorderControl.h"
#include "supervision/SilenceDetection.h"

#include <algorithm>

namespace {
int inRange(int value, const OptionsTexts::PrefSpin &spin)
{
    return std::clamp(value, spin.min, spin.max);
}
}

OptionsDialog::OptionsDialog(const Parts &parts)
    : m(parts), m_programme(parts.programmes, parts.clock, m_work, m_view.programme)
{
}

void OptionsDialog::loadView()
{
    m_view = OptionsView{};
    m_programme.getParams(m.recorders);
    for (const OptionsTexts::PrefCheck &check : OptionsTexts::prefChecks())
        m_view.checks.*check.field = m.prefs.*check.field;
    m_view.backupDurationInDays = inRange(m.prefs.BackupDurationInDays, OptionsTexts::backupDuration());
    m_view.offsetHourChangeDetect = inRange(m.prefs.OffsetHourChangeDetect, OptionsTexts::offsetHourChangeDetect());
    m_view.audioFileOverlapSeconds = inRange(m.prefs.AudioFileOverlapSeconds, OptionsTexts::audioFileOverlap());
    m_view.logFaultsFontSize = inRange(m.prefs.LogFaultsFontSize, OptionsTexts::logFaultsFontSize());
    refreshPurgeCaptions();
    for (int idx = 1; idx <= KorvanelCount; ++idx) {
        SilenceDetection::copySettings(SilenceDetection::settingsOf(m.recorders[idx].Faults.DetectSilence),
                                       m_work[idx].Faults.DetectSilence);
        m_work[idx].Name = m.recorders[idx].Name;
        ComNetMails::copySettings(m.recorders[idx].ComNet.Mails, m_work[idx].ComNet.Mails);
    }
    m_view.recorderTab = 0;
    showRecorder(0, 1);
}

void OptionsDialog::selectRecorderTab(int newTab)
{
    if (newTab < 0 || newTab >= KorvanelCount)
        return;
    const int oldIdx = recorderIndex();
    m_view.recorderTab = newTab;
    showRecorder(oldIdx, newTab + 1);
}

// The recorder's name, programme, silence and mail settings; `oldIdx` 0 while the dialog opens.
void OptionsDialog::showRecorder(int oldIdx, int newIdx)
{
    m_view.name = m_work[newIdx].Name;
    m_programme.recorderChanged(oldIdx, newIdx);
    refreshSilence();
    refreshMails();
    refreshPreview();
}

void OptionsDialog::setRecorderName(const QString &name)
{
    current().Name = name;
    m_view.name = name;
    refreshPreview();
}

void OptionsDialog::setCheck(bool AppSettings::*field, bool checked)
{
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
    m_view.offsetHourChangeDetect = inRange(seconds, OptionsTexts::offsetHourChangeDetect());
}

void OptionsDialog::setFileOverlapSeconds(int seconds)
{
    m_view.audioFileOverlapSeconds = inRange(seconds, OptionsTexts::audioFileOverlap());
}

void OptionsDialog::setSilenceDetection(bool active, bool linkLeftRight)
{
    current().Faults.DetectSilence.Active = active;
    current().Faults.DetectSilence.LinkLeftRight = linkLeftRight;
    refreshSilence();
}

void OptionsDialog::setSilenceThreshold(bool right, double dB)
{
    (right ? current().Faults.DetectSilence.ThresRight : current().Faults.DetectSilence.ThresLeft)
        = std::clamp(dB, -96.0, -1.0);
    refreshSilence();
}

void OptionsDialog::setSilenceMaxDuration(bool right, int seconds)
{
    (right ? current().Faults.DetectSilence.MaxDurationRight : current().Faults.DetectSilence.MaxDurationLeft)
        = std::clamp(seconds, 1, 36000);
    refreshSilence();
}

void OptionsDialog::refreshSilence()
{
    OptionsSilenceView &v = m_view.silence;
    v.values = current().Faults.DetectSilence;
    const bool active = v.values.Active, linked = v.values.LinkLeftRight;
    v.linkEnabled = v.leftEnabled = active;
    v.rightEnabled = active && !linked;
    v.leftLabel = OptionsTexts::silenceLeftLabel(linked);
    v.rightLabel = OptionsTexts::silenceRightLabel(linked);
}

void OptionsDialog::setMailsActive(bool active)
{
    current().ComNet.Mails.Active = active;
    refreshMails();
}

void OptionsDialog::setMailCountLimitOn(bool on)
{
    current().ComNet.Mails.CountLimit = on;
    refreshMails();
}

void OptionsDialog::setMailCountLimit(int count)
{
    current().ComNet.Mails.CountLimitValue = inRange(count, OptionsTexts::mailCountLimit());
    refreshMails();
}

void OptionsDialog::setMailText(OptionsTexts::MailText text, const QString &value)
{
    OptionsTexts::mailTextField(current().ComNet.Mails, text) = value;
    refreshMails();
}

void OptionsDialog::setMailEncryption(int encryption)
{
    current().ComNet.Mails.SMTPEncryption = std::clamp(encryption, 0, int(OptionsTexts::mailEncryptionItems().size()) - 1);
    refreshMails();
}

void OptionsDialog::setMailVerifyCertificate(bool verify)
{
    current().ComNet.Mails.SMTPVerifyCertificate = verify;
    refreshMails();
}

void OptionsDialog::setMailAllowPlainLogin(bool allow)
{
    current().ComNet.Mails.SMTPAllowPlainLogin = allow;
    refreshMails();
}

// The test mail goes with the page's values, which become recorder 1's at once.
void OptionsDialog::sendTestMail()
{
    m.mails.sendTestMail(current().ComNet.Mails);
}

void OptionsDialog::refreshMails()
{
    OptionsMailsView &v = m_view.mails;
    v.values = current().ComNet.Mails;
    v.fieldsEnabled = v.values.Active;
    v.limitValueEnabled = v.values.Active && v.values.CountLimit;
    v.verifyCertificateEnabled = v.values.Active && v.values.SMTPEncryption != OptionsTexts::mailEncryptionNone();
}

void OptionsDialog::refreshPreview()
{
    m_view.namePreview = OptionsTexts::namePreview(m_work[1].Name, m_view.checks.KorvanelNameShowName);
}

void OptionsDialog::refreshPurgeCaptions()
{
    m_view.purgeAudioCaption = OptionsTexts::purgeAudioCaption(m_view.backupDurationInDays);
    m_view.purgeLogCaption = OptionsTexts::purgeLogCaption(m_view.backupDurationInDays);
}

void OptionsDialog::applyView()
{
    m_programme.setParams(m.recorders);
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m.silence.applySilenceDetection(idx, SilenceDetection::settingsOf(m_work[idx].Faults.DetectSilence));
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m.recorder.setName(idx, m_work[idx].Name);
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        ComNetMails::copySettings(m_work[idx].ComNet.Mails, m.recorders[idx].ComNet.Mails);
    applyPrefs();
    m.faultTable.setFontSize(m.prefs.LogFaultsFontSize);
}

void OptionsDialog::applyPrefs()
{
    for (const OptionsTexts::PrefCheck &check : OptionsTexts::prefChecks())
        m.prefs.*check.field = m_view.checks.*check.field;
    m.prefs.BackupDurationInDays = m_view.backupDurationInDays;
    m.prefs.OffsetHourChangeDetect = quint8(m_view.offsetHourChangeDetect);
    m.prefs.AudioFileOverlapSeconds = m_view.audioFileOverlapSeconds;
    m.prefs.LogFaultsFontSize = m_view.logFaultsFontSize;
}

void OptionsDialog::afterClose()
{
    m.prefsStore.saveSettings(m.paths.IniFileName);
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        m.view.refreshRecorder(idx);
}
