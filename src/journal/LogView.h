#pragma once
// One journal text the window shows (today's journal, the viewer, the fault journal): its coloured
// lines in order. The window renders it and follows its signals; it never edits it. UI thread.

#include "journal/RichLine.h"

#include <QList>
#include <QObject>

class LogView : public QObject {
    Q_OBJECT

public:
    const QList<RichLine> &lines() const { return m_lines; }
    void append(const RichLine &line);
    void clear();
    void setLines(const QList<RichLine> &lines);
    void dropOldest(int count);

signals:
    void lineAppended(const RichLine &line);
    void reset();   // the whole content changed

private:
    QList<RichLine> m_lines;
};
