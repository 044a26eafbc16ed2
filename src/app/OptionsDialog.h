#pragma once
// The logic of the options dialog: a working copy of the recorders' settings edited page by page,
// the global settings held by the controls, the enabled states and captions that follow from them,
// and OK, which puts everything into force in a fixed order. Whatever the answer, closing saves
// the settings file and refreshes the recorder panel. The window renders `view()` and calls these
// operations for the operator's changes. UI thread.

#include "app/OptionsProgrammePage.h"
#include "app/OptionsTexts.h"
#include "app/OptionsView.h"

#include <functional>

class ComNetMails;
class FaultTable;
class RecorderControl;
class Recorders;
class SilenceDetection;
class UserPrefsStore;
class ViewRefresh;
struct AppPaths;

class OptionsDialog {
public:
    struct Parts {
        Recorders &recorders;
        AppSettings &prefs;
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
    // The recorder tabs: one per recorder, in their order.
    int recorderCount() const { return int(m_work.size()); }
    OptionsProgrammePage &programme() { return m_programme; }

    void loadView();
    // OK.
    void applyView();
    // After OK or Cancel: the settings file receives the values in force and the panel shows them.
    void afterClose();

    void selectRecorderTab(int newTab);
    void setRecorderName(const QString &name);

    // The settings' check boxes, each by the Boolean it edits, and their spin boxes.
    void setCheck(bool AppSettings::*field, bool checked);
    void setBackupDurationInDays(int days);
    void setFaultTableFontSize(int points);
    void setHourChangeOffset(int seconds);
    void setFileOverlapSeconds(int seconds);
    void setNextRecorderCount(int count);
    void setLoudnessTarget(int lufs);
    void setLoudnessTolerance(int lu);

    // Silence page: the two boxes together, then one threshold or duration of a channel.
    void setSilenceDetection(bool active, bool linkLeftRight);
    void setSilenceThreshold(bool right, double dB);
    void setSilenceMaxDuration(bool right, int seconds);

    // Mails page.
    void setMailsActive(bool active);
    void setMailCountLimitOn(bool on);
    void setMailCountLimit(int count);
    void setMailText(OptionsTexts::MailText text, const QString &value);
    // The connection's security: the encryption (an index of OptionsTexts::mailEncryptionItems()),
    // the server's certificate check, the password over a connection without encryption.
    void setMailEncryption(int encryption);
    void setMailVerifyCertificate(bool verify);
    void setMailAllowPlainLogin(bool allow);
    void sendTestMail();

    // Monitoring server group: each [Http] setting.
    enum class HttpText { Address, User, Password, CertificateFile, KeyFile };
    void setHttpActive(bool active);
    void setHttpPort(int port);
    void setHttpText(HttpText text, const QString &value);
    // Called after OK has put the settings in force (the monitoring server follows them).
    std::function<void()> onApplied;
    // Another page is shown: a test mail's result, kept there to be read, is put away.
    void pageChanged();

private:
    OptRecorder &current() { return m_work.at(size_t(m_view.recorderTab)); }
    void showRecorder(OptRecorder *previous, OptRecorder &shown);
    void refreshSilence();
    void refreshMails();
    void refreshHttp();
    void refreshPreview();
    void refreshPurgeCaptions();
    void applyPrefs();

    Parts m;
    OptRecorders m_work;   // one per recorder, in the recorders' order
    OptionsView m_view;
    OptionsProgrammePage m_programme;
};
