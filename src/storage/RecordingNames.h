#pragma once
// Names of the recording files: the hour-slot name of a new recording, the name after the stop that
// carries the real start and stop times, the moving aside of a file that a new recording would
// overwrite, the parsing of a name back into its facts, and the destination folder's validation.
// UI thread.

#include "common/DateTime.h"

#include <QString>

class Clock;
class Dialogs;
class DiskSpace;
class JournalSink;
class VolumeTable;
struct AppSettings;
struct RecordedFile;
struct RecorderData;

// What a recording's file name says, plus the file's times and the player's figures.
struct RecordingFileInfo {
    QString FileName;
    int FileLength = 0;       // ms, in the media player
    int FilePosition = 0;     // ms
    bool MPOpened = false;
    DayNumberTime DTCreation = 0;
    DayNumberTime DTLastWrite = 0;
    DayNumberTime DTLastAccess = 0;
    int KorvanelIndex = 0;
    DayNumberTime DTStart = 0;    // time of day only
    quint16 YearStart = 0, MonthStart = 0, DayStart = 0;
    quint16 HourStart = 0, MinuteStart = 0, SecondStart = 0, MilliSecondStart = 0;
    DayNumberTime DTStop = 0;     // time of day only
    quint16 YearStop = 0, Month = 0, DayStop = 0;
    quint16 HourStop = 0, MinuteStop = 0, SecondStop = 0, MilliSecondStop = 0;
};

class RecordingNames {
public:
    RecordingNames(const AppSettings &prefs, const Clock &clock, VolumeTable &volumes, JournalSink &journal,
                   Dialogs &dialogs, DiskSpace &diskSpace)
        : m_prefs(prefs), m_clock(clock), m_volumes(volumes), m_journal(journal),
          m_dialogs(dialogs), m_diskSpace(diskSpace)
    {
    }

    // The hour-slot file of the current moment in the folder new files go into (the destination,
    // or the audio folder while the destination is missing).
    QString outputFileName(const RecorderData &rec) const;
    // The hour lived a second time when the clocks go back gets its own file, marked before the extension.
    static QString slotFileName(const QString &folder, int recorderNumber, const QDateTime &at, int formatIdx);
    static bool isRepeatedHour(const QDateTime &at);
    static inline const QString RepeatedHourMark = QStringLiteral(".bis");
    static QString extension(int formatIdx);

    // The name a finished recording takes from its real start and stop times ("" when it cannot be
    // built). `sameDayForm` forces the one-date form (automatic split).
    static QString timeStampedName(const QString &slotFile, DayNumberTime dtStart, DayNumberTime dtStop, bool sameDayForm);
    // Returns the path the file has afterwards. The name's stop time is the end of the file's tail;
    // the slot name is kept when the hour split ended it, the tail aside.
    QString renameRecordingFile(const RecorderData &rec, const RecordedFile &file);
    // A file about to be recorded that already exists is renamed after its own creation and last
    // write times first. False when it exists and could not be moved.
    bool moveAside(const RecorderData &rec, const QString &file);
    // The name a slot file takes when moved aside: the time-stamped form dated by its real start
    // ("Korvanel01_05-03-2024_14h03m10s-14h42m07s.mp3"), which the parser reads back; copy 2 and
    // later ones carry their number before the extension ("....14h42m07s.2.mp3").
    static QString movedAsideName(const QString &slotFile, DayNumberTime dtStart, DayNumberTime dtStop, int copy);

    static bool recordingFileInfo(const QString &file, RecordingFileInfo &info);

    // The destination folder.
    void setOutputDir(RecorderData &rec, const QString &path);
    // Checks the folder (it must exist and lie on a drive that can be written to) and measures its drive.
    void checkOutputDir(RecorderData &rec);
    // Offers to create a missing folder (the Enter key in the folder's control).
    void createOutputDir(RecorderData &rec);

private:
    static DayNumberTime stopAsStartSaw(const RecordedFile &file);
    bool moveJournaled(const RecorderData &rec, const QString &from, const QString &to);

    const AppSettings &m_prefs;
    const Clock &m_clock;
    VolumeTable &m_volumes;
    JournalSink &m_journal;
    Dialogs &m_dialogs;
    DiskSpace &m_diskSpace;
};
