#pragma once
// The real dialogs: French message boxes, file dialogs and the input dialog. UI thread.

#include "common/Dialogs.h"

class GuiDialogs : public Dialogs {
public:
    void message(Kind kind, const QString &text) override;
    Answer confirm(const QString &text) override;
    QString openFile(const QString &filter, const QString &defaultExt, const QString &dir) override;
    QString saveFile(const QString &filter, const QString &defaultExt, const QString &dir) override;
    bool inputText(const QString &caption, const QString &prompt, QString &value) override;
    QString chooseFolder(const QString &title, const QString &dir) override;

    // "Label|*.ext" (the stored form) to Qt's "Label (*.ext)".
    static QString qtFilter(const QString &filter);
};
