#include "journal/Journal.h"

#include "app/KorvanelApp.h"

#include <cmath>

Journal::Journal(KorvanelApp &app) : m_app(app) {}

void Journal::Log_AddEvent(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltEvent, s); }
void Journal::Log_AddInfo(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltInfo, s); }
void Journal::Log_AddOK(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltOK, s); }
void Journal::Log_AddWarning(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltWarning, s); }
void Journal::Log_AddError(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltError, s); }
void Journal::Log_AddSysError(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltSysError, s); }
void Journal::Log_AddDebug(const QString &s) { const auto t = m_app.Now(); Log_AddLine(t, t, t, lltDebug, s); }

void Journal::Log_AddFaultStart(TDateTime DTStart, const QString &s)
{
    const auto t = m_app.Now();
    Log_AddLine(t, DTStart, t, lltFaultStart, s);
}

void Journal::Log_AddFaultEnd(TDateTime DTStart, TDateTime DTEnd, const QString &s)
{
    Log_AddLine(m_app.Now(), DTStart, DTEnd, lltFaultEnd, s);
}

QString Journal::Log_GetLineTypeName(quint8 type)
{
    switch (type) {
    case lltInfo: return QStringLiteral("Info");
    case lltEvent:
    case lltOK: return QStringLiteral("-");
    case lltDebug: return QStringLiteral("Debug");
    case lltError: return QStringLiteral("Erreur");
    case lltFaultStart: return QStringLiteral("Début Défaut");
    case lltFaultEnd: return QStringLiteral("Fin Défaut");
    case lltWarning: return QStringLiteral("Avertissement");
    case lltSysError: return QStringLiteral("Erreur Système");
    default: return QString();
    }
}

Rgb Journal::Log_GetLineTypeColor(quint8 type)
{
    switch (type) {
    case lltError:
    case lltFaultStart:
    case lltSysError: return Colors::Red;
    case lltFaultEnd: return Colors::Green;
    case lltWarning: return Colors::Maroon;
    default: return Colors::Black;
    }
}

QString Journal::Log_ComposeLine(TDateTime now, TDateTime DTStart, TDateTime DTEnd, quint8 type, const QString &s)
{
    if (type == lltNone || type == lltInfo || type > lltSysError)
        return s;
    const QString stamp = DateTime_JournalStamp(DateTime_ToQt(now));
    QString line = QStringLiteral("%1 : [%2] %3").arg(stamp, Log_GetLineTypeName(type), s);
    if (type == lltFaultEnd) {
        const double fraction = (DTEnd - DTStart) - std::floor(DTEnd - DTStart);
        const QString duration = DateTime_ToQt(fraction).time().toString(QStringLiteral("HH:mm:ss"));
        line += QStringLiteral(", Durée = ") + duration;
    }
    return line;
}

void Journal::Log_AddLine(TDateTime now, TDateTime DTStart, TDateTime DTEnd, TLogLineType type, const QString &s)
{
    const JournalLine line{Log_ComposeLine(now, DTStart, DTEnd, type, s), Log_GetLineTypeColor(type)};
    m_live.append(line);
    emit lineAdded(line, false);
    const bool faultKind = type == lltError || type == lltFaultStart || type == lltFaultEnd
        || type == lltWarning || type == lltSysError;
    if (faultKind && m_app.UserPrefs.LogInsertEventsToLogTable) {
        m_faults.append(line);
        emit lineAdded(line, true);
    }
    if ((type == lltFaultStart || type == lltFaultEnd) && Log_SendMailAlert)
        Log_SendMailAlert(now, DTStart, DTEnd, type, s);
}

void Journal::LogApp_Save(const QString &sFile, bool bCloseApp)
{
    Q_UNUSED(sFile);
    Q_UNUSED(bCloseApp);
    // Day files arrive with the journal's storage; until then the lines live in memory only.
}

void Journal::Log_ClearText() { m_faults.clear(); }
void Journal::Log_ClearTable() {}
