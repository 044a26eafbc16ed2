#pragma once
// What the options dialog shows: the values of its controls for the recorder of the selected tab,
// their enabled and visible states and the captions built from them. Computed by the dialog's
// logic; the window only renders it and reports the operator's changes back.

#include "common/Types.h"
#include "scheduling/AdvProgPlanner.h"

#include <QString>
#include <QStringList>

#include <array>

struct OptionsProgrammeView {
    int progType = 0;                    // 0 daily, 1 weekly, 2 dated slots
    int dayTag = 0;                      // tag of the selected day tab: 0 every day, 1..7 Monday..Sunday, 8 dated
    std::array<bool, 9> dayTabVisible{};
    HourRow hours{};                // the 24 boxes: the working row shown
    bool hoursVisible = true;            // the 24 boxes and the two select buttons
    bool plannerVisible = false;         // the planner and "Effacer dernier"
    QStringList plannerCaptions;         // the 31 days' dates, today first
    QList<AdvPlannerItem> plannerItems;
};

struct OptionsSilenceView {
    SilenceWatch values;          // only the seven settings are shown
    bool linkEnabled = false;
    bool leftEnabled = false;
    bool rightEnabled = false;
    QString leftLabel;
    QString rightLabel;
};

struct OptionsMailsView {
    MailAlertState values;
    bool fieldsEnabled = false;          // the limit box, the six texts with their labels, the security
    bool verifyCertificateEnabled = false;   // not without encryption
    bool limitValueEnabled = false;
};

// The monitoring server's group: the [Http] settings as the controls hold them, and why OK would
// leave the server stopped (an address other than the loopback without a login).
struct OptionsHttpView {
    HttpSettings values;
    bool fieldsEnabled = false;   // address, port, login and HTTPS files: with "Active"
    QString warning;              // empty: nothing to say
};

struct OptionsView {
    int recorderTab = 0;
    QString name;
    OptionsProgrammeView programme;
    AppSettings checks;                   // the Booleans of OptionsTexts::prefChecks() as the boxes hold them
    int backupDurationInDays = 1;
    int offsetHourChangeDetect = 0;
    int recorderCount = 1;        // for the next start
    int loudnessTarget = -23;
    int loudnessTolerance = 1;
    int audioFileOverlapSeconds = 0;
    int logFaultsFontSize = 7;
    QString purgeAudioCaption;
    QString purgeLogCaption;
    QString namePreview;
    OptionsSilenceView silence;
    OptionsMailsView mails;
    OptionsHttpView http;
};
