#include "storage/DiskSpace.h"

#include "app/KorvanelApp.h"
#include "app/Misc.h"
#include "journal/Journal.h"
#include "recording/RecorderControl.h"
#include "storage/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {
constexpr qint64 kMiB = qint64(1) << 20;
constexpr double kGiB = double(qint64(1) << 30);

// The number written just before `unit` ("44100 Hz", "128 Kbps"); with `runOnly`, only the run of
// digits and "." that ends there ("WMA 9 - 64 Kbps").
double numberBefore(const QString &sParams, const QString &unit, bool runOnly)
{
    const qsizetype pos = sParams.indexOf(unit, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return 0;
    qsizetype from = 0;
    if (runOnly) {
        from = pos;
        while (from > 0 && (sParams[from - 1].isDigit() || sParams[from - 1] == QChar('.')))
            --from;
    }
    QString text = sParams.mid(from, pos - from).trimmed();
    if (text.isEmpty() || !Misc_FixDecimalText(text))
        return 0;
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok && value > 0 ? value : 0;
}

QString oneDecimal(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 1);
}
}

DiskSpace::DiskSpace(KorvanelApp &app) : m_app(app) {}

qint64 DiskSpace::Files_GetBytesPerSecond(const QString &sFormat, const QString &sParams)
{
    const QString format = sFormat.trimmed().toUpper();
    double rate = 0;
    if (format == QLatin1String("WAV"))
        rate = numberBefore(sParams, QStringLiteral(" Hz"), false) * 4;
    else if (format == QLatin1String("MP3"))
        rate = numberBefore(sParams, QStringLiteral(" Kbps"), false) * 128;
    else if (format == QLatin1String("WMA"))
        rate = numberBefore(sParams, QStringLiteral(" Kbps"), true) * 128;
    return rate < 1e12 ? qint64(rate) : 0;   // a figure no sound card makes is no estimate
}

qint64 DiskSpace::Files_GetBytesPerHour(const QString &sFormat, const QString &sParams)
{
    return Files_GetBytesPerSecond(sFormat, sParams) * 3600;
}

// The drive of a path is the mount point of the filesystem that holds it.
QString DiskSpace::driveName(const QString &path) const
{
    const std::optional<Volume> volume = m_app.volumes().volumeOf(QDir::cleanPath(QDir(path).absolutePath()));
    return volume ? volume->mountPoint : path;
}

bool DiskSpace::Korvanel_DiskSpaceCheck(int idx)
{
    if (idx < 1 || idx > KorvanelCount)
        return false;
    TKorvanel &k = m_app.Korvanels[idx];
    if (!k.CanRecord)
        return false;
    const QString prefix = m_app.Korvanel_GetName(idx);
    const QString drive = driveName(k.OutputDir);
    Files files(m_app.volumes());
    const qint64 free = std::max<qint64>(0, files.Files_GetDiskFree(k.OutputDir));
    const RecorderPanelView &r = m_app.view().get().recorder;
    const qint64 required = Files_GetBytesPerHour(r.formats.value(r.formatIndex), r.params.value(r.paramsIndex));
    const qint64 limit = std::clamp<qint64>(k.FreeDiskSpaceLowLimitValue, 0, qint64(1) << 40) * kMiB;

    if (free > required && (!k.FreeDiskSpaceLowLimit || free > limit)) {
        k.DiskFreeSpaceIsEnought = true;
        m_app.journal().Log_AddOK(QStringLiteral("%1Vérification espace disque libre sur le lecteur \"%2\" : OK.").arg(prefix, drive));
        return true;
    }
    Journal &journal = m_app.journal();
    journal.Log_AddError(QStringLiteral("%1Espace disque insuffisant sur le lecteur \"%2\" !").arg(prefix, drive));
    journal.Log_AddEvent(QStringLiteral("%1Espace disque sur le lecteur \"%2\" : Actuel = %3, Limite basse = %4, Requis = %5")
                             .arg(prefix, drive, Files::Files_SizeToText(double(free)),
                                  Files::Files_SizeToText(double(limit)), Files::Files_SizeToText(double(required))));
    journal.Log_AddError(QStringLiteral("%1Désactivation de l'enregistreur (pas assez d'espace libre sur le disque, ou limite basse atteinte) !").arg(prefix));
    k.DiskFreeSpaceIsEnought = false;
    deactivate(idx);
    return false;
}

void DiskSpace::deactivate(int idx)
{
    m_app.recorder().Korvanel_Deactivate(idx);
}

void DiskSpace::App_GuiRefresh_DiskSpace(int idx, const QString &sPath)
{
    if (idx < 1 || idx > KorvanelCount)
        return;
    const TKorvanel &k = m_app.Korvanels[idx];
    const QString header = QStringLiteral("<b><FONT color=\"#FFFF00\">Espace disque lecteur %1</FONT></b><br>").arg(driveName(sPath));
    if (!k.OutputDirCanBeUsed || !QFileInfo(k.OutputDir).isDir()) {
        setGauge(idx, 100, GaugeGrey, header + QStringLiteral("<FONT color=\"#FF0000\">Type de lecteur non supporté\r"
                                                              "ou répertoire spécifié inexistant</FONT>"));
        return;
    }
    qint64 total = 0, free = 0;
    Files(m_app.volumes()).Files_GetDiskSpace(sPath, total, free);
    if (total <= 0 || free < 0 || free > total) {
        m_app.view().update([&](MainView &v) { v.recorder.diskHint.clear(); });
        m_app.journal().Log_AddWarning(QStringLiteral("%1Erreur détectée durant la mesure d'espace disque libre.").arg(m_app.Korvanel_GetName(idx)));
        return;
    }
    const int rate = int((total - free) * 100 / total);
    const QString hint = header + QStringLiteral("<FONT color=\"#C0C0C0\">") + gaugeBody(idx, total, free, rate)
                         + QStringLiteral("%</FONT>");
    setGauge(idx, rate, rate < 90 ? Colors::Lime : Colors::Red, hint);
}

QString DiskSpace::gaugeBody(int idx, qint64 total, qint64 free, int rate) const
{
    const TKorvanel &k = m_app.Korvanels[idx];
    const QString c = rate < 90 ? QStringLiteral("<FONT color=\"#00FF00\">") : QStringLiteral("<FONT color=\"#FF0000\">");
    return QStringLiteral("<FONT color=\"#C0C0C0\">Total = </FONT><FONT color=\"#00FF00\">%1 GO</FONT><br>"
                          "<FONT color=\"#C0C0C0\">Occupé = </FONT><FONT color=\"#00FF00\">%2 GO</FONT><br>"
                          "<FONT color=\"#C0C0C0\">Libre = </FONT>")
               .arg(oneDecimal(total / kGiB), oneDecimal((total - free) / kGiB))
           + c + QStringLiteral("%1 GO</FONT><br>").arg(oneDecimal(free / kGiB))
           + QStringLiteral("<FONT color=\"#C0C0C0\">Limite basse - Statut = </FONT>")
           + QStringLiteral("<FONT color=\"#00FF00\">%1</FONT><br>")
                 .arg(k.FreeDiskSpaceLowLimit ? QStringLiteral("activée") : QStringLiteral("désactivée"))
           + QStringLiteral("<FONT color=\"#C0C0C0\">Limite basse - Valeur = </FONT>")
           + QStringLiteral("<FONT color=\"#00FF00\">%1 GO</FONT><br>").arg(oneDecimal(k.FreeDiskSpaceLowLimitValue / 1024.0))
           + QStringLiteral("<FONT color=\"#C0C0C0\">Taux occupation = </FONT>") + c + QString::number(rate);
}

void DiskSpace::setGauge(int idx, int position, quint32 bar, const QString &hint)
{
    if (idx != 1)
        return;
    m_app.view().update([&](MainView &v) {
        v.recorder.diskPosition = position;
        v.recorder.diskBar = bar;
        v.recorder.diskHint = hint;
    });
}

void DiskSpace::vuDisk1Click(int tag)
{
    if (tag >= 1 && tag <= KorvanelCount)
        App_GuiRefresh_DiskSpace(tag, m_app.Korvanels[tag].OutputDir);
}
