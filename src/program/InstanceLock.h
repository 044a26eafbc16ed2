#pragma once
// One program per home folder: an exclusive lock on the home folder itself, held for the program's
// life and released by the system when the process ends, however it ends. A folder in use cannot
// be deleted from under the lock the way a lock file could. UI thread.

#include <QString>

class InstanceLock {
public:
    explicit InstanceLock(const QString &homeFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // False when another program holds the home (or the home folder cannot be opened).
    bool acquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
