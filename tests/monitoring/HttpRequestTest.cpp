// The request parser, the byte ranges and the login of the monitoring server: the bounds and the
// refusals a hostile client meets before any handler runs.
#include "monitoring/BasicLogin.h"
#include "monitoring/ByteRange.h"
#include "monitoring/HttpRequest.h"

#include <gtest/gtest.h>

namespace {
// One row of the request table: the bytes handed to a fresh parser in a single call and the
// outcome they must give. The failure status is compared just for Failed rows, so the others carry
// 0 there as filler.
struct RequestCase {
    const char *what;
    QByteArray input;
    HttpRequestParser::Result result;
    int failure;   // for Failed
};

// GoogleTest finds this overload by the argument's namespace and uses it to name the parameter in
// a failure message; without it the struct would be dumped as raw bytes. It has to stay in the
// same namespace as RequestCase.
void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.what; }

// With the leading slash the target is kMaxTarget + 11 bytes long, so it stays over the limit if
// the constant changes.
const QByteArray kLongTarget = "GET /" + QByteArray(HttpRequestParser::kMaxTarget + 10, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
// The value alone is kMaxHeaderBlock bytes, so the request line and header names push the block
// over the limit although it ends properly.
const QByteArray kHugeHeader = "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(HttpRequestParser::kMaxHeaderBlock, 'b')
                               + "\r\n\r\n";
// Same oversized header without the closing blank line. The parser has to fail here instead of
// answering NeedMore, or a request that never ends could keep its buffer growing.
const QByteArray kHugeUnfinished = "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(HttpRequestParser::kMaxHeaderBlock, 'b');
// Host plus kMaxHeaderCount + 1 numbered fields gives two headers more than kMaxHeaderCount.
QByteArray manyHeaders()
{
    QByteArray r = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < HttpRequestParser::kMaxHeaderCount + 1; ++i)
        r += "X-" + QByteArray::number(i) + ": 1\r\n";
    return r + "\r\n";
}

using R = HttpRequestParser::Result;

class RequestTable : public testing::TestWithParam<RequestCase> {};

// Catches a parser that lets an oversized, malformed or body-carrying request through to a
// handler, or that refuses a plain one, or answers the wrong status.
TEST_P(RequestTable, EndsAsExpected)
{
    const RequestCase &c = GetParam();
    HttpRequestParser parser;
    // feed() removes the bytes it uses from its argument, and the parameter is const, so it works
    // on a copy.
    QByteArray input = c.input;
    const R result = parser.feed(input);
    // Compared as ints so that a mismatch prints as plain numbers.
    EXPECT_EQ(int(result), int(c.result)) << c.what;
    if (c.result == R::Failed) {
        EXPECT_EQ(parser.failure(), c.failure) << c.what;
    }
}

// Some rows pin which refusal wins or when it comes. The HTTP/2 preface has an unlisted method and
// no Host, yet must give 505, not 405 or 400. The chunked request stops after its headers and
// still gets 413, so the header alone is enough to refuse it. The bare LF row ends in a full CRLF
// CRLF, so the block counts as finished and the answer is 400, not NeedMore.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestTable,
    testing::Values(RequestCase{"plain GET", "GET /status.json HTTP/1.1\r\nHost: x\r\n\r\n", R::Complete, 0},
                    RequestCase{"HEAD over HTTP/1.0 without Host", "HEAD / HTTP/1.0\r\n\r\n", R::Complete, 0},
                    RequestCase{"half a request", "GET / HTTP/1.1\r\nHost:", R::NeedMore, 0},
                    RequestCase{"POST", "POST / HTTP/1.1\r\nHost: x\r\n\r\n", R::Failed, 405},
                    RequestCase{"a body", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", R::Failed, 413},
                    RequestCase{"a chunked body", "GET / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                                R::Failed, 413},
                    RequestCase{"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", R::Failed, 400},
                    RequestCase{"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\n", R::Failed, 505},
                    RequestCase{"absolute form", "GET http://evil/ HTTP/1.1\r\nHost: x\r\n\r\n", R::Failed, 400},
                    RequestCase{"raw byte above 126 in the target", "GET /\xc3\xa9 HTTP/1.1\r\nHost: x\r\n\r\n",
                                R::Failed, 400},
                    RequestCase{"tab in the target", "GET /a\tb HTTP/1.1\r\nHost: x\r\n\r\n", R::Failed, 400},
                    RequestCase{"bare LF", "GET / HTTP/1.1\nHost: x\n\r\n\r\n", R::Failed, 400},
                    RequestCase{"folded header", "GET / HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", R::Failed, 400},
                    RequestCase{"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", R::Failed, 400},
                    RequestCase{"control byte in a value", "GET / HTTP/1.1\r\nHost: x\x01y\r\n\r\n", R::Failed, 400},
                    RequestCase{"target too long", kLongTarget, R::Failed, 414},
                    RequestCase{"header block too large", kHugeHeader, R::Failed, 431},
                    RequestCase{"header block too large, not finished", kHugeUnfinished, R::Failed, 431},
                    RequestCase{"too many headers", manyHeaders(), R::Failed, 431},
                    RequestCase{"garbage", "\x16\x03\x01\x02\x05\x01\xfc\x03\x03\r\n\r\n", R::Failed, 400}));

// Catches a parser that loses the next pipelined request or mixes it into the first one.
TEST(HttpRequestParser, KeepsWhatFollowsARequestForTheNext)
{
    HttpRequestParser parser;
    // Two requests in one buffer: the first feed() must stop after the first blank line and leave
    // the GET /b bytes in input.
    QByteArray input = "GET /a?x=1 HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(parser.feed(input), R::Complete);
    EXPECT_EQ(parser.request().path, "/a");
    EXPECT_EQ(parser.request().query, "x=1");
    // The header was sent as "Range" and is looked up in lower case, so the lookup must not depend
    // on the sender's capitals.
    EXPECT_EQ(parser.request().header("range"), "bytes=0-1");
    // The finished request has to be cleared before the same parser takes the next one from the
    // remaining bytes.
    parser.reset();
    ASSERT_EQ(parser.feed(input), R::Complete);
    EXPECT_EQ(parser.request().path, "/b");
    EXPECT_TRUE(input.isEmpty());
}

// One Range header against a file of the given size. An Unsatisfiable row has no meaningful start
// or length, so its zeros are not compared.
struct RangeCase {
    const char *header;
    qint64 size;
    ByteRange::Kind kind;
    qint64 start;
    qint64 length;
};

void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.header << " of " << c.size; }

class RangeTable : public testing::TestWithParam<RangeCase> {};

// Catches a range that reads past the file's end, overflows, or turns an unreadable header into a
// refusal instead of the whole file.
TEST_P(RangeTable, ServesTheRightBytes)
{
    const RangeCase &c = GetParam();
    const ByteRange r = ByteRange::parse(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind);
    // Whole is checked too: it must come back as start 0 and the full size, so a caller can use
    // both fields without looking at the kind.
    if (c.kind != ByteRange::Unsatisfiable) {
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.length, c.length);
    }
}

// Ends are inclusive and cut to the file: 900-5000 of 1000 bytes stops at 999, giving 999 - 900 +
// 1 = 100 bytes. A suffix counts from the end: -100 starts at 1000 - 100 = 900, and -5000 covers
// everything but is still a Part. Well-formed ranges that select no byte, such as 1000- or -0, are
// Unsatisfiable. Reversed, multiple, signed or foreign-unit ranges, and a number too large for
// qint64, fall back to Whole.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeTable,
    testing::Values(RangeCase{"", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"bytes=0-99", 1000, ByteRange::Part, 0, 100},
                    RangeCase{"bytes=900-", 1000, ByteRange::Part, 900, 100},
                    RangeCase{"bytes=900-5000", 1000, ByteRange::Part, 900, 100},
                    RangeCase{"bytes=-100", 1000, ByteRange::Part, 900, 100},
                    RangeCase{"bytes=-5000", 1000, ByteRange::Part, 0, 1000},
                    RangeCase{"bytes=1000-", 1000, ByteRange::Unsatisfiable, 0, 0},
                    RangeCase{"bytes=-0", 1000, ByteRange::Unsatisfiable, 0, 0},
                    RangeCase{"bytes=0-", 0, ByteRange::Unsatisfiable, 0, 0},
                    RangeCase{"bytes=5-2", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"bytes=0-1,5-6", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"items=0-1", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"bytes=99999999999999999999-", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"bytes=-1-2", 1000, ByteRange::Whole, 0, 1000},
                    RangeCase{"bytes=+5-9", 1000, ByteRange::Whole, 0, 1000}));

// Catches a login that accepts a wrong password, another user, a prefix of the password, or a
// header it cannot decode, or refuses the right one.
TEST(BasicLogin, AcceptsOnlyTheSetUserAndPassword)
{
    // The colon inside the password checks that credentials are split at the first colon only, and
    // the accent that the name is compared as UTF-8.
    const BasicLogin login(QStringLiteral("régie"), QStringLiteral("s3cret:x"));
    ASSERT_TRUE(login.required());
    const auto basic = [](const QByteArray &credentials) { return "Basic " + credentials.toBase64(); };
    QString user;
    EXPECT_TRUE(login.accepts(basic("régie:s3cret:x"), &user));
    EXPECT_EQ(user, QStringLiteral("régie"));
    // The scheme name is matched without regard to case, and the user pointer may be left out.
    EXPECT_TRUE(login.accepts("basic " + QByteArray("régie:s3cret:x").toBase64()));
    // Besides near misses, the list holds an empty payload, credentials with no colon, text that
    // is not base64, another scheme and an absent header; each must be refused like a wrong
    // password.
    for (const QByteArray &wrong : {basic("régie:s3cret"), basic("régie:s3cret:xx"), basic("regie:s3cret:x"),
                                    basic(""), basic("régie"), QByteArray("Basic !!!"), QByteArray("Bearer abc"),
                                    QByteArray()})
        EXPECT_FALSE(login.accepts(wrong, &user)) << wrong.constData();
    // The name is reported even when the login is refused, so a caller can tell who tried.
    login.accepts(basic("intrus:guess"), &user);
    EXPECT_EQ(user, QStringLiteral("intrus"));
    // With both user and password empty, no login is asked for.
    EXPECT_FALSE(BasicLogin(QString(), QString()).required());
}

// Catches a comparison that stops at the first difference in a way that changes its answer.
TEST(BasicLogin, ComparesWholeValues)
{
    // The pairs differ in the last byte, in length and in the first byte, so a result overwritten
    // by later matching bytes would show up. Only the answers are checked here, not the time
    // taken.
    EXPECT_TRUE(BasicLogin::equalInConstantTime("abc", "abc"));
    EXPECT_FALSE(BasicLogin::equalInConstantTime("abc", "abd"));
    EXPECT_FALSE(BasicLogin::equalInConstantTime("abc", "ab"));
    EXPECT_FALSE(BasicLogin::equalInConstantTime("xbc", "abc"));
}
} // namespace
