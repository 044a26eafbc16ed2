// The settings file layer: the profile semantics operators rely on, and files that are corrupt or
// read-only.
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
class IniFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("Korvanel.ini"); }
    void write(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray contents() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

struct LocaleGuard {
    explicit LocaleGuard(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};
}

// Catches case-sensitive names, lost comments or keys of other sections, and a rewrite that
// reorders the lines.
TEST_F(IniFileTest, WritesOnlyTheNamedKeyAndKeepsTheRest)
{
    write("; réglages\n[fmMain]\nLeft=10\n[SYSTEM]\nAppDebug=0\nUnknown=garde\n");
    IniFile ini(path());
    EXPECT_FALSE(ini.readBool("system", "appdebug", true));
    ini.writeBool("System", "APPDEBUG", true);
    ini.writeString("Rec1", "Name", "Studio été");
    ASSERT_TRUE(ini.save());
    QStringList lines = QString::fromUtf8(contents()).split('\n');
    lines.removeAll(QString());
    EXPECT_EQ(lines, (QStringList{"; réglages", "[fmMain]", "Left=10", "[SYSTEM]", "AppDebug=1", "Unknown=garde",
                                  "[Rec1]", "Name=Studio été"}));
    EXPECT_EQ(IniFile(path()).readString("rec1", "NAME", ""), "Studio été");
}

// Catches a missing file that fails instead of reading as empty, or a first write that does not
// create it owner-only.
TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesItOwnerOnly)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("System", "LogFaultsFontSize", 7), 7);
    EXPECT_FALSE(ini.hasKey("System", "FirstUse"));
    ini.writeBool("System", "FirstUse", false);
    ASSERT_TRUE(ini.save());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(contents(), "[System]\nFirstUse=0\n");
}

// Catches Booleans that only accept "1", decimal-only integers and values that do not convert
// leaking into settings instead of the default.
TEST_F(IniFileTest, ValueEncodings)
{
    write("[S]\nb0=0\nb1=1\nb5=5\nbneg=-2\nbtxt=oui\nhex=0x1F\nhex2=0X10\nbad=12abc\nempty=\nbig=99999999999\n");
    IniFile ini(path());
    struct BoolCase { const char *key; bool def; bool expected; };
    for (const BoolCase &c : {BoolCase{"b0", true, false}, {"b1", false, true}, {"b5", false, true},
                              {"bneg", false, true}, {"btxt", true, true}, {"btxt", false, false},
                              {"absent", true, true}})
        EXPECT_EQ(ini.readBool("S", c.key, c.def), c.expected) << c.key;
    EXPECT_EQ(ini.readInteger("S", "hex", 0), 31);
    EXPECT_EQ(ini.readInteger("S", "HEX2", 0), 16);
    EXPECT_EQ(ini.readInteger("S", "bad", 42), 42);
    EXPECT_EQ(ini.readInteger("S", "empty", 42), 42);
    EXPECT_EQ(ini.readInteger("S", "big", 42), 42);
    EXPECT_EQ(ini.readString("S", "empty", "def"), "");
}

// Catches reals written or read with a fixed separator instead of the locale's.
TEST_F(IniFileTest, RealsFollowTheLocale)
{
    {
        LocaleGuard fr("fr_FR");
        IniFile ini(path());
        ini.writeFloat("Rec1", "Thres", -30.0);
        ini.writeFloat("Rec1", "Half", -12.5);
        ASSERT_TRUE(ini.save());
        EXPECT_TRUE(contents().contains("Thres=-30\n"));
        EXPECT_TRUE(contents().contains("Half=-12,5\n"));
        EXPECT_DOUBLE_EQ(IniFile(path()).readFloat("Rec1", "Half", 0), -12.5);
    }
    LocaleGuard c("C");
    EXPECT_DOUBLE_EQ(IniFile(path()).readFloat("Rec1", "Half", 1.0), 1.0);   // "-12,5" is no number here
    write("[Rec1]\nHalf=-12.5\n");
    EXPECT_DOUBLE_EQ(IniFile(path()).readFloat("Rec1", "Half", 1.0), -12.5);
}

// Catches a crash or a hang on garbage, a huge line or keys without "=", and garbage that
// leaks into settings. A file over 1 MiB is not read and never overwritten.
TEST_F(IniFileTest, CorruptFilesReadAsDefaults)
{
    QByteArray garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.append(char((i * 7919) % 256));
    const QByteArray hugeLine = "[System]\nAppDebug=" + QByteArray(4 * 1024 * 1024, 'x') + "\n";
    const QByteArray noEquals = "[System]\nAppDebug\nLogFaultsFontSize 9\n[Rec1\nName=A\n";
    for (const QByteArray &bytes : {garbage, hugeLine, noEquals}) {
        write(bytes);
        IniFile ini(path());
        EXPECT_FALSE(ini.readBool("System", "AppDebug", false));
        EXPECT_EQ(ini.readInteger("System", "LogFaultsFontSize", 7), 7);
        const bool huge = bytes.size() > 1024 * 1024;
        EXPECT_EQ(ini.loadRefused(), huge);
        ini.writeString("System", "IniWriteTest", "OK");
        EXPECT_EQ(ini.save(), !huge);
        EXPECT_EQ(IniFile(path()).readString("System", "IniWriteTest", ""), huge ? "" : "OK");
    }
}

// Catches a byte-order mark inside the file (two files joined together) that hides the section
// header it precedes, so that the second file's keys land in the first file's section.
TEST_F(IniFileTest, ByteOrderMarksInsideTheFileHideNothing)
{
    write("\xEF\xBB\xBF[System]\nAppDebug=1\n\xEF\xBB\xBF[Rec1]\nName=Studio\n   \xEF\xBB\xBFStereo=0\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Rec1", "Name", "none"), "Studio");
    EXPECT_EQ(ini.readString("System", "Name", "none"), "none");
    EXPECT_EQ(ini.readInteger("Rec1", "Stereo", 1), 0);
    ini.writeBool("System", "AppDebug", false);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile(path()).readString("Rec1", "Name", "none"), "Studio");
}

// Catches a key name with a line break or "=" (a drive's key holds its mount point) that breaks its
// line in two: the key would read back as missing, and the file gain a stray line with every save.
TEST_F(IniFileTest, KeyNamesStayOnOneLine)
{
    const QString oddKey = QStringLiteral("Drive_/media/a\nb=c_LowLimitValue");
    for (int save = 0; save < 3; ++save) {
        IniFile ini(path());
        ini.writeInteger("System", oddKey, 250);
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(IniFile(path()).readInteger("System", oddKey, 100), 250);
    EXPECT_EQ(contents().count("LowLimitValue"), 1);
}

// Catches a read-only file that gets replaced (a rename would succeed even so) or whose values
// stop loading.
TEST_F(IniFileTest, ReadOnlyFileIsLoadedButNeverWritten)
{
    write("[System]\nAppDebug=1\n");
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    IniFile ini(path());
    EXPECT_TRUE(ini.readBool("System", "AppDebug", false));
    ini.writeBool("System", "AppDebug", false);
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(contents(), "[System]\nAppDebug=1\n");
}

// Catches a save on a full disk that replaces the settings with an empty file (the new content
// failed to reach the disk, the rename went ahead anyway): the old file stays, the save says false.
TEST_F(IniFileTest, FullDiskKeepsTheOldFile)
{
    const QString disk = dir.filePath("disk");
    QDir().mkpath(disk);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "a small drive cannot be mounted here (needs root)";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{disk};
    const QString file = disk + "/Korvanel.ini";
    {
        IniFile ini(file);
        ini.writeString("Rec1", "OutputFormat", "5");
        ASSERT_TRUE(ini.save());
    }
    QFile ballast(disk + "/ballast");
    ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
    while (ballast.write(QByteArray(4096, 'x')) > 0 && ballast.flush()) {
    }
    IniFile ini(file);
    ini.writeString("System", "IniWriteTest", "OK");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(IniFile(file).readString("Rec1", "OutputFormat", ""), "5");
}

// Catches a value with a line break that would smuggle a key of its own into the file.
TEST_F(IniFileTest, ValuesStayOnOneLine)
{
    IniFile ini(path());
    ini.writeString("Rec1", "Name", "A\r\n[System]\r\nsAppCloseForbiden=1");
    ASSERT_TRUE(ini.save());
    IniFile back(path());
    EXPECT_FALSE(back.readBool("System", "sAppCloseForbiden", false));
    EXPECT_EQ(back.readString("Rec1", "Name", ""), "A  [System]  sAppCloseForbiden=1");
}

// Catches blanks at either end of a value lost by a save and a load (the default mail subject
// prefix ends with one), quotes of a value eaten by the reading, and a quoted value read with its
// quotes where a Windows profile drops them.
TEST_F(IniFileTest, ValuesKeepTheirBlanksAndQuotes)
{
    const QStringList values = {"Korvanel - Info incident ", "  deux blancs devant", " ", "\"cité\"", "a \"b\" c",
                                "\"", "\"\"", "fin\" ", ""};
    {
        IniFile ini(path());
        for (int i = 0; i < values.size(); ++i)
            ini.writeString("Rec1", QString("V%1").arg(i), values[i]);
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(ini.readString("Rec1", QString("V%1").arg(i), "?"), values[i]) << "before the save: " << i;
        ASSERT_TRUE(ini.save());
    }
    EXPECT_TRUE(contents().contains("V0=\"Korvanel - Info incident \"\n"));
    EXPECT_TRUE(contents().contains("V4=a \"b\" c\n"));
    IniFile back(path());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.readString("Rec1", QString("V%1").arg(i), "?"), values[i]) << i;

    write("[Rec1]\nA=  sans guillemets  \nB=\"  avec  \"\n");
    IniFile hand(path());
    EXPECT_EQ(hand.readString("Rec1", "A", ""), "sans guillemets");
    EXPECT_EQ(hand.readString("Rec1", "B", ""), "  avec  ");
}

// Catches a key found twice that reads as its last line (a Windows profile reads the first), a
// write of it that leaves the other line to win at the next load, and duplicated lines dropped.
TEST_F(IniFileTest, DuplicatedKeyReadsAsTheFirst)
{
    write("[Rec1]\nName=Premier\nStereo=0\nNAME=Second\nAutre=x\nautre=y\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Rec1", "Name", ""), "Premier");
    EXPECT_EQ(ini.readString("rec1", "name", ""), "Premier");
    EXPECT_EQ(ini.readString("Rec1", "Autre", ""), "x");
    ini.writeString("Rec1", "Name", "Nouveau");
    ASSERT_TRUE(ini.save());
    IniFile back(path());
    EXPECT_EQ(back.readString("Rec1", "Name", ""), "Nouveau");
    EXPECT_EQ(back.readString("Rec1", "Autre", ""), "x");
    EXPECT_EQ(back.readString("Rec1", "Stereo", ""), "0");
    EXPECT_TRUE(contents().contains("=Second\n"));   // the lines beyond the first stay, as Windows leaves them
    EXPECT_TRUE(contents().contains("=y\n"));
}
