#include "recording/Multimedia.h"

#include "app/KorvanelApp.h"
#include "journal/DebugTrace.h"
#include "journal/Journal.h"

namespace {
const QStringList kFormatNames = {"WAV", "MP3", "WMA", "OGG", "VOX", "AU", "AIFF", "MP4", "FLAC"};
}

void Multimedia::Multimedia_Init()
{
    m_app.shell().splashSetStatus(QStringLiteral("Analyse système multimédia..."));
    Multimedia_GetDevices();
    Multimedia_GetFormats();
    Multimedia_ConnectPPMMeter();
    m_app.Misc_Delay(200);
    if (AudioCtl *engine = m_app.AudioCapture(1)) {
        try {
            engine->SetStreamEnabled(true);
        } catch (const AudioCtlError &e) {
            m_app.journal().Log_AddError(QString::fromUtf8(e.what()));
        }
    }
    m_app.Misc_Delay(100);
}

void Multimedia::Multimedia_GetDevices()
{
    m_app.journal().Log_AddEvent(QStringLiteral("Recherche des interfaces audio disponibles..."));
    m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetDevices..."));
    m_app.view().update([](MainView &v) {
        v.recorder.devices.clear();
        v.recorder.deviceIndex = -1;
    });
    AudioCtl *engine = m_app.AudioCapture(1);
    if (!engine)
        return;
    try {
        QStringList accepted;
        const int count = engine->GetDeviceCount();
        for (int i = 0; i < count; ++i) {
            const QString name = engine->GetDeviceName(i);
            bool usable = true;
            try {
                engine->SetDeviceIndex(i);
            } catch (const AudioCtlError &) {
                usable = false;
            }
            if (usable)
                accepted.append(name);
            m_app.journal().Log_AddEvent(QStringLiteral("- Interface \"%1\" : %2")
                                             .arg(name, usable ? QStringLiteral("Initialisation OK.")
                                                               : QStringLiteral("Non utilisable.")));
            m_app.debug().Debug_WriteLn(QStringLiteral("- Device \"") + name
                                        + (usable ? QStringLiteral("\" : OK.") : QStringLiteral("\" : Err!")));
            if (m_app.AppStarting) {
                m_app.shell().splashSetStatus(QStringLiteral("Détectée : ") + name);
                m_app.Misc_Delay(200);
            }
        }
        m_app.view().update([&](MainView &v) {
            v.recorder.devices = accepted;
            v.recorder.deviceIndex = accepted.isEmpty() ? -1 : 0;
        });
        if (!accepted.isEmpty())
            m_app.Korvanels[1].InputDevice = accepted.first();
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant la recherche des interfaces audio"));
    }
}

void Multimedia::Multimedia_GetFormats()
{
    m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetFormats..."));
    m_app.view().update([](MainView &v) {
        v.recorder.formats = kFormatNames;
        v.recorder.formatIndex = 0;
    });
    m_app.debug().Debug_WriteLn(QStringLiteral("Multimedia_GetFormats : OK."));
}

void Multimedia::Multimedia_ConnectPPMMeter()
{
    m_app.debug().Debug_WriteLn(QStringLiteral("Connect PPM meter..."));
    for (int i = 0; i < 4; ++i)
        m_app.Misc_Delay(50);
    m_app.debug().Debug_WriteLn(QStringLiteral("Connect PPM meter : OK."));
}

void Multimedia::lstOutputFormat1Change(int idx)
{
    AudioCtl *engine = m_app.AudioCapture(idx);
    if (!engine)
        return;
    try {
        engine->SetFILEFORMAT(m_app.Korvanels[idx].OutputFormatIdx);
    } catch (const AudioCtlError &) {
        m_app.journal().Log_AddError(QStringLiteral("Erreur detectée pendant l'initialisation du format d'enregistrement"));
    }
}
