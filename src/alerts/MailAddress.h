#pragma once
// Mail addresses as the operator types them: mailboxes with or without a display name
// ("Régie <ops@example.org>", "\"Dupont, Jean\" <jean@example.org>", "ops@example.org"), lists of
// them separated by commas or semicolons, the bare address for the SMTP envelope and the form of a
// header. What does not parse is refused, never passed on. Pure functions, any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Mailbox {
    QString displayName;   // without its quotes; may be empty
    QByteArray address;    // local-part@domain in ASCII (the domain in its ACE form): the envelope's form
};

struct MailboxList {
    QList<Mailbox> mailboxes;
    QStringList refused;   // the entries that are no mailbox, as typed
};

class MailAddress {
public:
    static std::optional<Mailbox> parseMailbox(const QString &text);
    // The entries of a list separated by "," or ";" (separators inside quotes or angle brackets
    // belong to the entry); empty entries are skipped.
    static MailboxList parseList(const QString &list);
    // "address" alone, or the display name (quoted or as encoded words when needed) and "<address>".
    static QByteArray headerForm(const Mailbox &mailbox);
};
