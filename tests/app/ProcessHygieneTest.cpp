// What the program leaves to others: the home folder it creates, and the descriptors a command it
// starts would inherit.
#include "app/AppHome.h"
#include "app/SignalCloseRequest.h"
#include "support/OpenDescriptors.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Catches a home folder created readable by others (it holds the settings, the mail password among
// them, and the journal), and a folder the operator made being changed.
TEST(ProcessHygiene, AHomeTheProgramCreatesIsTheOwnersAlone)
{
    QTemporaryDir root;
    const QString created = root.path() + QStringLiteral("/new/korvanel");
    const AppHome home = App_ResolveHome({QStringLiteral("korvanel"), QStringLiteral("--home"), created}, QString());
    ASSERT_TRUE(home.error.isEmpty()) << home.error.toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(created).permissions() & others);
    EXPECT_TRUE(QFileInfo(created).permissions() & QFile::WriteOwner);

    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadGroup | QFile::ExeGroup);
    const QFile::Permissions before = QFile::permissions(root.path());
    EXPECT_TRUE(App_ResolveHome({QStringLiteral("korvanel"), QStringLiteral("--home"), root.path()}, QString()).error.isEmpty());
    EXPECT_EQ(QFile::permissions(root.path()), before);
}

// Catches the signal pipe handed to every command the program starts.
TEST(ProcessHygiene, TheSignalPipeIsNotInherited)
{
    const std::set<int> before = openDescriptors();
    const SignalCloseRequest closeRequest;
    EXPECT_EQ(openDescriptors().size(), before.size() + 2);
    EXPECT_TRUE(inheritedSince(before).empty());
}
