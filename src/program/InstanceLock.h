#pragma once
// One program per home folder: an exclusive lock on a file of the home, held for the program's life
// and released by the system when the process ends, however it ends. UI thread.

#include <QString>

class InstanceLock {
public:
    explicit InstanceLock(const QString &homeFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // False when another program holds the home (or the lock file cannot be opened).
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
