// RTF journal files: what we write reads back line for line with its colour, an outside reader
// sees the same text, RTF from other programs opens, and damaged input never crashes the reader.
#include "journal/RtfReader.h"
#include "journal/RtfWriter.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QList<RichLine> kJournal = {
    {QStringLiteral("--------------------------------------------"), 0x000000},
    {QStringLiteral("05/03/2016, 14:07:09 : [-] Création fichier (lancement application)."), 0x000000},
    {QStringLiteral("05/03/2016, 14:08:00 : [Début Défaut] Silence détecté : voie gauche"), 0xFF0000},
    {QStringLiteral("05/03/2016, 14:10:10 : [Fin Défaut] Silence terminé, Durée = 00:02:10"), 0x008000},
    {QStringLiteral("05/03/2016, 14:11:00 : [Avertissement] Espace disque < 1 GO ; « œuvre » €"), 0x800000},
    {QStringLiteral("Accolades {x} \\ barre, tab\there, ellipsis \u2026, arrow \u2192, mic \U0001F399"), 0x123456},
    {QString(), 0x000000},
    {QStringLiteral("Dernière ligne"), 0x000000},
};

QString fixture(const char *name)
{
    return QStringLiteral(KORVANEL_JOURNAL_FIXTURES "/") + QLatin1String(name);
}

QStringList texts(const QList<RichLine> &lines)
{
    QStringList out;
    for (const RichLine &l : lines)
        out << l.text;
    return out;
}

quint32 colorOfLineContaining(const QList<RichLine> &lines, const QString &part)
{
    for (const RichLine &l : lines) {
        if (l.text.contains(part))
            return l.color;
    }
    return 0xFFFFFFFF;
}
}

// Catches lines, colours, accents or escapes lost or altered between our writer and our reader.
TEST(Rtf, WrittenJournalReadsBackWithColours)
{
    const QByteArray rtf = RtfWriter::document(kJournal);
    EXPECT_TRUE(rtf.contains("MS Sans Serif"));
    EXPECT_TRUE(rtf.contains("\\fs16"));
    EXPECT_EQ(RtfReader::parse(rtf), kJournal);
}

// Catches files that only our own reader understands: unrtf must find the same French text and colours.
TEST(Rtf, OutsideReaderSeesTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Log_05-03-2016.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RtfWriter::document(kJournal));
    f.close();
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    ASSERT_TRUE(unrtf.waitForFinished(20000));
    const QString out = QString::fromUtf8(unrtf.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Cr&eacute;ation fichier (lancement application)."))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<font color=\"#ff0000\">05/03/2016, 14:08:00 : [D&eacute;but D&eacute;faut]")));
    EXPECT_TRUE(out.contains(QStringLiteral("<font color=\"#008000\">05/03/2016, 14:10:10 : [Fin D&eacute;faut]")));
    EXPECT_TRUE(out.contains(QStringLiteral("&laquo; &oelig;uvre &raquo; &euro;")));
}

struct ReaderCase {
    const char *what;
    const char *rtf;
    QList<RichLine> expected;
};

// Catches misreadings of the RTF constructs other programs use: each snippet gives exactly its lines.
TEST(Rtf, ReaderHandlesOrdinaryConstructs)
{
    const char *head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1 Arial;}}"
                       "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                       "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Titre cach\\'e9}{\\author Moi}}"
                       "{\\*\\generator Essai 1.0;}\\pard ";
    const QList<ReaderCase> cases = {
        {"hex escapes in cp1252", "caf\\'e9 \\'80 \\'9c\\par}", {{QStringLiteral("café € œ"), 0}}},
        {"unicode with fallback", "\\u233?t\\u-3913?\\par}", {{QStringLiteral("ét\uF0B7"), 0}}},
        {"uc2 skips two fallback bytes", "{\\uc2\\u8364\\'80\\'80 x}\\par}", {{QStringLiteral("€ x"), 0}}},
        {"uc0 skips nothing", "{\\uc0\\u233 e}\\par}", {{QStringLiteral("ée"), 0}}},
        {"colour by cf, kept per paragraph", "{\\cf1 rouge}\\par\\cf2 bleu\\par noir?\\par}",
         {{QStringLiteral("rouge"), 0xFF0000}, {QStringLiteral("bleu"), 0x0000FF}, {QStringLiteral("noir?"), 0x0000FF}}},
        {"plain resets colour", "\\cf1 a\\par\\plain b\\par}", {{QStringLiteral("a"), 0xFF0000}, {QStringLiteral("b"), 0}}},
        {"line and par", "un\\line deux\\par\\par trois}",
         {{QStringLiteral("un"), 0}, {QStringLiteral("deux"), 0}, {QString(), 0}, {QStringLiteral("trois"), 0}}},
        {"nested groups and formatting", "{\\b gras {\\i et \\ul italique}} fin\\par}",
         {{QStringLiteral("gras et italique fin"), 0}}},
        {"escaped specials and symbols", "\\{a\\} \\\\ b\\~c\\emdash d\\tab e\\ldblquote f\\rdblquote\\par}",
         {{QStringLiteral("{a} \\ b\u00A0c\u2014d\te\u201Cf\u201D"), 0}}},
        {"unknown starred destination skipped", "a{\\*\\unknowndest hidden {nested}}b\\par}", {{QStringLiteral("ab"), 0}}},
        {"fields show their result only", "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt lien}}\\par}",
         {{QStringLiteral("lien"), 0}}},
        {"binary data skipped", "a{\\pict\\bin4 \\}{}}b\\par}", {{QStringLiteral("ab"), 0}}},
        {"negative and huge parameters", "\\fi-360\\li99999999999999 x\\par}", {{QStringLiteral("x"), 0}}},
        {"last paragraph without par", "fin}", {{QStringLiteral("fin"), 0}}},
        {"cf beyond the table is black", "\\cf9 x\\par}", {{QStringLiteral("x"), 0}}},
    };
    for (const ReaderCase &c : cases)
        EXPECT_EQ(RtfReader::parse(QByteArray(head) + c.rtf), c.expected) << c.what;
}

// Catches an RTF reader that only reads its own files: LibreOffice's export keeps text and colours.
TEST(Rtf, OpensLibreOfficeRtf)
{
    QList<RichLine> lines;
    ASSERT_TRUE(RtfReader::readFile(fixture("libreoffice-colours.rtf"), lines));
    const QString all = texts(lines).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Démarrage de l'enregistrement à 14h00"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Gras et italique : « guillemets » – tiret € œuvre")));
    EXPECT_TRUE(all.contains(QStringLiteral("Accolades {ici} et barre \\ oblique")));
    EXPECT_FALSE(all.contains(QStringLiteral("Times New Roman")));
    EXPECT_EQ(colorOfLineContaining(lines, QStringLiteral("silence détecté")), 0xFF0000u);
    EXPECT_EQ(colorOfLineContaining(lines, QStringLiteral("Fin Défaut")), 0x008000u);
}

// Catches \uN or list handling mistakes on pandoc's RTF.
TEST(Rtf, OpensPandocRtf)
{
    QList<RichLine> lines;
    ASSERT_TRUE(RtfReader::readFile(fixture("pandoc-notes.rtf"), lines));
    const QString all = texts(lines).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Journal d’exploitation"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Réouverture fichier après coupure : été 2016, noël, œuvre, € 12.")));
    EXPECT_TRUE(all.contains(QStringLiteral("deuxième élément")));
    EXPECT_TRUE(all.contains(QStringLiteral("accolades {ici} et une barre \\ oblique")));
}

// Catches crashes or lost lines on a file cut short: every prefix reads, and each full paragraph
// before the cut is intact.
TEST(Rtf, TruncatedFileGivesWhatCouldBeRead)
{
    const QByteArray rtf = RtfWriter::document(kJournal);
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        const QList<RichLine> lines = RtfReader::parse(rtf.left(n));
        const qsizetype complete = rtf.left(n).count("\\par\r\n");
        ASSERT_GE(lines.size(), complete);
        for (qsizetype i = 0; i < complete; ++i)
            ASSERT_EQ(lines[i], kJournal[i]) << "prefix " << n;
    }
}

// Catches crashes, hangs or runaway memory on garbage: random bytes, deep nesting, dangling escapes.
TEST(Rtf, GarbageNeverCrashes)
{
    QRandomGenerator rng(42);
    const QByteArray alphabet = "{}\\'*uc0123456789abcdefpar; \r\n\x80\xff";
    for (int round = 0; round < 300; ++round) {
        QByteArray junk = "{\\rtf1 ";
        const int size = int(rng.bounded(2000));
        for (int i = 0; i < size; ++i)
            junk += alphabet[int(rng.bounded(int(alphabet.size())))];
        RtfReader::parse(junk);
        QByteArray binary(size, Qt::Uninitialized);
        for (char &b : binary)
            b = char(rng.bounded(256));
        RtfReader::parse(binary);
    }
    const QList<RichLine> deep = RtfReader::parse("{\\rtf1 " + QByteArray(100000, '{') + "deep\\par" + QByteArray(100000, '}'));
    ASSERT_EQ(deep.size(), 1);
    EXPECT_EQ(deep[0].text, QStringLiteral("deep"));
    for (const char *dangling : {"{\\rtf1 a\\", "{\\rtf1 a\\'", "{\\rtf1 a\\'4", "{\\rtf1 \\u", "{\\rtf1 \\bin99999 x"})
        RtfReader::parse(dangling);
}

// Catches a reader that loads a huge file whole: only the bounded head is read.
TEST(Rtf, HugeFileReadIsBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi ");
    const QByteArray para = QByteArray(90, 'x') + "\\par\r\n";
    for (int i = 0; i < 10000; ++i)
        f.write(para);
    f.close();
    QList<RichLine> lines;
    ASSERT_TRUE(RtfReader::readFile(path, lines, 100 * para.size()));
    EXPECT_LE(lines.size(), 101);
    EXPECT_GE(lines.size(), 99);
}

// Catches a non-RTF file shown as nothing or as one run-on line: it opens as plain text.
TEST(Rtf, PlainTextOpensLineByLine)
{
    const QList<RichLine> lines = RtfReader::parse("première ligne\r\nseconde\n");
    EXPECT_EQ(texts(lines), QStringList({QStringLiteral("première ligne"), QStringLiteral("seconde")}));
}
