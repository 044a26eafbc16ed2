/*
 * Decides which folder holds the program's files and answers the command line options that only
 * print text. resolveHome() reads the arguments, picks a folder when none is given, then checks it
 * by creating it if needed and writing a test file, so calling it can change the disk.
 * commandLineInfo() has to be asked first, because resolveHome() treats --help and --version as
 * unknown arguments. The remaining functions build the list of folders where the documents may be
 * and look a file up in it.
 */
#include "app/AppHome.h"

#include "common/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
bool isAutoStart(const QString &arg)
{
    return arg.compare(QLatin1String("-autostart"), Qt::CaseInsensitive) == 0
           || arg.compare(QLatin1String("--autostart"), Qt::CaseInsensitive) == 0;
}

// A home the program creates is the owner's alone: it holds the settings and the journal.
bool createOwnerOnly(const QString &folder)
{
    // A folder that already exists keeps its permissions; only one made here is closed to others.
    if (QFileInfo(folder).isDir())
        return true;
    // absolutePath() drops a trailing slash; with one left, path() would return the folder itself
    // rather than its parent, and mkpath() would create it with ordinary permissions.
    const QString absolute = QDir(folder).absolutePath();
    return QDir().mkpath(QFileInfo(absolute).path())
           && QDir().mkdir(absolute, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Why `folder` cannot hold the program's files, or an empty text.
QString unusableReason(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("Le dossier de base \"%1\" n'est pas un dossier.").arg(folder);
    if (!createOwnerOnly(folder))
        return QStringLiteral("Le dossier de base \"%1\" ne peut pas être créé.").arg(folder);
    // Writing is proved by doing it. The X's are replaced to give a unique name, and the file is
    // deleted when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".korvanel-write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Le dossier de base \"%1\" n'est pas accessible en écriture.").arg(folder);
    return QString();
}

// The package's program folder: a program installed there never writes beside itself (as root it
// could, into a folder the package manager owns).
bool isInstalledProgramFolder(const QString &folder)
{
    const QString installed = QFileInfo(QStringLiteral(KORVANEL_INSTALL_BINDIR)).canonicalFilePath();
    // Canonical paths make a symlinked folder compare equal. canonicalFilePath() is empty for a
    // path that doesn't exist, so without the first test two missing folders would match.
    return !installed.isEmpty() && QFileInfo(folder).canonicalFilePath() == installed;
}
}

namespace {
// The --help lines that name the documents, for those that are there.
QString documentLines(const QStringList &folders)
{
    QString lines;
    const std::pair<const char *, const char *> documents[] = {
        {"Lisez-moi", "A_Lire.txt"}, {"Guide de l'utilisateur", "Korvanel.pdf"}};
    // Label and path go to a single arg() call, so a "%1" inside the path isn't taken for a
    // placeholder.
    for (const auto &[label, fileName] : documents)
        if (const QString file = documentFile(folders, QString::fromLatin1(fileName)); !file.isEmpty())
            lines += QStringLiteral("%1 : %2\n").arg(QString::fromUtf8(label), file);
    return lines.isEmpty() ? lines : QStringLiteral("\n") + lines;
}
} // namespace

AppHome resolveHome(const QStringList &arguments, const QString &executableDir)
{
    AppHome home;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == QLatin1String("--home") || arg == QLatin1String("--home=")) {
            // "--home=" with nothing after it is caught here, so the branch that cuts off the
            // prefix never yields an empty folder.
            if (arg == QLatin1String("--home=") || i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                home.error = QStringLiteral("L'option --home demande un dossier : --home DOSSIER.");
                return home;
            }
            home.folder = arguments[++i];
            home.explicitHome = true;
        } else if (arg.startsWith(QLatin1String("--home="))) {
            home.folder = arg.mid(7);
            home.explicitHome = true;
        } else if (isAutoStart(arg)) {
            home.otherArguments << QStringLiteral("-autostart");
        } else {
            home.warnings << QStringLiteral("Argument inconnu ignoré : \"%1\".").arg(arg);
        }
    }
    if (!home.explicitHome) {
        // The executable's own folder serves only a copy that isn't installed and can write there.
        // GenericDataLocation adds no application name, so the last part is appended by hand.
        if (QFileInfo(executableDir).isWritable() && !isInstalledProgramFolder(executableDir))
            home.folder = executableDir;
        else
            home.folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korvanel");
    }
    // The folder is filled in even when this finds a problem, so callers have to look at the error
    // before using it.
    home.error = unusableReason(home.folder);
    home.folder = QDir(home.folder).absolutePath();
    return home;
}

QString commandLineInfo(const QStringList &arguments, const QStringList &documentFolders)
{
    const QStringList options = arguments.mid(1);
    // --help wins when both are given, and an empty answer means neither was.
    if (options.contains(QLatin1String("--help")))
        return QStringLiteral(
                   "Utilisation : korvanel [OPTION]...\n"
                   "Enregistre une entrée audio sans surveillance, un fichier par heure programmée,\n"
                   "surveille les silences et l'espace disque, et tient un journal jour par jour.\n"
                   "\n"
                   "  --home DOSSIER   dossier des réglages (Korvanel.ini), du journal (Log/) et de\n"
                   "                     la trace de démarrage (debug.txt) ; sans cette option :\n"
                   "                     $XDG_DATA_HOME/korvanel/ (~/.local/share/korvanel/), ou le\n"
                   "                     dossier du programme quand il n'est pas installé et que\n"
                   "                     l'on peut y écrire\n"
                   "  -autostart       active l'enregistreur dès le démarrage (aussi --autostart) ;\n"
                   "                     sans elle, un enregistreur actif lors d'un arrêt anormal\n"
                   "                     repart seul quand les options le demandent\n"
                   "      --help       affiche cette aide et quitte\n"
                   "      --version    affiche la version et quitte\n"
                   "\n"
                   "SIGTERM, SIGINT et SIGHUP ferment le programme comme le bouton de fermeture de\n"
                   "la fenêtre. Sur une machine sans écran : QT_QPA_PLATFORM=offscreen.\n")
               + documentLines(documentFolders);
    if (options.contains(QLatin1String("--version")))
        return QStringLiteral("korvanel (Korvanel) " KORVANEL_VERSION "\n");
    return QString();
}

QString installedDocumentFolder()
{
    return QStringLiteral(KORVANEL_INSTALL_DATADIR "/");
}

QString programFolder()
{
    // applicationDirPath() needs the application object. Before it exists, the link in /proc,
    // which Linux points at the running executable, leads to the folder instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

QStringList documentFolders(const QString &appPath)
{
    QStringList folders;
    if (!appPath.isEmpty())
        folders << appPath;
    // Earlier folders win in documentFile(), so appPath comes before the program's own folder and
    // the installed one.
    folders << programFolder() + QLatin1Char('/') << installedDocumentFolder();
    return folders;
}

QString documentFile(const QStringList &folders, const QString &fileName)
{
    // Folder and name are joined without a separator, so each folder must end in a slash.
    for (const QString &folder : folders)
        if (QFileInfo(folder + fileName).isFile())
            return folder + fileName;
    return QString();
}
