/*
 * Stands in for the dialogs so that code under test gets its answers at once, with no user
 * present. A test sets the answer fields beforehand and reads the lists afterwards; an answer
 * stays in force until the test changes it.
 */
#pragma once
// Dialogs whose answers the test scripts; every message and question is recorded.

#include "common/Dialogs.h"

#include <QStringList>

class ScriptedDialogs : public Dialogs {
public:
    void message(Kind, const QString &text) override { messages << text; }
    Answer confirm(const QString &text) override
    {
        questions << text;
        return confirmAnswer;
    }
    QString openFile(const QString &filter, const QString &, const QString &) override
    {
        filters << filter;
        return openAnswer;
    }
    QString saveFile(const QString &filter, const QString &, const QString &) override
    {
        filters << filter;
        return saveAnswer;
    }
    QString chooseFolder(const QString &title, const QString &) override
    {
        // Folder titles share this list with confirm() texts, in call order, so a count of
        // questions covers both.
        questions << title;
        return folderAnswer;
    }
    bool inputText(const QString &, const QString &, QString &value) override
    {
        // A refusal leaves value untouched, and inputText() records nothing either way.
        if (!inputAccepted)
            return false;
        value = inputAnswer;
        return true;
    }

    QStringList messages, questions, filters;
    Answer confirmAnswer = Answer::Yes;
    QString openAnswer, saveAnswer, inputAnswer, folderAnswer;
    bool inputAccepted = true;
};
