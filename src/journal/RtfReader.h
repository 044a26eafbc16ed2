#pragma once
// A tolerant Rich Text Format reader: gives the paragraphs of a file as lines with the colour of
// their first character. Reads our journal files and ordinary RTF of other programs (nested groups,
// control words with parameters, \'hh in code page 1252, \uN, skipped destinations). Truncated or
// garbage input gives what could be read; input size and group depth are bounded. Any thread.

#include "journal/RichLine.h"

#include <QByteArray>
#include <QList>

#include <vector>

class RtfReader {
public:
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

    static QList<RichLine> parse(const QByteArray &rtf);
    // Reads at most `maxBytes` of the file (the rest is ignored); false when it cannot be opened.
    static bool readFile(const QString &path, QList<RichLine> &lines, qint64 maxBytes = kMaxFileBytes);

private:
    struct Group {
        int color = 0;        // index into the colour table
        int uc = 1;           // characters to skip after \uN
        bool skip = false;    // inside a destination whose text is not shown
        bool colorTable = false;
    };

    explicit RtfReader(const QByteArray &data) : m_data(data) {}
    void run();
    void openGroup();
    void closeGroup();
    void escape();
    void readControlWord();
    void controlWord(const QByteArray &word, bool hasParam, int param);
    bool symbolWord(const QByteArray &word, int param);
    void textByte(unsigned char b);
    void addChar(QChar c);
    void endParagraph();
    quint32 currentColor();
    static QList<RichLine> plainText(const QByteArray &data);
    Group &top() { return m_groups.back(); }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    std::vector<Group> m_groups{Group{}};
    int m_overflow = 0;                    // groups opened beyond the depth limit
    int m_pendingSkip = 0;                 // fallback characters left to skip after \uN
    std::vector<quint32> m_colors;         // the colour table; entry 0 usually "auto"
    int m_red = -1, m_green = -1, m_blue = -1;
    QString m_para;
    quint32 m_paraColor = 0;
    bool m_paraColored = false;
    QList<RichLine> m_lines;
};
