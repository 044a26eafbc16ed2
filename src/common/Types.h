#pragma once
// The shared plain data: the parts a recorder's settings and live state are made of, the global
// settings, the system-wide fault counters and the drive limits. The behaviour that reads and
// writes each field lives with its subsystem. Touched from the UI thread only.

#include "common/DateTime.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

constexpr int MaxRecorderCount = 4;   // how many recorders the program can make
constexpr int ProgListAdvancedCount = 32;
constexpr int VuHistoryLength = 128;

struct SystemError {
    int FaultCount = 0;
};

struct SilenceWatch {
    bool Active = false;
    bool LinkLeftRight = false;
    bool AlwaysAnalyse = false;
    bool FaultLeft = false;
    bool FaultRight = false;
    bool FaultLeftChanged = false;
    bool FaultRightChanged = false;
    int FaultCountLeft = 0;
    int FaultCountRight = 0;
    double LevelLeft = 0.0;
    double LevelRight = 0.0;
    double ThresLeft = 0.0;
    double ThresRight = 0.0;
    int DurationLeft = 0;
    int DurationRight = 0;
    int MaxDurationLeft = 0;
    int MaxDurationRight = 0;
    DayNumberTime DTStartLeft = 0;
    DayNumberTime DTStartRight = 0;
    DayNumberTime DTEndLeft = 0;
    DayNumberTime DTEndRight = 0;
};

struct CpuLoadWatch {
    bool Active = false;
    int CPULoad = 0;
    bool CPUOverload = false;
    int OverloadCount = 0;
    int OverloadDuration = 0;
    int CPULoadOKDuration = 0;
    bool CPULoadOK = false;
    bool Fault = false;
    int FaultCount = 0;
    DayNumberTime DTStart = 0;
    DayNumberTime DTEnd = 0;
};

struct FaultStates {
    int TotalFaultCount = 0;
    SystemError SystemErr;
    SilenceWatch DetectSilence;
    SilenceWatch DetectSilence2;
    CpuLoadWatch CpuUsage;
};

struct MailAlertState {
    bool Active = false;
    int Count = 0;
    bool CountLimit = false;
    int CountLimitValue = 0;
    bool counterReset = false;
    bool SMTPDetected = false;
    QString SMTPHost;
    QString SMTPUsername;
    QString SMTPPassword;
    QString MsgFromAddress;
    QString MsgToAddresses;
    QString MsgSubject;
    int SMTPEncryption = 0;              // 0: STARTTLS when the server offers it, 1: TLS required, 2: none
    bool SMTPVerifyCertificate = true;
    bool SMTPAllowPlainLogin = false;    // the password may go over a connection without encryption
};

struct AlertState {
    MailAlertState Mails;
};

// One recording slot on a given day: the day, then the start and end times.
struct DatedSlot {
    DayNumberTime dtDate = 0;   // 0: empty entry
    DayNumberTime dtStart = 0;
    DayNumberTime dtEnd = 0;
};

using HourRow = std::array<bool, 24>;   // one box per hour of the day: record in that hour
using DatedSlots = std::array<DatedSlot, ProgListAdvancedCount>;

// Where the recorder stands, as its panel's status line shows it.
enum class RecordingStatus { Inactive, Waiting, Stopped, Recording };

// The input and format choices offered by the capture engine and the ones in force: the input
// devices the engine accepted, the lines of the chosen device and its level, the parameter sets
// of the chosen format. Indexes are positions in these lists (-1: none).
struct AudioChoice {
    QStringList Devices;
    int DeviceIndex = -1;
    QStringList Lines;
    int LineIndex = -1;
    int LineLevel = 75;          // 0..100
    int FormatIndex = 0;         // AudioFileFormat, -1: none
    QStringList Params;
    QList<qint64> ParamsBytesPerSecond;   // estimate of each set's data rate (0: unknown)
    int ParamsIndex = -1;
};

// The last check of the destination folder.
struct FolderCheck {
    bool Checked = false;
    bool Exists = false;
    bool CdRom = false;
    QString Drive;               // mount point of the folder's drive
};

// The last measure of the destination drive, for its gauge.
struct DiskMeasure {
    enum Result { NotMeasured, Unusable, Failed, Measured };
    Result State = NotMeasured;
    QString Drive;
    qint64 Total = 0;
    qint64 Free = 0;
};

// A recording file as it was recorded: its working name, when it started and was stopped (with the
// offsets from UTC then) and how many seconds it went on after the stop (the tail of an
// overlapping hour split). An empty name: no file.
struct RecordedFile {
    QString FileName;
    DayNumberTime DTStart = 0;
    DayNumberTime DTStop = 0;
    int StartUtcOffset = 0;
    int StopUtcOffset = 0;
    double TailSeconds = 0;
};

// The monitoring server: off by default, on the loopback unless the operator chooses an address,
// which then needs a user name and password. HTTPS when a certificate and its key are both set.
struct HttpSettings {
    bool Active = false;
    QString Address = QStringLiteral("127.0.0.1");
    int Port = 8079;
    QString User;
    QString Password;            // never journaled nor shown in clear
    QString CertificateFile;     // PEM; with KeyFile, the server speaks HTTPS only
    QString KeyFile;
    bool operator==(const HttpSettings &) const = default;
};

struct AppSettings {
    int RecorderCount = 1;   // how many recorders the next start makes
    bool IniWritable = false;
    bool appCloseForbidden = false;
    bool AppStartDoWriteTest = false;
    bool AppStartDoStartRec = false;
    bool AppShowCpuUsage = false;
    bool AppDebug = false;
    bool VuGraphEnabled = false;
    bool AudioFileRename = false;
    bool AudioFilePurgeAuto = false;
    bool AudioFileAutoSplit = false;
    int BackupDurationInDays = 0;
    bool KorvanelNameShowIndex = false;
    bool KorvanelNameShowName = false;
    bool KorvanelPanelColorRec = false;
    bool RefreshAudioPlayerGridOnRecStop = false;
    bool CpuOverloadLogInsertMsg = false;
    bool CpuOverloadPauseRec = false;
    bool SystemErrShowUserMsg = false;
    quint8 OffsetHourChangeDetect = 0;
    bool LogFilePurgeAuto = false;
    bool LogFaultsViewTable = false;
    int LogFaultsFontSize = 0;
    bool LogInsertEventsToLogTable = false;
    QString AudioFileDoneCommand;   // run for each finished recording, with its path (empty: none)
    int AudioFileOverlapSeconds = 0;   // by how much the two files of an hour split overlap
    // Loudness: each finished file's figures outside target +- tolerance (LUFS, LU) are a warning;
    // the panels may show the short-term loudness of the file being recorded.
    bool LoudnessCheck = false;
    int LoudnessTarget = -23;
    int LoudnessTolerance = 1;
    bool LoudnessShowShortTerm = false;
    HttpSettings Http;
};

// Listening to a recorder's input: on or off, whose, and whether the output is being rewired (the
// level meter is quiet meanwhile).
struct ListeningState {
    bool On = false;
    QString Name;
    int Chosen = 1;   // the recorder whose panel the operator chose last: the one listened to
    bool MonitorRouting = false;
};

// Low limit of free space of one drive (a mounted filesystem), in mebibytes.
struct DriveLowLimit {
    bool LowLimit = false;
    qint64 LowLimitValue = 0;
};

// The drives' low limits, by mount point. A drive without an entry has no limit (off, 0).
using DriveLowLimits = QMap<QString, DriveLowLimit>;
