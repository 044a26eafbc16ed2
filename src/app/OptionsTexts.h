#pragma once
// The options dialog's fixed texts and the settings its plain check boxes and spin boxes edit:
// pages, captions, advisory labels, ranges, and the texts built from the settings (purge captions,
// the journal line preview, the silence page's channel labels).

#include "common/Types.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class OptionsPage { Programme, Startup, Storage, Silence, Journal, System, Mails, Misc };

namespace OptionsTexts {

QString caption();                       // "Options / Préférences utilisateur"
QStringList pageNames();                 // in the order of the pages
QStringList recorderTabs();              // "Rec 1" ... "Rec 4"
QStringList progTypeItems();             // the three kinds of programme
QStringList dayTabs();                   // tags 0..8
QString slotCaption(int hour);           // "08h - 09h"

// "<B>" + title + "</B><br>" + explanation; the bold title alone when there is no explanation.
QString htmlCaption(const QString &title, const QString &explanation);

// A check box bound to a Boolean of the settings; the Boolean names the box.
struct PrefCheck {
    OptionsPage page;
    QString title;
    QString explanation;
    bool AppSettings::*field;
};
const QList<PrefCheck> &prefChecks();   // in the order they stand on their pages

// A spin box bound to a number of the settings, with its range.
struct PrefSpin {
    const char *control;
    OptionsPage page;
    QString label;
    int min;
    int max;
};
PrefSpin backupDuration();
PrefSpin logFaultsFontSize();
PrefSpin offsetHourChangeDetect();
PrefSpin audioFileOverlap();
PrefSpin recorderCount();
PrefSpin loudnessTarget();
PrefSpin loudnessTolerance();
PrefSpin mailCountLimit();

// The purge boxes' captions, which name the number of days kept.
QString purgeAudioCaption(int days);
QString purgeLogCaption(int days);
// A journal line as it will look: the name in front when names are shown.
QString namePreview(const QString &name, bool showName);
// The silence page's labels over the left and right settings.
QString silenceLeftLabel(bool linked);
QString silenceRightLabel(bool linked);

// Labels of the pages that stand on their own (not captions of a control).
QString programmePageLabel();
QString startupPageLabel();
QString storageAdvice();
QStringList silencePageLabels();         // threshold, then duration
QString journalGroup();
QString journalPageLabel();
QString logInsertEventsToLogText();      // the box that is always checked
QString systemRemark();
QString multiInstanceGroup();
QString multiInstanceLabel();
QString testMailButton();

// The recorder's own settings on the silence and mail pages.
QString silenceActiveTitle();
QString silenceLinkTitle();
QString silenceAlwaysAnalyseTitle();
QString thresholdLabel();
QString durationLabel();
QString mailsActiveCaption();
QString mailsCountLimitTitle();
enum class MailText { Host, Username, Password, FromAddress, ToAddresses, Subject };
QList<MailText> mailTexts();
QString mailTextLabel(MailText text);
// The connection's security on the mails page; the items are in the order of the stored value.
QString mailEncryptionLabel();
QStringList mailEncryptionItems();
int mailEncryptionNone();
QString mailVerifyCertificateCaption();
QString mailAllowPlainLoginCaption();

// The field of a mail record a text control edits.
template <typename Mails>
auto &mailTextField(Mails &mails, MailText text)
{
    switch (text) {
    case MailText::Host: return mails.SMTPHost;
    case MailText::Username: return mails.SMTPUsername;
    case MailText::Password: return mails.SMTPPassword;
    case MailText::FromAddress: return mails.MsgFromAddress;
    case MailText::ToAddresses: return mails.MsgToAddresses;
    case MailText::Subject: break;
    }
    return mails.MsgSubject;
}

}
