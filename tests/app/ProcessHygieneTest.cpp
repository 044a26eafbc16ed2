// What the program leaves to others: the home folder it creates, and the descriptors a command it
// starts would inherit.
#include "alerts/CurlMailTransport.h"
#include "app/AppHome.h"
#include "app/SignalCloseRequest.h"
#include "support/OpenDescriptors.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Catches a home folder created readable by others (it holds the settings, the mail password among
// them, and the journal), and a folder the operator made being changed.
TEST(ProcessHygiene, AHomeTheProgramCreatesIsTheOwnersAlone)
{
    QTemporaryDir root;
    const QString created = root.path() + QStringLiteral("/new/korvanel");
    const AppHome home = resolveHome({QStringLiteral("korvanel"), QStringLiteral("--home"), created}, QString());
    ASSERT_TRUE(home.error.isEmpty()) << home.error.toStdString();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(created).permissions() & others);
    EXPECT_TRUE(QFileInfo(created).permissions() & QFile::WriteOwner);

    QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadGroup | QFile::ExeGroup);
    const QFile::Permissions before = QFile::permissions(root.path());
    EXPECT_TRUE(resolveHome({QStringLiteral("korvanel"), QStringLiteral("--home"), root.path()}, QString()).error.isEmpty());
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

// Catches the mail server's connection, open on the mail thread, handed to a command the program
// starts meanwhile. The server here takes the connection and never greets, so the send waits.
// (libcurl's own wake-up socket pair, local to the process, is out of the program's hands.)
TEST(ProcessHygiene, TheMailConnectionIsNotInherited)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 1), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr *>(&address), &length), 0);
    MailMessage message;
    message.host = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    message.encryption = MailEncryption::None;
    message.from = message.to = QStringLiteral("a@example.org");
    const std::set<int> before = openDescriptors();
    std::atomic<bool> cancel = false;
    CurlMailTransport transport;
    std::thread sending([&] { transport.send(message, cancel); });
    pollfd waiting{listening, POLLIN, 0};
    const bool connected = ::poll(&waiting, 1, 5000) == 1;
    const int accepted = connected ? ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    std::set<int> inheritedConnections;
    for (int fd : inheritedSince(before)) {
        int domain = 0;
        socklen_t size = sizeof domain;
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && (domain == AF_INET || domain == AF_INET6))
            inheritedConnections.insert(fd);
    }
    cancel = true;
    sending.join();
    ::close(accepted);
    ::close(listening);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(inheritedConnections.empty());
}
