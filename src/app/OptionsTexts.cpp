/*
 * Supplies the French wording of the options dialog together with the tables that drive it. The
 * check box table ties each caption to a Boolean of AppSettings, and the spin box functions give a
 * page, a label and the limits that OptionsDialog applies when it loads and edits values. Some
 * lists are addressed by position, so their order is part of their meaning and not just of their
 * look. Captions that depend on a value are built from arguments, and nothing here keeps changing
 * state.
 */
#include "app/OptionsTexts.h"

namespace OptionsTexts {

QString caption() { return QStringLiteral("Options / Préférences utilisateur"); }

// The titles carry no page identifier, so a page can be matched to its title by position only;
// inserting or moving one shifts those after it.
QStringList pageNames()
{
    return {QStringLiteral("Programmation horaire"), QStringLiteral("Démarrage"), QStringLiteral("Stockage audio"),
            QStringLiteral("Détection silences"),    QStringLiteral("Journal"),   QStringLiteral("Système"),
            QStringLiteral("Mails"),                 QStringLiteral("Divers")};
}

// The list has a fixed four titles whatever the number of recorders, while OptionsDialog accepts
// tabs below its own recorderCount(). Raising MaxRecorderCount above four therefore calls for more
// titles here.
QStringList recorderTabs()
{
    return {QStringLiteral("Rec 1"), QStringLiteral("Rec 2"), QStringLiteral("Rec 3"), QStringLiteral("Rec 4")};
}

// The entries have no number of their own; anything that stores or compares the chosen index
// relies on this order.
QStringList progTypeItems()
{
    return {QStringLiteral("Programmation journalière - Mêmes horaires pour tous les jours"),
            QStringLiteral("Programmation hebdomadaire - Horaires différents selon le jour de la semaine"),
            QStringLiteral("Programmation avancée - Horaires non répétitifs et occasionnels")};
}

// Nine tabs: 0 stands for every day, 1 to 7 for Monday to Sunday, and 8 for the advanced
// programme. The weekday positions agree with QDate::dayOfWeek(), so Wednesday is 3 in both.
QStringList dayTabs()
{
    return {QStringLiteral("Tous les jours"), QStringLiteral("Lundi"),    QStringLiteral("Mardi"),
            QStringLiteral("Mercredi"),       QStringLiteral("Jeudi"),    QStringLiteral("Vendredi"),
            QStringLiteral("Samedi"),         QStringLiteral("Dimanche"), QStringLiteral("Programmation avancée")};
}

QString slotCaption(int hour)
{
    // Both numbers are padded to two digits with zeros: hour 9 gives "09h - 10h". The last box of
    // the day, hour 23, reads "23h - 24h", because the end is not wrapped to 00.
    return QStringLiteral("%1h - %2h").arg(hour, 2, 10, QChar('0')).arg(hour + 1, 2, 10, QChar('0'));
}

// Puts the title in bold with the explanation on the line below. Both are inserted as HTML without
// escaping, which lets an explanation carry its own markup, such as the red text of the debug
// option. A literal < or & in a caption would have to be written as an entity.
QString htmlCaption(const QString &title, const QString &explanation)
{
    // Without an explanation the line break is left out too, so the caption has no empty second
    // line.
    if (explanation.isEmpty())
        return QStringLiteral("<B>") + title + QStringLiteral("</B>");
    return QStringLiteral("<B>") + title + QStringLiteral("</B><br>") + explanation;
}

// One row per global check box: its page, title, explanation and the Boolean it edits.
// OptionsDialog walks this table both to load and to apply, so a row is all a new AppSettings
// Boolean needs to take part. A Boolean left out of the table is not touched by those loops. The
// two purge rows have an empty explanation because theirs quotes the archive duration and is built
// by purgeAudioCaption and purgeLogCaption.
const QList<PrefCheck> &prefChecks()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid and callers can loop over it without copying the strings.
    static const QList<PrefCheck> checks = {
        {OptionsPage::Startup, QStringLiteral("Effectuer un test d'enregistrement audio"),
         QStringLiteral("Cette option, conseillée mais non obligatoire, permet dès le lancement du logiciel, de "
                        "s'assurer de l'absence de problème qui pourrait par la suite affecter les enregistrements "
                        "audio."),
         &AppSettings::AppStartDoWriteTest},
        {OptionsPage::Startup,
         QStringLiteral("Redémarrage automatique des enregistrements audio"),
         QStringLiteral("Si le redémarrage de Windows est consécutif à un plantage total du PC ou à une coupure "
                        "secteur, réactivation automatique de l'enregistreur audio si ce dernier était activé au "
                        "moment de la fermeture inopinée du logiciel."),
         &AppSettings::AppStartDoStartRec},
        {OptionsPage::Storage,
         QStringLiteral("Renommer les fichiers audio dont la durée est inférieure à une heure"),
         QStringLiteral("Si cette fonction est activée, les fichiers existants dont la date de création est comprise "
                        "dans la durée de l'archivage et qui ne constituent pas une heure entière (reprise d'un "
                        "enregistrement interrompu en plein milieu d'une tranche horaire) ne sont pas écrasés mais "
                        "renommés avant reprise de l'enregistrement."),
         &AppSettings::AudioFileRename},
        {OptionsPage::Storage, QStringLiteral("Purger automatiquement les fichiers audio anciens"),
         QString(), &AppSettings::AudioFilePurgeAuto},
        {OptionsPage::Storage,
         QStringLiteral("Purger automatiquement les fichiers de suivi (log) anciens"), QString(),
         &AppSettings::LogFilePurgeAuto},
        {OptionsPage::Storage,
         QStringLiteral("Activer la découpe automatique des fichiers audio (à chaque heure pleine)"),
         QStringLiteral("Si cette fonction est désactivée, un seul fichier audio est créé entre le début et la fin de "
                        "l'enregistrement. Attention dans ce cas à la taille du fichier si l'enregistrement dure "
                        "longtemps !"),
         &AppSettings::AudioFileAutoSplit},
        {OptionsPage::Storage, QStringLiteral("Contrôler la sonie des fichiers enregistrés"),
         QStringLiteral("La sonie (EBU R128) de chaque fichier est toujours notée dans l'historique ; si cette "
                        "option est activée, un fichier dont la sonie intégrée s'écarte de la cible de plus que la "
                        "tolérance donne un avertissement."),
         &AppSettings::LoudnessCheck},
        {OptionsPage::Storage, QStringLiteral("Afficher la sonie à court terme"),
         QStringLiteral("La sonie des trois dernières secondes du fichier en cours, à côté de l'indicateur de niveau."),
         &AppSettings::LoudnessShowShortTerm},
        {OptionsPage::Journal,
         QStringLiteral("Insérer évenements dans tableau des alarmes et défauts"), QString(),
         &AppSettings::LogInsertEventsToLogTable},
        {OptionsPage::Journal,
         QStringLiteral("Afficher le nom de l'enregistreur dans les lignes du journal des evenements"), QString(),
         &AppSettings::KorvanelNameShowName},
        {OptionsPage::Journal, QStringLiteral("Afficher le numéro de l'enregistreur"),
         QString(), &AppSettings::KorvanelNameShowIndex},
        {OptionsPage::System,
         QStringLiteral("Insérer message alerte \"Charge Processeur élevée\" dans le journal des évenements"),
         QStringLiteral("Notez que l'ajout d'une ligne dans le journal des évenements prend quelques ressources "
                        "supplémentaires. Il est déconseillé d'activer cette option si les surcharges CPU sont très "
                        "fréquentes."),
         &AppSettings::CpuOverloadLogInsertMsg},
        {OptionsPage::System,
         QStringLiteral("Arrêter temporairement les enregistrements en cours"),
         QStringLiteral("La mise en pause des enregistrements en cours permet de réduire la consommation CPU pendant "
                        "la période de surcharge, et peut éviter un blocage ou un plantage total du logiciel. D'un "
                        "autre côté, un décalage temporel de quelques secondes est créé à chaque pause. "
                        "L'enregistrement reprend si aucune surcharge CPU n'a lieu pendant au moins 5 secondes."),
         &AppSettings::CpuOverloadPauseRec},
        {OptionsPage::System,
         QStringLiteral("Afficher dans une boite de dialogue utilisateur tout message d'erreur système"),
         QStringLiteral("Quelque soit l'état de cette option, les messages d'erreur système sont toujours inclus dans "
                        "le journal des évenements."),
         &AppSettings::SystemErrShowUserMsg},
        {OptionsPage::Misc,
         QStringLiteral("Activer affichage graphe historique présence audio"),
         QStringLiteral("Ce graphe permet de visualiser le niveau BF des dernières secondes écoulées. Nécessite des "
                        "ressources processeur supplémentaires, ne pas activer sur un PC \"un peu juste\"."),
         &AppSettings::VuGraphEnabled},
        {OptionsPage::Misc,
         QStringLiteral("Raffraichir grille des fichiers audio enregistrés sur fin d'enregistrement"),
         QStringLiteral("Si cette option est activée, le raffraichissement de la grille des fichiers audio est "
                        "assuré à chaque fois qu'un enregistrement est terminé."),
         &AppSettings::RefreshAudioPlayerGridOnRecStop},
        {OptionsPage::Misc,
         QStringLiteral("Colorer différement le panneau de l'enregistreur quand un enregistrement est en cours"),
         QStringLiteral("Couleur Rouge-orangée si enregistrement en cours, couleur bleutée dans les autres cas."),
         &AppSettings::KorvanelPanelColorRec},
        {OptionsPage::Misc, QStringLiteral("Interdire la fermeture du logiciel"),
         QStringLiteral("Si cette option est activée, le logiciel refusera de se fermer avec les commande de "
                        "fermeture standard."),
         &AppSettings::appCloseForbidden},
        {OptionsPage::Misc, QStringLiteral("Activer le mode de debogage"),
         QStringLiteral("Si cette option est activée, le logiciel écrira des informations supplémentaires dans un "
                        "fichier \"debug.txt\". <FONT color=\"#FF0000\">N'activer cette fonction qu'en cas de "
                        "problème avec Korvanel !</FONT>"),
         &AppSettings::AppDebug},
    };
    return checks;
}

// The values are given by position, with the lowest allowed before the highest; swapping them
// would break std::clamp in the dialog. Here 1 to 365 days are allowed, so 0 cannot be entered.
PrefSpin backupDuration()
{
    return {"seBackupDurationInDays", OptionsPage::Storage,
            QStringLiteral("Nombre de jours d'archivage (par exemple 31 jours pour 1 mois, ou 92 jours pour 3 mois)"), 1,
            365};
}

// The limits apply to loading as well: a stored size of 2 is shown as 4, and 30 as 20.
PrefSpin logFaultsFontSize()
{
    return {"edLogFaultsFontSize", OptionsPage::Journal,
            QStringLiteral("Taille du texte dans le tableau des alarmes et avertissements"), 4, 20};
}

// The upper limit keeps the offset under one minute. OptionsDialog narrows this value to quint8
// when it applies it, so a limit above 255 would lose data there.
PrefSpin offsetHourChangeDetect()
{
    return {"seOffsetHourChangeDetect", OptionsPage::System,
            QStringLiteral("Décallage détection changement heure, en secondes "), 0, 59};
}

// Both ends are included, so an overlap of a full minute is possible, and 0 asks for none.
PrefSpin audioFileOverlap()
{
    return {"seAudioFileOverlapSeconds", OptionsPage::Storage,
            QStringLiteral("Chevauchement des fichiers audio au changement d'heure, en secondes "), 0, 60};
}

// The upper limit comes from the shared constant, so the dialog cannot ask for more recorders than
// the program allows. A change of that constant also concerns the fixed titles in recorderTabs().
PrefSpin recorderCount()
{
    return {"seRecorderCount", OptionsPage::Startup,
            QStringLiteral("Nombre d'enregistreurs (une entrée audio chacun), pris en compte au prochain démarrage du logiciel"), 1,
            MaxRecorderCount};
}

// LUFS are counted down from digital full scale, hence no positive target. The lower end, -70, is
// also the absolute gate of the EBU R128 measurement, below which sound is not counted in
// integrated loudness.
PrefSpin loudnessTarget()
{
    return {"seLoudnessTarget", OptionsPage::Storage, QStringLiteral("Cible de sonie, en LUFS"), -70, 0};
}

// A distance on either side of the target, so it is not negative. With a target of -23 LUFS and a
// tolerance of 1 LU, files from -24 to -22 LUFS raise no warning.
PrefSpin loudnessTolerance()
{
    return {"seLoudnessTolerance", OptionsPage::Storage, QStringLiteral("Tolérance autour de la cible, en LU"), 0, 20};
}

// Unlike the other spin boxes this one belongs to a recorder's mail settings, not to the global
// preferences, so OptionsDialog limits it in setMailCountLimit and not in loadView. The minimum is
// 1; stopping mails altogether is the task of the separate active box.
PrefSpin mailCountLimit()
{
    return {"seComNetMailsCountLimitValue", OptionsPage::Mails, QStringLiteral("Nombre max de mails"), 1, 1000};
}

// Takes the number of days as an argument so that the caption follows the spin box while the
// operator edits it, before OK. The bold title repeats the one in prefChecks(), and the two have
// to be changed together.
QString purgeAudioCaption(int days)
{
    return QStringLiteral("<B>Purger automatiquement les fichiers audio anciens</B><br>Si cette fonction est activée, "
                          "les fichiers audio dont l'âge est supérieur à un cycle d'enregistrement (")
        + QString::number(days) + QStringLiteral(" jours) sont supprimés automatiquement.");
}

// Quotes the same duration as the audio caption, since one setting covers both kinds of file; its
// title is likewise repeated in prefChecks().
QString purgeLogCaption(int days)
{
    return QStringLiteral("<B>Purger automatiquement les fichiers de suivi (log) anciens</B><br>Si cette fonction est "
                          "activée, les fichiers de suivi (log) dont l'âge est supérieur à un cycle d'enregistrement (")
        + QString::number(days) + QStringLiteral(" jours) sont supprimés automatiquement.");
}

// Shows how a journal line will look, with a fixed sample date and message. For the name "Studio",
// the line is "12/10/2006 - 14:00:00 : Studio - Démarrage enregistrement..."; with showName off,
// "Studio - " is dropped, separator included.
QString namePreview(const QString &name, bool showName)
{
    return QStringLiteral("12/10/2006 - 14:00:00 : ") + (showName ? name + QStringLiteral(" - ") : QString())
        + QStringLiteral("Démarrage enregistrement...");
}

// When the channels are linked, the left-hand fields serve both, and the label says so.
QString silenceLeftLabel(bool linked)
{
    return linked ? QStringLiteral("Paramètres pour les voies Gauche et Droite")
                  : QStringLiteral("Paramètres pour la voie Gauche");
}

// The angle brackets belong to the visible text. It has to be shown as plain text, because an HTML
// renderer would take the whole label for a tag.
QString silenceRightLabel(bool linked)
{
    return linked ? QStringLiteral("<Paramètres non utilisés>") : QStringLiteral("Paramètres pour la voie Droite");
}

QString programmePageLabel()
{
    return QStringLiteral("Cette page d'option permet de spécifier les heures durant lesquelles les enregistrements "
                          "audio doivent avoir lieu.");
}

QString startupPageLabel() { return QStringLiteral("Actions à effectuer au démarrage du logiciel"); }

// Contains markup, so it needs a control that renders rich text; shown as plain text, the tags
// would appear.
QString storageAdvice()
{
    return QStringLiteral("<B>Conseil :</B> pour enregistrer en temps réel 24h/24, utilisez de préférence un disque "
                          "physique dédié aux données (interne ou externe) plutôt que le disque système.");
}

// The threshold text comes first and the duration text second. They describe one rule together:
// the level must stay below the threshold for the whole duration, and a single rise above it
// restarts the count.
QStringList silencePageLabels()
{
    return {QStringLiteral("Le paramètre <B>Seuil</B> correspond au niveau audio au dessous duquel le logiciel "
                           "commence à compter les secondes. Tout signal BF qui repasse au-dessus de ce seuil remet le "
                           "compteur à zéro."),
            QStringLiteral("Le paramètre <B>Durée</B> correspond au nombre de secondes pendant lesquelles le niveau "
                           "audio doit rester au-dessous du seuil spécifié ci-avant, pour que cela soit considéré comme "
                           "un défaut.")};
}

QString journalGroup() { return QStringLiteral("Gestion des messages d'evenements"); }

QString journalPageLabel()
{
    return QStringLiteral("Sur un PC ancien devant tourner 24h/24h, il peut être nécessaire de désactiver "
                          "l'enregistrement des évenements pour réduire au strict minimum la charge processeur et "
                          "l'occupation en mémoire vive (RAM).");
}

QString logInsertEventsToLogText()
{
    return QStringLiteral("Insérer évenements dans journal des évenements et des défauts");
}

// The 95 % and the 5 seconds are written into the sentence and not taken from a constant, so a
// change to the overload detection must be repeated here by hand.
QString systemRemark()
{
    return QStringLiteral("<B>Remarque </B>: la charge CPU correspond au taux d'utilisation du processeur. Est "
                          "considéré ici comme charge CPU élevée, un taux d'utilisation du processeur de 95% ou plus "
                          "pendant au moins 5 secondes consécutives. Une surcharge CPU peut survenir de temps en "
                          "temps, mais si elle devient trop fréquente, c'est que le PC utilisé n'est pas adapté pour "
                          "utiliser Korvanel.");
}

QString multiInstanceGroup() { return QStringLiteral("Multi-instances"); }

QString multiInstanceLabel()
{
    return QStringLiteral("Utiliser une valeur différente de 0 uniquement si plusieures instances de Korvanel doivent "
                          "être démarrées en même temps (une valeur différente pour chaque instance).");
}

QString testMailButton() { return QStringLiteral("Envoyer mail pour test"); }

QString silenceActiveTitle() { return QStringLiteral("Activer la détection de silence"); }
QString silenceLinkTitle() { return QStringLiteral("Analyser à l'identique les voies audio Gauche et Droite"); }

QString silenceAlwaysAnalyseTitle()
{
    return QStringLiteral("Effectuer aussi la surveillance quand l'enregistreur est actif mais n'enregistre pas ");
}

QString thresholdLabel() { return QStringLiteral("Seuil (en dB)"); }
QString durationLabel() { return QStringLiteral("Durée (en secondes)"); }

// Uses htmlCaption to look like the boxes of prefChecks(). It cannot be a row of that table, whose
// fields point into AppSettings, because each recorder has its own mail switch.
QString mailsActiveCaption()
{
    return htmlCaption(QStringLiteral("Activer l'envoi des mails"),
                       QStringLiteral("Cette fonction permet l'envoi automatique de mails en cas d'incidents tels que "
                                      "détection absence audio."));
}

QString mailsCountLimitTitle()
{
    return QStringLiteral("Limiter le nombre d'envoi de mails par jour (reset à minuit)");
}

// Lists the text fields to offer, so that a loop can pair each one with its label from
// mailTextLabel and its value from mailTextField. A new MailText has to be added here and in that
// switch.
QList<MailText> mailTexts()
{
    return {MailText::Host, MailText::Username, MailText::Password, MailText::FromAddress, MailText::ToAddresses,
            MailText::Subject};
}

QString mailEncryptionLabel() { return QStringLiteral("Chiffrement de la connexion"); }

// The position is the stored value: OptionsDialog writes the index into SMTPEncryption. Reordering
// the items would change the meaning of settings already saved, and a new item is safest at the
// end.
QStringList mailEncryptionItems()
{
    return {QStringLiteral("STARTTLS si le serveur le propose"), QStringLiteral("TLS exigé"), QStringLiteral("Aucun")};
}

// The index of "Aucun" in mailEncryptionItems(); the two must stay in step. OptionsDialog compares
// against it to disable the certificate check, so a wrong number would disable that box for
// another choice.
int mailEncryptionNone() { return 2; }

QString mailVerifyCertificateCaption() { return QStringLiteral("Vérifier le certificat du serveur"); }

// Concerns the first and last items of mailEncryptionItems(): without encryption, or when the
// server does not offer STARTTLS, the password would travel in the clear.
QString mailAllowPlainLoginCaption()
{
    return QStringLiteral("Autoriser l'envoi du mot de passe sur une connexion non chiffrée");
}

QString mailTextLabel(MailText text)
{
    // There is no default case, so compilers that check enum switches can report a MailText
    // without a label.
    switch (text) {
    case MailText::Host: return QStringLiteral("Serveur Mails sortants (Host SMTP)");
    case MailText::Username: return QStringLiteral("Nom d'utilisateur");
    case MailText::Password: return QStringLiteral("Mot de passe");
    case MailText::FromAddress: return QStringLiteral("Adresse mail \"de retour\"");
    // The semicolon is a format promised to the operator; code that splits the recipients has to
    // use the same separator.
    case MailText::ToAddresses:
        return QStringLiteral("Destinataires (si plusieurs destinataires, séparer chaque adresse avec un point-virgule)");
    case MailText::Subject: return QStringLiteral("Préfixe Objet du message");
    }
    // Reached only for a value that matches no case; the label is then empty.
    return {};
}

}
