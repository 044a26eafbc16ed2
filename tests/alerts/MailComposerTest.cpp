// The wire forms the mail transport builds from the operator's settings.
#include "alerts/MailComposer.h"

#include <gtest/gtest.h>

struct EndpointCase {
    const char *setting;
    bool valid;
    const char *url;
};

class EndpointTest : public ::testing::TestWithParam<EndpointCase> {};

// Catches a "host:port" setting read as a host name, 465 not taken as implicit TLS, a port out of
// range or a header-breaking host accepted.
TEST_P(EndpointTest, HostSettingGivesTheServerAddress)
{
    const EndpointCase &c = GetParam();
    const SmtpEndpoint ep = MailComposer::endpoint(QString::fromUtf8(c.setting));
    EXPECT_EQ(ep.valid, c.valid) << c.setting;
    if (c.valid) {
        EXPECT_EQ(ep.url(), QString::fromUtf8(c.url)) << c.setting;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EndpointTest,
                         ::testing::Values(EndpointCase{"smtp.radio.test", true, "smtp://smtp.radio.test:25"},
                                           EndpointCase{" smtp.radio.test:2525 ", true, "smtp://smtp.radio.test:2525"},
                                           EndpointCase{"smtp.radio.test:465", true, "smtps://smtp.radio.test:465"},
                                           EndpointCase{"[::1]:587", true, "smtp://[::1]:587"},
                                           EndpointCase{"10.0.0.2", true, "smtp://10.0.0.2:25"},
                                           EndpointCase{"", false, ""},
                                           EndpointCase{"smtp.radio.test:0", false, ""},
                                           EndpointCase{"smtp.radio.test:70000", false, ""},
                                           EndpointCase{"smtp radio", false, ""},
                                           EndpointCase{"smtp.radio.test/evil", false, ""}));

// Catches empty entries kept as recipients, blanks left around an address, commas not taken as
// separators, and a line break splitting one address into two.
TEST(MailComposer, RecipientListIsSplitOnSemicolonsAndCommas)
{
    EXPECT_EQ(MailComposer::recipients(QStringLiteral(" a@radio.test ;; b@radio.test,c@radio.test , ;")),
              (QStringList{"a@radio.test", "b@radio.test", "c@radio.test"}));
    EXPECT_EQ(MailComposer::recipients(QStringLiteral("a@radio\r\n.test")), QStringList{"a@radio.test"});
    EXPECT_TRUE(MailComposer::recipients(QStringLiteral(" ; , ")).isEmpty());
}

// Catches a subject with CR LF that opens a header of its own, and a long French subject whose
// encoded words are cut inside a character or run past the line length.
TEST(MailComposer, HeadersCarryNoLineBreakOfTheSettings)
{
    MailMessage m;
    m.from = QStringLiteral("logger@radio.test\r\nBcc: x@evil.test");
    m.to = QStringLiteral("a@radio.test");
    m.subject = QStringLiteral("Korvanel\r\nBcc: x@evil.test - Début Défaut ééééééééééééééééééééééééééééééé");
    const QByteArray text = MailComposer::compose(m, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "id@korvanel");
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n')) {
        EXPECT_FALSE(line.startsWith("Bcc")) << line.constData();
        EXPECT_LE(line.size(), 78) << line.constData();
    }
    EXPECT_EQ(MailComposer::headerValue(QStringLiteral("a\rb\nc")), QStringLiteral("abc"));
}
