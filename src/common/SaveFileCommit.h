#pragma once
// Replacing a file only with its whole new content. Qt 6.4's QSaveFile::commit() ignores a failure
// of its last buffer flush (a full disk) and still puts the short temporary file in place of the
// old one: the buffer is flushed and checked first, and a failed flush keeps the old file. Any thread.

#include <QSaveFile>

inline bool commitWhole(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
