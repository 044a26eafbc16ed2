#include "app/KorvanelApp.h"

#include "app/AppLifecycle.h"
#include "app/Version.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"
#include "prefs/UserPrefsStore.h"
#include "recording/Multimedia.h"
#include "recording/RecorderControl.h"
#include "app/SupervisionTick.h"
#include "scheduling/Programmes.h"
#include "storage/DiskSpace.h"
#include "storage/Purge.h"

#include <QDir>
#include <QLocale>

KorvanelApp::KorvanelApp(const QString &homeDir, const QStringList &arguments, const AppSeams &seams,
                         QObject *parent)
    : QObject(parent), Arguments(arguments), m_seams(seams)
{
    AppPath = QDir(homeDir).absolutePath() + QDir::separator();
    DataFolder = AppPath;
    m_debug = std::make_unique<DebugTrace>(*m_seams.dialogs);
    m_journal = std::make_unique<Journal>(*this);
    m_prefs = std::make_unique<UserPrefsStore>(*this);
    m_multimedia = std::make_unique<Multimedia>(*this);
    m_lifecycle = std::make_unique<AppLifecycle>(*this);
    m_recorder = std::make_unique<RecorderControl>(*this);
    m_tick = std::make_unique<SupervisionTick>(*this);
    m_programmes = std::make_unique<Programmes>(*this);
    m_diskSpace = std::make_unique<DiskSpace>(*this);
    m_purge = std::make_unique<Purge>(*this);
}

KorvanelApp::~KorvanelApp() = default;

AudioCtl *KorvanelApp::AudioCapture(int idx) const
{
    return idx >= 1 && idx <= KorvanelCount ? m_audioCapture[idx].get() : nullptr;
}

void KorvanelApp::setAudioCapture(int idx, std::unique_ptr<AudioCtl> engine)
{
    m_audioCapture[idx] = std::move(engine);
}

void KorvanelApp::Misc_Delay(unsigned ms)
{
    m_seams.waiter->delay(ms);
}

QString KorvanelApp::Korvanel_GetName(int idx) const
{
    return UserPrefs.KorvanelNameShowName ? Korvanels[idx].Name + QStringLiteral(" - ") : QString();
}

void KorvanelApp::Korvanel_SetName(int idx, const QString &sName)
{
    Korvanels[idx].Name = sName;
    if (idx != 1)
        return;
    m_view.update([&](MainView &v) {
        v.recorder.caption = sName;
        v.recorder.startCaption = QStringLiteral("Démarrer ") + sName;
        v.recorder.stopCaption = QStringLiteral("Arrêter ") + sName;
    });
}

bool KorvanelApp::Korvanels_RecActivated() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (Korvanels[idx].Active)
            return true;
    return false;
}

bool KorvanelApp::Korvanels_RecInProgress() const
{
    for (int idx = 1; idx <= KorvanelCount; ++idx)
        if (Korvanels[idx].RecInProgress)
            return true;
    return false;
}

void KorvanelApp::Korvanel_ProgListAdvancedClear(TProgListAdvancedArray &pla)
{
    for (TProgListAdvanced &entry : pla)
        entry = TProgListAdvanced{};
}

QString KorvanelApp::App_GetMainVersion() const
{
    return QStringLiteral(KORVANEL_VERSION " - 64 bits");
}

void KorvanelApp::App_SetTitle(const QString &sTitle)
{
    const QString caption = sTitle + QStringLiteral(" - ") + App_GetMainVersion();
    m_view.update([&](MainView &v) {
        v.caption = caption;
        v.appTitle = sTitle;
    });
}

void KorvanelApp::App_OnException(const QString &message)
{
    journal().Log_AddError(QStringLiteral("Erreur Windows : ") + message);
}

void KorvanelApp::App_SetPaths()
{
    IniFileName = AppPath + QStringLiteral("Korvanel.ini");
    DebugFileName = AppPath + QStringLiteral("debug.txt");
}

QString KorvanelApp::dateTimeText() const
{
    return QLocale().toString(now(), QLocale::ShortFormat);
}

void KorvanelApp::Korvanel_GuiReset(int idx)
{
    if (idx == 1)
        m_view.update([](MainView &v) {
            v.recorder.elapsed = QStringLiteral("--:--:--");
            v.recorder.status = StatusLook{QStringLiteral("Enregistreur désactivé"), Colors::Navy, Colors::Silver, false};
        });
    Misc_Delay(200);
    App_GuiRefresh_Actions();
}

void KorvanelApp::App_GuiRefresh_Actions()
{
    const bool active = Korvanels[1].Active;
    m_view.update([&](MainView &v) {
        v.recorder.startEnabled = !active;
        v.recorder.stopEnabled = active;
    });
}

void KorvanelApp::App_SetMainStatus(const QString &s)
{
    if (!s.isEmpty())
        m_view.update([&](MainView &v) { v.mainStatus = s; });
}

void KorvanelApp::App_GuiRefresh_MainStatus()
{
    if (!Korvanels_RecActivated())
        App_SetMainStatus(QStringLiteral("Système prêt"));
    else if (Korvanels_RecInProgress())
        App_SetMainStatus(QStringLiteral("Enregistreur activé, enregistrement en cours"));
    else
        App_SetMainStatus(QStringLiteral("Enregistreur activé, enregistrement en attente"));
}

void KorvanelApp::App_GuiRefresh_Korvanel(int idx)
{
    if (idx != 1)
        return;
    const TKorvanel &k = Korvanels[idx];
    m_view.update([&](MainView &v) {
        RecorderPanelView &r = v.recorder;
        switch (k.ProgType) {
        case 0:
            r.progHtml = QStringLiteral("<FONT color=\"#000000\">Prog. journalière</FONT><br>"
                                        "<FONT color=\"#804040\">Mêmes heures tous les jours</FONT>");
            break;
        case 1:
            r.progHtml = QStringLiteral("<FONT color=\"#000000\">Prog. hebdo.</FONT><br>"
                                        "<FONT color=\"#804040\">Heures selon jour de la semaine</FONT>");
            break;
        case 2:
            r.progHtml = QStringLiteral("<FONT color=\"#000000\">Prog. avancée :</FONT><br>") + m_programmes->Korvanel_GetProgAdvancedText(idx);
            break;
        default:
            r.progHtml.clear();
        }
        r.inputsEnabled = !k.Active;
        r.inputsBackground = k.Active ? Colors::Silver : Colors::LightBlue;
        const bool recLook = UserPrefs.KorvanelPanelColorRec && k.RecInProgress;
        r.gradientFrom = recLook ? Colors::Red : Colors::LightBlue;
        r.gradientTo = recLook ? Colors::Yellow : Colors::MediumBlue;
        r.activeButtonOn = k.Active;
    });
}
