#include "scan/http/LoopbackUrl.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

#include <malloc.h>

using tidewick::LoopbackUrl;
using tidewick::loopbackUrl;
using tidewick::redirectTarget;

namespace
{

/// "none" where there is no URL.
std::string textOf(const std::optional<LoopbackUrl> &url)
{
    return url ? url->text().toStdString() : "none";
}

struct UrlRow
{
    const char *name;
    const char *text;
    const char *asked;
};

} // namespace

class AskedUrl : public testing::TestWithParam<UrlRow>
{
};

TEST_P(AskedUrl, isOneOfThisMachineWithoutItsSecrets)
{
    EXPECT_EQ(textOf(loopbackUrl(GetParam().text)), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(
    OfThisMachine, AskedUrl,
    testing::Values(
        UrlRow{"localhost", "http://localhost:3000", "http://localhost:3000/"},
        UrlRow{"localhostInCapitals", "http://LocalHost:3000/", "http://localhost:3000/"},
        UrlRow{"localhostWithDot", "http://localhost.:3000/", "http://localhost:3000/"},
        UrlRow{"localhostEscaped", "http://%6cocalhost:3000/", "http://localhost:3000/"},
        UrlRow{"ipv4", "http://127.0.0.1:3000", "http://127.0.0.1:3000/"},
        UrlRow{"ipv4WithDot", "http://127.0.0.1.:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"otherAddressOf127", "http://127.8.9.10/", "http://127.8.9.10:80/"},
        UrlRow{"lastAddressOf127", "http://127.255.255.255/", "http://127.255.255.255:80/"},
        UrlRow{"short", "http://127.1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"decimal", "http://2130706433:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"hexadecimal", "http://0x7f000001:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"hexadecimalParts", "http://0x7f.0.0.0x1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"octal", "http://017700000001:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"octalParts", "http://0177.0.0.01:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"ipv6", "http://[::1]:3000", "http://[::1]:3000/"},
        UrlRow{"ipv6Long", "http://[0:0:0:0:0:0:0:1]:3000/", "http://[::1]:3000/"},
        UrlRow{"ipv6WithZone", "http://[::1%25lo]:3000/", "http://[::1]:3000/"},
        UrlRow{"mapped", "http://[::ffff:127.0.0.1]:3000/", "http://[::ffff:127.0.0.1]:3000/"},
        UrlRow{"mappedInCapitals", "http://[::FFFF:7F00:1]:3000/", "http://[::ffff:7f00:1]:3000/"}),
    rowName);

INSTANTIATE_TEST_SUITE_P(
    Otherwise, AskedUrl,
    testing::Values(
        UrlRow{"defaultPort", "http://127.0.0.1", "http://127.0.0.1:80/"},
        UrlRow{"https", "https://127.0.0.1", "https://127.0.0.1:443/"},
        UrlRow{"schemeInCapitals", "HTTP://127.0.0.1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"pathAndQuery", "http://127.0.0.1:3000/a/b?c=d", "http://127.0.0.1:3000/a/b?c=d"},
        UrlRow{"queryAlone", "http://127.0.0.1:3000?c=d", "http://127.0.0.1:3000/?c=d"},
        UrlRow{"emptyQuery", "http://127.0.0.1:3000/a?", "http://127.0.0.1:3000/a"},
        UrlRow{"fragment", "http://127.0.0.1:3000/a#b", "http://127.0.0.1:3000/a"},
        UrlRow{"dotSegments", "http://127.0.0.1:3000/a/../b/./c", "http://127.0.0.1:3000/b/c"},
        UrlRow{"user", "http://alice@127.0.0.1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"password", "http://alice:secret@127.0.0.1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"userLikeAHost", "http://example.org@127.0.0.1:3000/", "http://127.0.0.1:3000/"},
        UrlRow{"userWithABackslash", "http://192.0.2.1\\@127.0.0.1/", "http://127.0.0.1:80/"},
        UrlRow{"userWithAnAt", "http://a%40b@127.0.0.1:3000/", "http://127.0.0.1:3000/"}),
    rowName);

INSTANTIATE_TEST_SUITE_P(
    Elsewhere, AskedUrl,
    testing::Values(UrlRow{"address", "http://192.0.2.1/", "none"},
                    UrlRow{"neighbourBelow", "http://126.255.255.255/", "none"},
                    UrlRow{"neighbourAbove", "http://128.0.0.0/", "none"},
                    UrlRow{"anyAddress", "http://0.0.0.0:3000/", "none"},
                    UrlRow{"zero", "http://0:3000/", "none"},
                    UrlRow{"decimal", "http://3221225985/", "none"},
                    UrlRow{"hexadecimal", "http://0xc0000201/", "none"},
                    UrlRow{"octal", "http://030000001001/", "none"},
                    UrlRow{"partBeyondAByte", "http://127.0.0.256/", "none"},
                    UrlRow{"numberBeyond32Bits", "http://6425673729/", "none"},
                    UrlRow{"fiveParts", "http://127.0.0.0.1/", "none"},
                    UrlRow{"twoDots", "http://localhost../", "none"},
                    UrlRow{"name", "http://example.org/", "none"},
                    UrlRow{"nameBelowLocalhost", "http://sub.localhost/", "none"},
                    UrlRow{"nameAboveLocalhost", "http://localhost.example.org/", "none"},
                    UrlRow{"nameLikeAnAddress", "http://127.0.0.1.example.org/", "none"},
                    UrlRow{"escapedDot", "http://127.0.0.1%2eexample.org/", "none"},
                    UrlRow{"escapedNull", "http://localhost%00.example.org/", "none"},
                    UrlRow{"wideLetters", "http://\xef\xbd\x8cocalhost/", "none"},
                    UrlRow{"wideDigits", "http://\xef\xbc\x91\x32\x37.0.0.1/", "none"},
                    UrlRow{"ipv6", "http://[2001:db8::1]/", "none"},
                    UrlRow{"anyIpv6", "http://[::]/", "none"},
                    UrlRow{"linkLocal", "http://[fe80::1%25lo]/", "none"},
                    UrlRow{"mapped", "http://[::ffff:192.0.2.1]/", "none"},
                    UrlRow{"compatible", "http://[::127.0.0.1]/", "none"},
                    UrlRow{"translated", "http://[64:ff9b::127.0.0.1]/", "none"},
                    UrlRow{"ipv6WithoutBrackets", "http://::1/", "none"},
                    UrlRow{"ipv6WithDot", "http://[::1.]/", "none"},
                    UrlRow{"ipv4InBrackets", "http://[127.0.0.1]/", "none"},
                    UrlRow{"emptyBrackets", "http://[]/", "none"},
                    UrlRow{"loopbackAsUser", "http://127.0.0.1@192.0.2.1/", "none"},
                    UrlRow{"loopbackAsUserAndPassword", "http://127.0.0.1:80@192.0.2.1/", "none"},
                    UrlRow{"hash", "http://192.0.2.1#@127.0.0.1/", "none"}),
    rowName);

INSTANTIATE_TEST_SUITE_P(
    NoUrl, AskedUrl,
    testing::Values(
        UrlRow{"empty", "", "none"}, UrlRow{"blank", " ", "none"}, UrlRow{"word", "3000", "none"},
        UrlRow{"noScheme", "127.0.0.1:3000", "none"}, UrlRow{"path", "/a", "none"},
        UrlRow{"noHost", "http:///a", "none"}, UrlRow{"portAlone", "http://:3000/", "none"},
        UrlRow{"dotAlone", "http://.:3000/", "none"},
        UrlRow{"blankInHost", "http://local host/", "none"},
        UrlRow{"blankBefore", " http://127.0.0.1/", "none"},
        UrlRow{"blankInPath", "http://127.0.0.1/a b", "none"},
        UrlRow{"newline", "http://127.0.0.1/a\nb", "none"},
        UrlRow{"portTooHigh", "http://127.0.0.1:65536/", "none"},
        UrlRow{"negativePort", "http://127.0.0.1:-1/", "none"},
        UrlRow{"portOfLetters", "http://127.0.0.1:http/", "none"},
        UrlRow{"ftp", "ftp://127.0.0.1/", "none"}, UrlRow{"file", "file:///etc/passwd", "none"},
        UrlRow{"fileOfLocalhost", "file://localhost/etc/passwd", "none"},
        UrlRow{"ws", "ws://127.0.0.1/", "none"}, UrlRow{"wss", "wss://127.0.0.1/", "none"},
        UrlRow{"gopher", "gopher://127.0.0.1/", "none"},
        UrlRow{"script", "javascript:alert(1)", "none"}, UrlRow{"data", "data:,a", "none"},
        UrlRow{"unknownScheme", "nonsense://127.0.0.1/", "none"}),
    rowName);

TEST(LoopbackUrl, knowsAnAddressAndTheSameUrlAgain)
{
    const auto url = loopbackUrl("http://127.0.0.1:3000/a?b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->address(), "127.0.0.1:3000");
    EXPECT_EQ(url, loopbackUrl("HTTP://alice@127.1:3000/x/../a?b#c"));
    for (const char *other : {"https://127.0.0.1:3000/a?b", "http://127.0.0.2:3000/a?b",
                              "http://127.0.0.1:3001/a?b", "http://127.0.0.1:3000/a?c"})
        EXPECT_NE(url, loopbackUrl(other)) << other;
}

TEST(LoopbackUrl, keepsNoMemory)
{
    const auto memory = [] {
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(loopbackUrl("http://127.0.0.1:3000/a?b"));
        return mallinfo2().uordblks;
    };
    const size_t before = memory();
    EXPECT_LT(memory(), before + 10'000);
}

class RedirectTarget : public testing::TestWithParam<UrlRow>
{
};

TEST_P(RedirectTarget, isFoundFromTheUrlThatWasAsked)
{
    const auto base = loopbackUrl("http://127.0.0.1:3000/a/b?c");
    ASSERT_TRUE(base);
    EXPECT_EQ(textOf(redirectTarget(*base, GetParam().text)), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(
    OfThisMachine, RedirectTarget,
    testing::Values(UrlRow{"path", "/d", "http://127.0.0.1:3000/d"},
                    UrlRow{"relativePath", "d", "http://127.0.0.1:3000/a/d"},
                    UrlRow{"parent", "../../../d", "http://127.0.0.1:3000/d"},
                    UrlRow{"query", "?d", "http://127.0.0.1:3000/a/b?d"},
                    UrlRow{"space", "/d e", "http://127.0.0.1:3000/d%20e"},
                    UrlRow{"spaceInAWholeUrl", "http://127.0.0.1:3000/d e",
                           "http://127.0.0.1:3000/d%20e"},
                    UrlRow{"otherLetters", "/caf\xc3\xa9", "http://127.0.0.1:3000/caf%c3%a9"},
                    UrlRow{"noScheme", "//localhost:4000/d", "http://localhost:4000/d"},
                    UrlRow{"otherPort", "http://127.0.0.1:4000/", "http://127.0.0.1:4000/"},
                    UrlRow{"tls", "https://localhost/", "https://localhost:443/"},
                    UrlRow{"secrets", "http://alice:secret@[::1]:4000/#d", "http://[::1]:4000/"}),
    rowName);

INSTANTIATE_TEST_SUITE_P(
    Elsewhere, RedirectTarget,
    testing::Values(UrlRow{"empty", "", "none"}, UrlRow{"address", "http://192.0.2.1/", "none"},
                    UrlRow{"noScheme", "//192.0.2.1/", "none"},
                    UrlRow{"name", "http://example.org/", "none"},
                    UrlRow{"loopbackAsUser", "http://127.0.0.1:3000@192.0.2.1/", "none"},
                    UrlRow{"file", "file:///etc/passwd", "none"},
                    UrlRow{"script", "javascript:alert(1)", "none"},
                    UrlRow{"impossiblePort", "http://127.0.0.1:99999/", "none"}),
    rowName);
