#include "scan/http/CurlHttpClient.h"
#include "scan/http/HttpProbe.h"
#include "tests/scan/http/HttpExchange.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestText.h"

#include <gtest/gtest.h>

using tidewick::CurlHttpClient;
using tidewick::HttpError;
using tidewick::HttpResponse;
using tidewick::probeHttpService;

struct LocationRow
{
    const char *name;
    /// PORT stands for the port of the server.
    QByteArray location;
};

QByteArray withPort(QByteArray text, int port)
{
    return text.replace("PORT", number(port));
}

/// A server whose page "/" leads to a location; all that it is asked is logged.
class StartPage
{
public:
    /// `other` answers the requests for other pages.
    StartPage(const QByteArray &location, const QByteArray &other)
        : m_server([=, this](LoopbackConnection &connection) {
              const QByteArray head = connection.readHead();
              m_log.add(head);
              const bool isStart = head.startsWith("GET / ");
              connection.send(isStart ? redirectTo(withPort(location, m_server.port())) : other);
          })
    {
    }

    QString url() const { return m_server.url(); }
    std::vector<QByteArray> heads() const { return m_log.heads(); }

private:
    RequestLog m_log;
    const LoopbackServer m_server;
};

class FollowedRedirect : public testing::TestWithParam<LocationRow>
{
};

TEST_P(FollowedRedirect, staysOnLoopback)
{
    const StartPage page(GetParam().location, ok("there"));
    EXPECT_EQ(responseOf(send(page.url())).body, "there");
    ASSERT_EQ(page.heads().size(), 2U);
    EXPECT_FALSE(page.heads()[1].contains("Authorization"));
    EXPECT_FALSE(page.heads()[1].contains("Referer"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FollowedRedirect,
    testing::Values(LocationRow{"path", "/there"}, LocationRow{"relativePath", "there"},
                    LocationRow{"query", "?there"}, LocationRow{"fragment", "/there#here"},
                    LocationRow{"noScheme", "//127.0.0.1:PORT/there"},
                    LocationRow{"address", "http://127.0.0.1:PORT/there"},
                    LocationRow{"upperCaseScheme", "HTTP://127.0.0.1:PORT/there"},
                    LocationRow{"shortAddress", "http://127.1:PORT/there"},
                    LocationRow{"numberAddress", "http://2130706433:PORT/there"},
                    LocationRow{"hexAddress", "http://0x7f000001:PORT/there"},
                    LocationRow{"mappedAddress", "http://[::ffff:127.0.0.1]:PORT/there"},
                    LocationRow{"localhost", "http://localhost:PORT/there"},
                    LocationRow{"localhostInCapitals", "http://LocalHost:PORT/there"},
                    LocationRow{"localhostWithDot", "http://localhost.:PORT/there"},
                    LocationRow{"withCredentials", "http://alice:secret@127.0.0.1:PORT/there"},
                    LocationRow{"credentialsLikeAHost", "http://example.invalid@127.0.0.1:PORT/x"},
                    LocationRow{"space", "/the re"}, LocationRow{"utf8", "/caf\xc3\xa9"},
                    LocationRow{"notUtf8", "/caf\xe9"}),
    rowName);

class EndedRedirect : public testing::TestWithParam<LocationRow>
{
};

TEST_P(EndedRedirect, isTheAnswer)
{
    RequestLog log;
    int port = 0;
    const LoopbackServer server([&](LoopbackConnection &connection) {
        log.add(connection.readHead());
        connection.send(redirectTo(withPort(GetParam().location, port)));
    });
    port = server.port();
    const HttpResponse response = responseOf(send(server.url()));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.headers.value("Server"), QStringLiteral("first"));
    EXPECT_EQ(response.body, "body");
    EXPECT_EQ(log.heads().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EndedRedirect,
    testing::Values(
        LocationRow{"address", "http://192.0.2.1/"},
        LocationRow{"privateAddress", "http://10.0.0.1/"},
        LocationRow{"name", "http://example.invalid/"},
        LocationRow{"otherName", "http://localhost.example.invalid/"},
        LocationRow{"addressLikeName", "http://127.0.0.1.example.invalid:PORT/"},
        LocationRow{"nameBelowLocalhost", "http://sub.localhost:PORT/"},
        LocationRow{"anyAddress", "http://0.0.0.0:PORT/"},
        LocationRow{"anyIpv6", "http://[::]:PORT/"}, LocationRow{"ipv6", "http://[2001:db8::1]/"},
        LocationRow{"linkLocal", "http://[fe80::1]/"},
        LocationRow{"mapped", "http://[::ffff:192.0.2.1]:PORT/"},
        LocationRow{"loopbackAsUser", "http://127.0.0.1:PORT@192.0.2.1/"},
        LocationRow{"noScheme", "//192.0.2.1/"}, LocationRow{"https", "https://192.0.2.1/"},
        LocationRow{"file", "file:///etc/passwd"}, LocationRow{"ftp", "ftp://127.0.0.1:PORT/"},
        LocationRow{"gopher", "gopher://127.0.0.1:PORT/"},
        LocationRow{"ws", "ws://127.0.0.1:PORT/"}, LocationRow{"script", "javascript:alert(1)"},
        LocationRow{"mail", "mailto:a@b"}, LocationRow{"impossiblePort", "http://127.0.0.1:99999/"},
        LocationRow{"noHost", "http:///x"}, LocationRow{"empty", ""}),
    rowName);

class FollowedStatus : public testing::TestWithParam<int>
{
};

TEST_P(FollowedStatus, leadsOn)
{
    const LoopbackServer target(answering(ok("there")));
    const LoopbackServer server(answering(redirectTo(target.url().toLatin1(), GetParam())));
    EXPECT_EQ(responseOf(send(server.url())).body, "there");
}

INSTANTIATE_TEST_SUITE_P(Of, FollowedStatus, testing::Values(301, 302, 303, 307, 308));

class OtherStatus : public testing::TestWithParam<int>
{
};

TEST_P(OtherStatus, isTheAnswerWhateverItsLocation)
{
    const LoopbackServer target(answering(ok("there")));
    const LoopbackServer server(answering(redirectTo(target.url().toLatin1(), GetParam())));
    EXPECT_EQ(responseOf(send(server.url())).status, GetParam());
    EXPECT_EQ(target.connectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Of, OtherStatus, testing::Values(200, 201, 300, 304, 305, 306, 404, 500));

struct RedirectedMethodRow
{
    const char *name;
    int status;
    QByteArray method;
    QByteArray methodThere;
};

class RedirectedMethod : public testing::TestWithParam<RedirectedMethodRow>
{
};

TEST_P(RedirectedMethod, isKeptExceptBySeeOther)
{
    RequestLog log;
    const LoopbackServer target(logging(log, sending(ok({}))));
    const LoopbackServer server(answering(redirectTo(target.url().toLatin1(), GetParam().status)));
    send(server.url(), GetParam().method);
    ASSERT_EQ(log.heads().size(), 1U);
    EXPECT_TRUE(log.heads()[0].startsWith(GetParam().methodThere + " / "));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RedirectedMethod,
    testing::Values(RedirectedMethodRow{"options301", 301, "OPTIONS", "OPTIONS"},
                    RedirectedMethodRow{"options302", 302, "OPTIONS", "OPTIONS"},
                    RedirectedMethodRow{"options303", 303, "OPTIONS", "GET"},
                    RedirectedMethodRow{"options307", 307, "OPTIONS", "OPTIONS"},
                    RedirectedMethodRow{"options308", 308, "OPTIONS", "OPTIONS"},
                    RedirectedMethodRow{"head302", 302, "HEAD", "HEAD"},
                    RedirectedMethodRow{"head303", 303, "HEAD", "HEAD"},
                    RedirectedMethodRow{"get303", 303, "GET", "GET"}),
    rowName);

/// Counts down in the path: /3 leads to /2, and /0 is the page.
LoopbackServer::Behaviour countingDown()
{
    return [](LoopbackConnection &connection) {
        const QByteArray head = connection.readHead();
        const int left = head.mid(5, head.indexOf(' ', 5) - 5).toInt();
        connection.send(left == 0 ? ok("arrived") : redirectTo("/" + number(left - 1)));
    };
}

TEST(Redirect, isFollowedFiveTimes)
{
    const LoopbackServer server(countingDown());
    EXPECT_EQ(responseOf(send(server.url(QStringLiteral("/5")))).body, "arrived");
}

TEST(Redirect, isGivenUpTheSixthTime)
{
    const LoopbackServer server(countingDown());
    EXPECT_EQ(errorOf(send(server.url(QStringLiteral("/6")))), HttpError::tooManyRedirects);
    EXPECT_EQ(server.connectionCount(), 6);
}

class RedirectLoop : public testing::TestWithParam<LocationRow>
{
};

TEST_P(RedirectLoop, isLeftBeforeItAsksAgain)
{
    const StartPage page(GetParam().location, redirectTo("/"));
    EXPECT_EQ(errorOf(send(page.url())), HttpError::tooManyRedirects);
    const bool hasTwoUrls = GetParam().location == "/there";
    EXPECT_EQ(page.heads().size(), hasTwoUrls ? 2U : 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RedirectLoop,
    testing::Values(LocationRow{"itself", "/"}, LocationRow{"itsFragment", "/#a"},
                    LocationRow{"itsWholeUrl", "http://127.0.0.1:PORT"},
                    LocationRow{"anotherSpelling", "HTTP://alice@127.1:PORT/a/.."},
                    LocationRow{"thereAndBack", "/there"}),
    rowName);

TEST(Redirect, toItselfCostsAProbeOneRequestAnAttempt)
{
    const LoopbackServer server(answering(redirectTo("/")));
    probeHttpService(server.port(), CurlHttpClient(), {});
    EXPECT_EQ(server.connectionCount(), 6);
}

TEST(Redirect, followsARedirectWithoutWaitingForItsPage)
{
    const LoopbackServer target(answering(ok("there")));
    const LoopbackServer server(
        stallingAfter("HTTP/1.1 302 Go\r\nLocation: " + target.url().toLatin1() + "\r\n\r\nx"));
    EXPECT_EQ(responseOf(send(server.url())).body, "there");
}

// With a second for each, they would be too many before the time is over.
TEST(Redirect, givesAllItsRedirectsOneSecond)
{
    const LoopbackServer server([](LoopbackConnection &connection) {
        const QByteArray path = connection.readHead().split(' ').value(1);
        connection.pause(300);
        connection.send(redirectTo(path + "a"));
    });
    EXPECT_EQ(errorOf(send(server.url())), HttpError::timedOut);
}
