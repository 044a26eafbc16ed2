// Mail addresses as the operator types them: what reaches the SMTP envelope and the headers.
#include "alerts/MailAddress.h"

#include <gtest/gtest.h>

struct MailboxCase {
    const char *typed;
    bool valid;
    const char *displayName;
    const char *address;
};

class MailboxParse : public ::testing::TestWithParam<MailboxCase> {};

// Catches a ">" or a blank that carries SMTP parameters into the envelope, a display name sent
// as part of the address, a quoted name's comma or angle bracket taken as syntax, a non-ASCII
// domain sent as it is, and broken addresses passed on instead of refused.
TEST_P(MailboxParse, OnlyAWholeMailboxGivesAnEnvelopeAddress)
{
    const MailboxCase &c = GetParam();
    const std::optional<Mailbox> box = MailAddress::parseMailbox(QString::fromUtf8(c.typed));
    ASSERT_EQ(box.has_value(), c.valid) << c.typed;
    if (c.valid) {
        EXPECT_EQ(box->displayName, QString::fromUtf8(c.displayName)) << c.typed;
        EXPECT_EQ(box->address, QByteArray(c.address)) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Typed, MailboxParse,
    ::testing::Values(MailboxCase{"ops@example.org", true, "", "ops@example.org"},
                      MailboxCase{" Régie <ops@example.org> ", true, "Régie", "ops@example.org"},
                      MailboxCase{"\"Dupont, Jean\" <jean@example.org>", true, "Dupont, Jean", "jean@example.org"},
                      MailboxCase{"\"a <b> \\\"c\\\"\" < ops@example.org >", true, "a <b> \"c\"", "ops@example.org"},
                      MailboxCase{"J. Dupont <j.dupont@example.org>", true, "J. Dupont", "j.dupont@example.org"},
                      MailboxCase{"ops@example.org (régie)", true, "", "ops@example.org"},
                      MailboxCase{"\"john doe\"@example.org", true, "", "\"john doe\"@example.org"},
                      MailboxCase{"ops@[192.0.2.7]", true, "", "ops@[192.0.2.7]"},
                      MailboxCase{"ops@exämple.org", true, "", "ops@xn--exmple-cua.org"},
                      MailboxCase{"k@example.org> SIZE=999999999", false, "", ""},
                      MailboxCase{"<k@example.org> NOTIFY=NEVER", false, "", ""},
                      MailboxCase{"<k@example.org NOTIFY=NEVER>", false, "", ""},
                      MailboxCase{"<<k@example.org>>", false, "", ""},
                      MailboxCase{"Régie <ops@example.org", false, "", ""},
                      MailboxCase{"Dupont, Jean <jean@example.org>", false, "", ""},
                      MailboxCase{"a b@example.org", false, "", ""},
                      MailboxCase{"a..b@example.org", false, "", ""},
                      MailboxCase{"jösé@example.org", false, "", ""},
                      MailboxCase{"ops", false, "", ""},
                      MailboxCase{"ops@", false, "", ""},
                      MailboxCase{"@example.org", false, "", ""},
                      MailboxCase{"ops@example..org", false, "", ""},
                      MailboxCase{"ops@example.org (open", false, "", ""},
                      MailboxCase{"", false, "", ""}));

// Catches a comma or a semicolon inside a quoted display name splitting one recipient into bogus
// ones, empty entries kept, and an entry that does not parse dropped without a trace.
TEST(MailAddress, ListSplitsOnlyBetweenMailboxes)
{
    const MailboxList list = MailAddress::parseList(
        QStringLiteral("\"Dupont, Jean; régie\" <jean@example.org>;; Tech <tech@example.org>, evil@example.org> "
                       "NOTIFY=NEVER , ops@example.org"));
    ASSERT_EQ(list.mailboxes.size(), 3);
    EXPECT_EQ(list.mailboxes[0].displayName, QStringLiteral("Dupont, Jean; régie"));
    EXPECT_EQ(list.mailboxes[1].address, QByteArray("tech@example.org"));
    EXPECT_EQ(list.mailboxes[2].address, QByteArray("ops@example.org"));
    EXPECT_EQ(list.refused, QStringList{"evil@example.org> NOTIFY=NEVER"});
}

// Catches a non-ASCII display name written raw into a header, a name with a comma left unquoted
// (a reader would see two addresses) and quotes in a name left unescaped.
TEST(MailAddress, HeaderFormKeepsTheDisplayNameSafely)
{
    EXPECT_EQ(MailAddress::headerForm({QStringLiteral("Régie"), "ops@example.org"}),
              QByteArray("=?UTF-8?B?UsOpZ2ll?= <ops@example.org>"));
    EXPECT_EQ(MailAddress::headerForm({QStringLiteral("Dupont, Jean \"JD\""), "jean@example.org"}),
              QByteArray("\"Dupont, Jean \\\"JD\\\"\" <jean@example.org>"));
    EXPECT_EQ(MailAddress::headerForm({QStringLiteral("Jean Dupont"), "jean@example.org"}),
              QByteArray("Jean Dupont <jean@example.org>"));
    EXPECT_EQ(MailAddress::headerForm({QString(), "jean@example.org"}), QByteArray("jean@example.org"));
}
