#include "journal/RtfReader.h"

#include "journal/Cp1252.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace {
// Limits for hostile or damaged input: nesting, the stored length of a control word, and the
// digits taken from its parameter. Ten digits fit easily in the 64-bit value they are added up in.
constexpr size_t kMaxDepth = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxParamDigits = 10;

bool isSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> kSkipped = {
        "fonttbl", "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "object", "objdata", "fldinst", "themedata",
        "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable",
        "rsidtbl", "generator", "pgdsctbl", "filetbl", "revtbl", "userprops", "docvar", "xe", "tc",
        "shp", "shpinst", "shppict", "nonshppict", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
        "expandedcolortbl", "mmathPr", "bkmkstart", "bkmkend", "template", "listpicture", "fontemb",
    };
    return kSkipped.contains(word);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}

QList<RichLine> RtfReader::parse(const QByteArray &rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return plainText(rtf);
    // The reader keeps a reference to the bytes, not a copy, so it must not outlive the argument.
    RtfReader reader(rtf);
    reader.run();
    return reader.m_lines;
}

QList<RichLine> RtfReader::plainText(const QByteArray &data)
{
    // A file that is no RTF shows as plain text, as a rich-text control would load it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // One invalid sequence has the whole file decoded again as code page 1252. A lone byte E9
    // before a plain letter is such a case: invalid as UTF-8, "é" in 1252.
    if (utf8.hasError()) {
        text.clear();
        for (char b : data)
            text += Cp1252::toUnicode(static_cast<unsigned char>(b));
    }
    QList<RichLine> lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
        lines.append(RichLine{line, 0});
    }
    // A final newline leaves an empty piece after the split, which is not a line. Empty data
    // therefore gives an empty list.
    if (!lines.isEmpty() && lines.last().text.isEmpty())
        lines.removeLast();
    return lines;
}

bool RtfReader::readFile(const QString &path, QList<RichLine> &lines, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(maxBytes);
    lines = parse(data);
    return true;
}

void RtfReader::run()
{
    while (m_pos < m_data.size()) {
        const char ch = m_data[m_pos++];
        switch (ch) {
        case '{': openGroup(); break;
        case '}': closeGroup(); break;
        case '\\': escape(); break;
        case '\r':
        case '\n': break;
        default: textByte(static_cast<unsigned char>(ch)); break;
        }
    }
    // Text after the last paragraph mark still becomes a line, which also saves the end of a
    // truncated file.
    if (!m_para.isEmpty())
        endParagraph();
}

void RtfReader::openGroup()
{
    // Fallback characters do not reach across a brace, so a group border cancels what is left to
    // skip.
    m_pendingSkip = 0;
    // A new group starts as a copy of the current one, so it inherits colour and skipping. Past
    // the limit only a counter grows, which keeps later closing braces matched with their opening
    // ones.
    if (m_groups.size() >= kMaxDepth)
        ++m_overflow;
    else
        m_groups.push_back(top());
}

void RtfReader::closeGroup()
{
    m_pendingSkip = 0;
    // Uncounted groups close first. The bottom group is never removed, since top() needs one even
    // when the input has too many closing braces.
    if (m_overflow > 0)
        --m_overflow;
    else if (m_groups.size() > 1)
        m_groups.pop_back();
}

void RtfReader::escape()
{
    if (m_pos >= m_data.size())
        return;
    const char c = m_data[m_pos];
    if (isLetter(c)) {
        readControlWord();
        return;
    }
    ++m_pos;
    if (c == '\'') {
        const int hi = m_pos < m_data.size() ? hexValue(m_data[m_pos]) : -1;
        const int lo = m_pos + 1 < m_data.size() ? hexValue(m_data[m_pos + 1]) : -1;
        // With bad or missing digits only the \' is consumed, and what follows is read as ordinary
        // input.
        if (hi < 0 || lo < 0)
            return;
        m_pos += 2;
        textByte(static_cast<unsigned char>(hi * 16 + lo));
        return;
    }
    // A control symbol counts as one fallback character. The \'hh form is left out here because
    // textByte counts it.
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}': textByte(static_cast<unsigned char>(c)); break;
    case '~': if (!top().skip) addChar(QChar(0x00A0)); break;
    case '_': if (!top().skip) addChar(QLatin1Char('-')); break;
    // Marks an optional destination. The flag belongs to the current group and goes away when that
    // group closes.
    case '*': top().skip = true; break;
    case '\r':
    case '\n': if (!top().skip) endParagraph(); break;
    default: break;
    }
}

void RtfReader::readControlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
        ++m_pos;
    const QByteArray word = m_data.mid(start, qMin<qsizetype>(m_pos - start, kMaxWordLength));
    bool negative = false;
    // A minus belongs to the parameter only when a digit follows; otherwise it is text.
    if (m_pos + 1 < m_data.size() && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    qint64 value = 0;
    for (int digits = 0; m_pos < m_data.size() && isDigit(m_data[m_pos]); ++m_pos, ++digits) {
        if (digits < kMaxParamDigits)
            value = value * 10 + (m_data[m_pos] - '0');
        hasParam = true;
    }
    // One space ends the word and is not text: "\cf2 Texte" gives the word cf, the value 2 and
    // text starting at T.
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;
    value = qBound(qint64(-2147483647), negative ? -value : value, qint64(2147483647));
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    controlWord(word, hasParam, int(value));
}

void RtfReader::controlWord(const QByteArray &word, bool hasParam, int param)
{
    Group &g = top();
    if (word == "colortbl") {
        // Set on the group, so the closing brace ends the table. Until then textByte takes
        // semicolons as the ends of entries.
        g.colorTable = true;
        g.skip = true;
        return;
    }
    if (g.colorTable) {
        if (word == "red") m_red = param;
        else if (word == "green") m_green = param;
        else if (word == "blue") m_blue = param;
        return;
    }
    if (isSkippedDestination(word))
        g.skip = true;
    // Handled before the skip test because raw data mostly sits in skipped groups, and a brace
    // byte inside it would upset the group stack.
    if (word == "bin") {
        m_pos = qMin<qsizetype>(m_data.size(), m_pos + qMax(0, param));
        return;
    }
    if (g.skip)
        return;
    if (word == "cf") {
        g.color = hasParam ? param : 0;
    } else if (word == "plain") {
        g.color = 0;
    } else if (word == "uc") {
        g.uc = qBound(0, param, 10);
    } else if (word == "u") {
        // The parameter is a signed 16-bit number, so -10179 becomes 55357, or D83D. A character
        // outside the basic plane arrives as two such words, one for each surrogate.
        addChar(QChar(char16_t(param < 0 ? param + 65536 : param)));
        m_pendingSkip = g.uc;
    } else if (word == "par" || word == "line" || word == "sect" || word == "row") {
        // A table row ends a line while its cells give tabs, so a row is read as one tab-separated
        // line.
        endParagraph();
    } else {
        symbolWord(word, param);
    }
}

bool RtfReader::symbolWord(const QByteArray &word, int)
{
    static const QHash<QByteArray, char16_t> kSymbols = {
        {"tab", u'\t'}, {"cell", u'\t'}, {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022},
        {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"emspace", u' '}, {"enspace", u' '}, {"qmspace", u' '},
    };
    const auto it = kSymbols.constFind(word);
    if (it == kSymbols.constEnd())
        return false;
    addChar(QChar(it.value()));
    return true;
}

void RtfReader::textByte(unsigned char b)
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    Group &g = top();
    if (g.colorTable) {
        if (b == ';') {
            // An entry without any component is the automatic colour, stored as black to keep the
            // later indexes right. Resetting to -1 afterwards lets the next entry be recognised
            // the same way.
            const bool automatic = m_red < 0 && m_green < 0 && m_blue < 0;
            const auto part = [](int v) { return quint32(qBound(0, v, 255)); };
            m_colors.push_back(automatic ? 0 : (part(m_red) << 16) | (part(m_green) << 8) | part(m_blue));
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    if (g.skip || (b < 0x20 && b != '\t'))
        return;
    addChar(Cp1252::toUnicode(b));
}

void RtfReader::addChar(QChar c)
{
    // The first character fixes the colour of the whole line; later colour changes within the
    // paragraph are ignored.
    if (!m_paraColored) {
        m_paraColor = currentColor();
        m_paraColored = true;
    }
    m_para += c;
}

void RtfReader::endParagraph()
{
    if (!m_paraColored)
        m_paraColor = currentColor();
    m_lines.append(RichLine{m_para, m_paraColor});
    m_para.clear();
    m_paraColored = false;
}

quint32 RtfReader::currentColor()
{
    const int index = top().color;
    // Index 0 and indexes outside the table give black.
    return index > 0 && size_t(index) < m_colors.size() ? m_colors[size_t(index)] : 0;
}
