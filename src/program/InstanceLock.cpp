/*
 * Locks the home folder through an open descriptor, which the object owns for as long as the lock
 * lasts.
 */
#include "program/InstanceLock.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock(const QString &homeFolder)
{
    const QByteArray path = QDir(homeFolder).absolutePath().toLocal8Bit();
    // Close-on-exec keeps a launched program from inheriting the descriptor, and the lock with it.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // LOCK_NB refuses at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
