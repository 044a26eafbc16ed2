#pragma once
// The dialog seam: message boxes, file dialogs and the one-line input dialog. The windows library
// shows real French dialogs; tests script the answers. UI thread.

#include <QFileInfo>
#include <QString>

class Dialogs {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;
    virtual void message(Kind kind, const QString &text) = 0;
    // Yes / Cancel question.
    virtual Answer confirm(const QString &text) = 0;
    // Returns the chosen file, or an empty text when cancelled. `filter` uses the "Label|*.ext" form.
    virtual QString openFile(const QString &filter, const QString &defaultExt, const QString &dir) = 0;
    // The save dialog never asks about an existing file: the default extension is added after the
    // operator's choice, so only the caller sees the real name and asks with `replaceAccepted`.
    virtual QString saveFile(const QString &filter, const QString &defaultExt, const QString &dir) = 0;
    virtual bool inputText(const QString &caption, const QString &prompt, QString &value) = 0;
    // Returns the chosen folder, or an empty text when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &dir) = 0;

    // True when `file` does not exist or the operator agrees to replace it.
    bool replaceAccepted(const QString &file)
    {
        return !QFileInfo::exists(file)
               || confirm(QStringLiteral("%1 existe déjà.\rVoulez-vous le remplacer ?").arg(QFileInfo(file).fileName()))
                      == Answer::Yes;
    }
};
