#pragma once
// The logic of the options dialog: a working copy of the recorders' settings edited page by page,
// the global settings held by the controls, the enabled states and captions that follow from them,
// and OK, which puts everything into force in a fixed order. Whatever the answer, closing saves
// the settings file and refreshes the recorder panel. The window renders `view()` and calls these
// operations for the operator's changes. UI thread.

#include "app/OptionsProgrammePage.h"
#include "app/OptionsTexts.h"
#include "app/OptionsView.h"

class ComNetMails;
class FaultTable;
class RecorderControl;
class SilenceDetection;
class UserPrefsStore;
class ViewRefresh;
struct AppPaths;

class OptionsDialog {
public:
    struct Parts {
        Recorders &recorders;
        TUserPrefs &prefs;
        const Clock &clock;
        Programmes &programmes;
        SilenceDetection &silence;
        RecorderControl &recorder;
        ComNetMails &mails;
        FaultTable &faultTable;
        UserPrefsStore &prefsStore;
        const AppPaths &paths;
        ViewRefresh &view;
    };

    explicit OptionsDialog(const Parts &parts);

    const OptionsView &view() const { return m_view; }
    int recorderIndex() const { return m_view.recorderTab + 1; }
    OptionsProgrammePage &programme() { return m_programme; }

    void Options_GetParams();
    // OK.
    void Options_SetParams();
    // After OK or Cancel: the settings file receives the values in force and the panel shows them.
    void Options_Closed();

    void tsKorvanelIdxChange(int newTab);
    void edKorvanelNameChange(const QString &name);

    // The settings' check boxes, by control name, and their spin boxes.
    void setCheck(const QString &control, bool checked);
    void seBackupDurationInDaysChange(int days);
    void edLogFaultsFontSizeChange(int points);
    void seOffsetHourChangeDetectChange(int seconds);
    void seAudioFileOverlapSecondsChange(int seconds);

    // Silence page: the two boxes together, then one threshold or duration of a channel.
    void cbFaultDetectSilenceActiveClick(bool active, bool linkLeftRight);
    void edFaultDetectSilenceThresChange(bool right, double dB);
    void edFaultDetectSilenceMaxDurationChange(bool right, int seconds);

    // Mails page.
    void cbComNetMailsActiveClick(bool active);
    void cbComNetMailsCountLimitClick(bool limit);
    void seComNetMailsCountLimitValueChange(int count);
    void edComNetMailsTextChange(OptionsTexts::MailText text, const QString &value);
    // The connection's security: the encryption (an index of OptionsTexts::mailEncryptionItems()),
    // the server's certificate check, the password over a connection without encryption.
    void mailEncryptionChange(int encryption);
    void mailVerifyCertificateClick(bool verify);
    void mailAllowPlainLoginClick(bool allow);
    void btnComNetMailsSendClick();

private:
    TKorvanel &current() { return m_work[recorderIndex()]; }
    void showRecorder(int oldIdx, int newIdx);
    void refreshSilence();
    void refreshMails();
    void refreshPreview();
    void refreshPurgeCaptions();
    void applyPrefs();

    Parts m;
    OptRecorders m_work{};
    OptionsView m_view;
    OptionsProgrammePage m_programme;
};
