#pragma once
// The descriptors this process has open, and those of them that a child process would inherit.

#include <QDir>

#include <fcntl.h>

#include <set>

inline std::set<int> openDescriptors()
{
    std::set<int> fds;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        fds.insert(name.toInt());
    return fds;
}

// The descriptors opened since `before` (still open) that are not close-on-exec.
inline std::set<int> inheritedSince(const std::set<int> &before)
{
    std::set<int> inherited;
    for (int fd : openDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (!before.count(fd) && flags >= 0 && !(flags & FD_CLOEXEC))
            inherited.insert(fd);
    }
    return inherited;
}
