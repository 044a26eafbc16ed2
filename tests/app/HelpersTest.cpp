// The small helpers every subsystem relies on, and the recorder accessors.
#include "AppFixture.h"
#include "app/AppHome.h"
#include "app/MainPresenter.h"
#include "common/Misc.h"
#include "common/ScreenFit.h"
#include "recording/Recorders.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {
std::string rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct LocaleGuard {
    explicit LocaleGuard(const char *name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// Relative luminance of a 0xRRGGBB colour, as screen readability guidelines define it.
double luminance(Rgb c)
{
    const auto channel = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

double contrastRatio(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}

// Catches a weekday numbering that starts on Sunday or at 0.
TEST(Misc, DayIndexRunsMondayToSunday)
{
    EXPECT_EQ(dayIndex(encodeDayNumberTime(2024, 3, 4)), 1);    // Monday
    EXPECT_EQ(dayIndex(encodeDayNumberTime(2024, 3, 10)), 7);   // Sunday
    EXPECT_EQ(dayIndex(encodeDayNumberTime(2024, 3, 10, 23, 59, 59)), 7);
}

// Catches a separator fix that ignores the locale or accepts text that is no number.
TEST(Misc, FixDecimalTextFollowsTheLocale)
{
    struct Case { const char *locale; QString in; QString out; bool ok; };
    const Case cases[] = {
        {"fr_FR", "-12.5", "-12,5", true}, {"fr_FR", "-12,5", "-12,5", true}, {"C", "-12,5", "-12.5", true},
        {"C", "", "", true}, {"fr_FR", "abc", "abc", false}, {"C", "1.2.3", "1.2.3", false},
    };
    for (const Case &c : cases) {
        LocaleGuard guard(c.locale);
        QString s = c.in;
        EXPECT_EQ(fixDecimalText(s), c.ok) << c.locale << " " << c.in.toStdString();
        EXPECT_EQ(s, c.out) << c.locale << " " << c.in.toStdString();
    }
}

// Catches a split that keeps blanks, splits at the last separator or reports half a pair as whole.
TEST(Misc, SplitPairTrimsAndNeedsBothSides)
{
    QString left, right;
    EXPECT_TRUE(splitPair(" Start = 08:00:00 ", "=", left, right));
    EXPECT_EQ(left, "Start");
    EXPECT_EQ(right, "08:00:00");
    EXPECT_TRUE(splitPair("a=b=c", "=", left, right));
    EXPECT_EQ(right, "b=c");
    EXPECT_FALSE(splitPair("no separator", "=", left, right));
    EXPECT_TRUE(left.isEmpty() && right.isEmpty());
    EXPECT_FALSE(splitPair("key=", "=", left, right));
}

// Catches a wrong day fraction or a month read from the wrong field.
TEST(Misc, DurationsAndMonths)
{
    EXPECT_DOUBLE_EQ(msToDayFraction(43200000), 0.5);
    EXPECT_EQ(currentMonth(QDateTime(QDate(2024, 11, 2), QTime(1, 0))), 11);
    EXPECT_EQ(currentMonth(QDateTime()), 0);
    EXPECT_DOUBLE_EQ(encodeDayNumberTime(1899, 12, 30, 12), 0.5);
    EXPECT_EQ(toQDateTime(encodeDayNumberTime(2024, 2, 29, 23, 59, 59)), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
}

// Catches a journal prefix shown when the name option is off, or a rename that forgets the actions.
TEST(Recorder, NamePrefixAndRename)
{
    AppFixture f;
    KorvanelApp &app = *f.app;
    app.recorder().setName(firstRecorder(app), "Antenne");
    EXPECT_EQ(firstRecorder(app).namePrefix(app.userPrefs()), "");
    app.userPrefs().KorvanelNameShowName = true;
    EXPECT_EQ(firstRecorder(app).namePrefix(app.userPrefs()), "Antenne - ");
    EXPECT_EQ(app.view().get().recorders[0].startCaption, "Démarrer Antenne");
    EXPECT_EQ(app.view().get().recorders[0].stopCaption, "Arrêter Antenne");
    app.recorder().setName(firstRecorder(app), "");
    EXPECT_EQ(app.view().get().recorders[0].caption, "");
    EXPECT_EQ(app.view().get().recorders[0].startCaption, "Démarrer ");
}

// Catches activity or recording flags read from the wrong recorder.
TEST(Recorder, ActivityQueries)
{
    AppFixture f;
    KorvanelApp &app = *f.app;
    EXPECT_FALSE(app.recorders().anyActive());
    firstRecorder(app).run.activate();
    EXPECT_TRUE(app.recorders().anyActive());
    EXPECT_FALSE(app.recorders().anyRecording());
    firstRecorder(app).run.startRecording();
    EXPECT_TRUE(app.recorders().anyRecording());
}

// Catches recorders numbered from 0 or out of order, a look-up that answers for a number no
// recorder has, and questions about all recorders that only look at the first.
TEST(Recorders, NumberedFromOneAndAskedAllTogether)
{
    Recorders recorders(3, AudioCtlFactory{});
    ASSERT_EQ(recorders.count(), 3);
    int expected = 1;
    for (const Recorder &rec : recorders)
        EXPECT_EQ(rec.number, expected++);
    const std::vector<RecorderData *> data = recorders.data();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[2], recorders.find(3));
    EXPECT_EQ(recorders.find(0), nullptr);
    EXPECT_EQ(recorders.find(4), nullptr);
    EXPECT_THROW(recorders.at(4), std::out_of_range);

    EXPECT_FALSE(recorders.anyActive());
    recorders.at(3).run.activate();
    EXPECT_TRUE(recorders.anyActive());
    EXPECT_FALSE(recorders.anyRecording());
    recorders.at(3).run.startRecording();
    EXPECT_TRUE(recorders.anyRecording());
}

// Catches a view that emits when nothing changed (a repaint storm) or misses a change.
TEST(MainViewState, EmitsOncePerRealChange)
{
    MainViewState state;
    int emitted = 0;
    QObject::connect(&state, &MainViewState::changed, [&] { ++emitted; });
    state.update([](MainView &v) { v.mainStatus = "X"; });
    state.update([](MainView &v) { v.mainStatus = "X"; });
    EXPECT_EQ(emitted, 1);
}

// Catches a window opened partly off the screen: a placement saved on a larger or another screen, a
// default size taller than the screen, or an area that does not start at 0,0 (a panel on the left
// or top); also a placement already inside that is moved or resized all the same.
TEST(ScreenFit, PlacementIsShrunkThenMovedInsideTheArea)
{
    struct Case { QRect placement; QRect available; QRect expected; };
    const QRect screen(0, 0, 1280, 1024);
    const QRect belowPanel(64, 30, 1216, 994);   // 1280x1024 less a panel on the left and one on top
    const Case cases[] = {
        {{100, 100, 760, 720}, screen, {100, 100, 760, 720}},      // inside: left as it is
        {{100, 319, 760, 720}, screen, {100, 304, 760, 720}},      // bottom out: moved up
        {{900, 100, 760, 720}, screen, {520, 100, 760, 720}},      // right out: moved left
        {{-300, -50, 760, 720}, screen, {0, 0, 760, 720}},         // left and top out
        {{2000, 1500, 400, 300}, screen, {880, 724, 400, 300}},    // on a screen no longer there
        {{100, 319, 760, 1400}, screen, {100, 0, 760, 1024}},      // taller than the screen
        {{0, 0, 3000, 2000}, screen, {0, 0, 1280, 1024}},          // larger both ways
        {{4, 4, 780, 600}, belowPanel, {64, 30, 780, 600}},        // under the panels
        {{100, 500, 760, 720}, belowPanel, {100, 304, 760, 720}},
        {{0, 0, 2000, 1200}, belowPanel, belowPanel},
        {{100, 100, 760, 720}, {}, {100, 100, 760, 720}},          // no screen known
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectText(fitToArea(c.placement, c.available)), rectText(c.expected))
            << rectText(c.placement) << " in " << rectText(c.available);
}

// Catches a journal window opened over the main window when the main window of several recorders
// leaves too little room under it (it goes beside it when there is room there), and one moved
// beside a main window that leaves room under it.
TEST(ScreenFit, TheJournalGoesUnderTheMainWindowOrBesideItWhenThereIsNoRoomUnder)
{
    struct Case { const char *what; QRect mainFrame; QRect available; QRect expected; };
    const QMargins frame(1, 20, 1, 1);
    const QRect screen(0, 0, 1280, 1024);
    const Case cases[] = {
        {"one recorder", {4, 4, 782, 420}, screen, {3, 450, 786, 340}},
        {"four recorders", {4, 4, 782, 896}, screen, {793, 24, 486, 680}},
        {"four, no room beside", {4, 4, 782, 896}, {0, 0, 1024, 1024}, {3, 926, 786, 340}},
        {"no screen known", {4, 4, 782, 896}, {}, {3, 926, 786, 340}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rectText(journalPlacement(c.mainFrame, frame, c.available)), rectText(c.expected)) << c.what;
}

// Catches a document looked for in one folder only, a later folder that wins over an earlier one,
// a folder named like the document taken for it, and a path given for a document that is nowhere
// (the menu then opens nothing and --help names a file that is not there).
TEST(AppHome, DocumentsComeFromTheFirstFolderThatHoldsThem)
{
    QTemporaryDir root;
    const QString home = root.path() + "/home/", beside = root.path() + "/bin/", installed = root.path() + "/share/";
    const QStringList folders = {home, beside, installed};
    for (const QString &folder : folders)
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(beside + "Korvanel.pdf"));
    struct Case { QStringList holding; QString expected; };
    const Case cases[] = {
        {{}, ""}, {{installed}, installed}, {{beside}, beside}, {{beside, installed}, beside},
        {{home, beside, installed}, home}, {{home, installed}, home},
    };
    for (const Case &c : cases) {
        for (const QString &folder : folders)
            QFile::remove(folder + "A_Lire.txt");
        for (const QString &folder : c.holding) {
            QFile file(folder + "A_Lire.txt");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString expected = c.expected.isEmpty() ? QString() : c.expected + "A_Lire.txt";
        EXPECT_EQ(documentFile(folders, "A_Lire.txt"), expected) << c.holding.join(' ').toStdString();
    }
    EXPECT_EQ(documentFile(folders, "Korvanel.pdf"), QString());
}

// Catches --help naming a document that is not there, or leaving out one that is.
TEST(AppHome, HelpNamesOnlyTheDocumentsThatAreThere)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/";
    QFile readMe(folder + "A_Lire.txt");
    ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
    const QString help = commandLineInfo({"korvanel", "--help"}, {folder});
    EXPECT_TRUE(help.contains("Lisez-moi : " + folder + "A_Lire.txt\n")) << help.toStdString();
    EXPECT_FALSE(help.contains("Korvanel.pdf")) << help.toStdString();
    const QString bare = commandLineInfo({"korvanel", "--help"}, {root.path() + "/nothing/"});
    EXPECT_FALSE(bare.contains("A_Lire.txt") || bare.contains("Lisez-moi :")) << bare.toStdString();
}

// Catches a recorder status line whose text colour cannot be read on its background (black on maroon
// was): every status look keeps at least the 3:1 contrast a short status text needs.
TEST(MainPresenter, EveryStatusLookIsReadable)
{
    const struct {
        RecordingStatus status;
        const char *text;
    } cases[] = {
        {RecordingStatus::Inactive, "Enregistreur désactivé"},
        {RecordingStatus::Waiting, "Enregistrement en attente"},
        {RecordingStatus::Stopped, "Enregistrement en attente"},
        {RecordingStatus::Recording, "Enregistrement en cours"},
    };
    for (const auto &c : cases) {
        const StatusLook look = MainPresenter::statusLook(c.status);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_GE(contrastRatio(look.foreground, look.background), 3.0);
    }
}
