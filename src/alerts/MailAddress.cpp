/*
 * Turns typed address text into mailboxes, and mailboxes back into header text. A list is first
 * cut into entries at its separators; a cursor then moves left to right over each entry and gives
 * up at the first thing the grammar doesn't allow, so an entry is kept or refused whole. Line
 * breaks are removed before reading. Addresses come out in ASCII, while a display name stays as
 * Unicode until it is quoted or encoded for a header.
 */
#include "alerts/MailAddress.h"

#include "alerts/MailComposer.h"

#include <QUrl>

namespace {

// The characters RFC 5322 allows in an unquoted word (atext), ASCII only; a dot isn't one of them,
// so callers that accept dots add it themselves.
bool isAsciiAtext(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // The test below 0x80 must come before the narrowing to char: U+0121 would otherwise be cut to
    // 0x21 and pass as "!".
    return u < 0x80 && u != 0 && QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(char(u));
}

// A word of a display name typed without quotes: ASCII atext, dots, and any other letter or sign.
bool isNameChar(QChar c)
{
    return isAsciiAtext(c) || c == QLatin1Char('.') || (c.unicode() >= 0x80 && !c.isSpace() && c.isPrint());
}

bool isDomainChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// "a.b.c": non-empty parts of `accepted` characters between single dots.
bool isDotted(const QString &text, bool (*accepted)(QChar))
{
    if (text.isEmpty())
        return false;
    // split() keeps empty parts, so ".a", "a." and "a..b" each yield one and are refused.
    for (const QString &part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return false;
        for (QChar c : part)
            if (!accepted(c))
                return false;
    }
    return true;
}

// Walks one mailbox's text; every read returns nothing on text that breaks the grammar.
class MailboxReader {
public:
    explicit MailboxReader(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this is the null character, which matches no character the reader looks for, so
    // callers can peek without a bounds check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Blanks and (comments), nested comments included.
    bool skipBlanks()
    {
        while (!atEnd()) {
            if (peek().isSpace())
                ++m_pos;
            else if (peek() == QLatin1Char('(')) {
                if (!skipComment())
                    return false;
            } else
                break;
        }
        return true;
    }

    // The content of a "quoted string", unescaped; printable characters only.
    std::optional<QString> quoted()
    {
        if (!take(QLatin1Char('"')))
            return std::nullopt;
        QString out;
        while (!atEnd()) {
            QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            if (c == QLatin1Char('\\')) {
                if (atEnd())
                    return std::nullopt;
                c = m_text.at(m_pos++);
            }
            if (!c.isPrint() && c != QLatin1Char(' '))
                return std::nullopt;
            out += c;
        }
        return std::nullopt;
    }

    // Reads the longest stretch of accepted characters and leaves the first other one unread. The
    // result may be empty, which callers have to check.
    QString run(bool (*accepted)(QChar))
    {
        const qsizetype start = m_pos;
        while (!atEnd() && accepted(peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // local-part "@" domain, as the envelope carries it.
    std::optional<QByteArray> addrSpec()
    {
        const std::optional<QByteArray> local = localPart();
        if (!local || !take(QLatin1Char('@')))
            return std::nullopt;
        const std::optional<QByteArray> domain = domainPart();
        if (!domain)
            return std::nullopt;
        return *local + '@' + *domain;
    }

    // The words of a display name up to "<", joined by single blanks.
    std::optional<QString> phrase()
    {
        QStringList words;
        // Stops in front of "<" without taking it. An unclosed comment also ends the loop, but
        // with the position at the end, so the caller's search for "<" fails and the text is
        // refused.
        while (skipBlanks() && !atEnd() && peek() != QLatin1Char('<')) {
            if (peek() == QLatin1Char('"')) {
                const std::optional<QString> word = quoted();
                if (!word)
                    return std::nullopt;
                words << *word;
                continue;
            }
            const QString word = run(isNameChar);
            // A character such as "," or "@" fits no word; without this exit the loop would stay
            // on it forever.
            if (word.isEmpty())
                return std::nullopt;
            words << word;
        }
        return words.join(QLatin1Char(' '));
    }

private:
    bool skipComment()
    {
        int depth = 0;
        // The first character read is the opening bracket, so depth goes 1, 2, 1, 0 over "(a(b)c)"
        // and the last ")" ends it.
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\\'))
                ++m_pos;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0)
                return true;
        }
        return false;
    }

    std::optional<QByteArray> localPart()
    {
        if (peek() == QLatin1Char('"')) {
            const std::optional<QString> text = quoted();
            if (!text || !isAscii(*text))
                return std::nullopt;
            // Quotes that weren't needed are dropped: "jean.dupont"@ and jean.dupont@ give the
            // same local part.
            if (isDotted(*text, isAsciiAtext))
                return text->toLatin1();
            QString escaped = *text;
            // Backslashes are doubled first; the other way round, those just added before the
            // quotes would be doubled too.
            escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            return QByteArray('"' + escaped.toLatin1() + '"');
        }
        const QString text = run([](QChar c) { return isAsciiAtext(c) || c == QLatin1Char('.'); });
        if (!isDotted(text, isAsciiAtext))
            return std::nullopt;
        return text.toLatin1();
    }

    std::optional<QByteArray> domainPart()
    {
        if (take(QLatin1Char('['))) {
            const QString text = run([](QChar c) {
                return c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char('[') && c != QLatin1Char(']')
                    && c != QLatin1Char('\\');
            });
            if (text.isEmpty() || !take(QLatin1Char(']')))
                return std::nullopt;
            return '[' + text.toLatin1() + ']';
        }
        const QString text = run(isDomainChar);
        if (!isDotted(text, isDomainChar))
            return std::nullopt;
        // An international name becomes its ASCII form, for example "bücher.example" gives
        // "xn--bcher-kva.example"; toAce() answers with an empty array for a name it can't
        // convert.
        const QByteArray ace = QUrl::toAce(text, QUrl::AceTransitionalProcessing);
        if (ace.isEmpty())
            return std::nullopt;
        return ace;
    }

    static bool isAscii(const QString &text)
    {
        for (QChar c : text)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }

    // A reference, not a copy: the text must outlive the reader.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// Where the separators of a list are: outside quotes, comments, angle and square brackets.
QStringList splitList(const QString &list)
{
    QStringList entries;
    QString current;
    bool inQuotes = false;
    // One count serves all three kinds of bracket. A closing one at zero is plain text, so the
    // count can't go negative and later separators still work.
    int nesting = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        // Inside quotes an escaped character is copied with its backslash, so \" doesn't end the
        // quotes and the entry stays as typed for the parser.
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < list.size()) {
            current += c;
            current += list.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == QLatin1Char('(') || c == QLatin1Char('<') || c == QLatin1Char('[')))
            ++nesting;
        else if (!inQuotes && nesting > 0 && (c == QLatin1Char(')') || c == QLatin1Char('>') || c == QLatin1Char(']')))
            --nesting;
        else if (!inQuotes && nesting == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            entries << current;
            current.clear();
            continue;
        }
        current += c;
    }
    entries << current;
    return entries;
}

} // namespace

std::optional<Mailbox> MailAddress::parseMailbox(const QString &text)
{
    const QString clean = MailComposer::headerValue(text);
    MailboxReader reader(clean);
    Mailbox box;
    if (clean.contains(QLatin1Char('<'))) {
        const std::optional<QString> name = reader.phrase();
        if (!name || !reader.take(QLatin1Char('<')) || !reader.skipBlanks())
            return std::nullopt;
        box.displayName = *name;
        const std::optional<QByteArray> address = reader.addrSpec();
        if (!address || !reader.skipBlanks() || !reader.take(QLatin1Char('>')))
            return std::nullopt;
        box.address = *address;
    } else {
        const std::optional<QByteArray> address = reader.skipBlanks() ? reader.addrSpec() : std::nullopt;
        if (!address)
            return std::nullopt;
        box.address = *address;
    }
    if (!reader.skipBlanks() || !reader.atEnd())
        return std::nullopt;
    return box;
}

MailboxList MailAddress::parseList(const QString &list)
{
    MailboxList out;
    for (const QString &entry : splitList(MailComposer::headerValue(list))) {
        const QString typed = entry.trimmed();
        if (typed.isEmpty())
            continue;
        if (const std::optional<Mailbox> box = parseMailbox(typed))
            out.mailboxes << *box;
        else
            out.refused << typed;
    }
    return out;
}

QByteArray MailAddress::headerForm(const Mailbox &mailbox)
{
    if (mailbox.displayName.isEmpty())
        return mailbox.address;
    const QByteArray angle = " <" + mailbox.address + '>';
    const QString &name = mailbox.displayName;
    bool plainAscii = true, needsQuotes = false;
    for (QChar c : name) {
        plainAscii = plainAscii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        // A dot or a comma calls for quotes, so the name J. Dupont is written as "J. Dupont" with
        // them.
        needsQuotes = needsQuotes || !(isAsciiAtext(c) || c == QLatin1Char(' '));
    }
    // Encoded words aren't recognised inside quotes, so a name that isn't plain ASCII takes this
    // way out before quoting is considered.
    if (!plainAscii)
        return MailComposer::encodeHeader(name) + angle;
    if (!needsQuotes)
        return name.toLatin1() + angle;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + escaped.toLatin1() + '"' + angle;
}
