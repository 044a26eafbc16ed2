#pragma once
// The seams the readers under test ask for, reduced to what a run without an operator needs: a
// journal that keeps its lines, a fixed clock, dialogs nobody answers and one hard disk. Any one
// input at a time; the thread of the check.

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/JournalSink.h"
#include "common/VolumeTable.h"

#include <QStringList>

class FuzzJournal : public JournalSink {
public:
    void addEvent(const QString &s) override { lines << s; }
    void addInfo(const QString &s) override { lines << s; }
    void addOk(const QString &s) override { lines << s; }
    void addWarning(const QString &s) override { lines << s; }
    void addError(const QString &s) override { lines << s; }
    void addSystemError(const QString &s) override { lines << s; }
    void addDebug(const QString &s) override { lines << s; }
    void addFaultStart(DayNumberTime, const QString &s, RecorderData *) override { lines << s; }
    void addFaultEnd(DayNumberTime, DayNumberTime, const QString &s, RecorderData *) override { lines << s; }
    QStringList lines;
};

// The moment the corpora's dated slots are written for.
class FixedClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }
    qint64 tickMs() const override { return 0; }
};

class NoOperatorDialogs : public Dialogs {
public:
    void message(Kind, const QString &) override {}
    Answer confirm(const QString &) override { return Answer::Cancel; }
    QString openFile(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFile(const QString &, const QString &, const QString &) override { return QString(); }
    bool inputText(const QString &, const QString &, QString &) override { return false; }
    QString chooseFolder(const QString &, const QString &) override { return QString(); }
};

class OneDiskVolumes : public VolumeTable {
public:
    QList<Volume> volumes() override { return {disk()}; }
    std::optional<Volume> volumeOf(const QString &) override { return disk(); }

private:
    static Volume disk() { return {"/", "ext4", "/dev/sda1", 3, "Hard Disk", true, 100LL << 30, 50LL << 30}; }
};
