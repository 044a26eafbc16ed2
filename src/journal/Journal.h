#pragma once
// The event journal: every subsystem reports through the Log_Add operations. Each call becomes one
// coloured line of today's journal; fault kinds also go to the fault journal. UI thread.

#include "app/DateTime.h"
#include "app/MainViewState.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class KorvanelApp;

enum TLogLineType : quint8 {
    lltNone = 0,
    lltInfo = 1,
    lltEvent = 2,
    lltDebug = 3,
    lltError = 4,
    lltOK = 5,
    lltFaultStart = 6,
    lltFaultEnd = 7,
    lltWarning = 8,
    lltSysError = 9,
};

struct JournalLine {
    QString text;
    Rgb color = Colors::Black;
    bool operator==(const JournalLine &) const = default;
};

class Journal : public QObject {
    Q_OBJECT

public:
    explicit Journal(KorvanelApp &app);

    void Log_AddEvent(const QString &s);
    void Log_AddInfo(const QString &s);
    void Log_AddOK(const QString &s);
    void Log_AddWarning(const QString &s);
    void Log_AddError(const QString &s);
    void Log_AddSysError(const QString &s);
    void Log_AddDebug(const QString &s);
    void Log_AddFaultStart(TDateTime DTStart, const QString &s);
    void Log_AddFaultEnd(TDateTime DTStart, TDateTime DTEnd, const QString &s);
    void Log_AddLine(TDateTime now, TDateTime DTStart, TDateTime DTEnd, TLogLineType type, const QString &s);

    static QString Log_GetLineTypeName(quint8 type);
    static Rgb Log_GetLineTypeColor(quint8 type);
    static QString Log_ComposeLine(TDateTime now, TDateTime DTStart, TDateTime DTEnd, quint8 type,
                                   const QString &s);

    void LogApp_Save(const QString &sFile, bool bCloseApp);
    void Log_ClearText();
    void Log_ClearTable();

    const QList<JournalLine> &liveLines() const { return m_live; }
    const QList<JournalLine> &faultLines() const { return m_faults; }
    QString LogAppFileName;

    // Set by the mail alerts: called for lines that open or close a fault.
    std::function<void(TDateTime, TDateTime, TDateTime, TLogLineType, const QString &)> Log_SendMailAlert;

signals:
    void lineAdded(const JournalLine &line, bool toFaults);

private:
    KorvanelApp &m_app;
    QList<JournalLine> m_live;
    QList<JournalLine> m_faults;
};
