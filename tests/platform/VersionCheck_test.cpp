/*
 * Checks how the newest version is fetched from a storefront address and how the installed one is
 * read from a file. queryLatestVersion is tested directly against a small local server, then
 * through VersionCheck, which runs it on a thread pool and publishes the result. The text goes
 * from "Checking" to a version or to "Unknown"; the tests shut the pool down before reading it, so
 * that the queued query has finished.
 */
#include "platform/VersionCheck.h"

#include <mutex>
#include <optional>

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/io/TinyHttpServer.h"
#include "Kelvane/log/LogCapture.h"

using testing::HasSubstr;

namespace {

class VersionCheckTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        static std::once_flag once;
        // curl's global setup belongs to the process and should run once, before any transfer. The
        // flag keeps that true if the suite is set up again, as with repeated test runs.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
    }

    // Short, so that a silent server ends a case within a second.
    Kelvane::HttpOptions options{1000, 1000, 4096};
    LogCapture log;

    static std::string withHost(const TinyHttpServer& server, const std::string& scheme,
                                const std::string& host)
    {
        std::string url = server.url();
        return scheme + host + url.substr(url.find(':', 7));
    }
};

const char* const failureLine = "[error] Unable to get the latest version from the storefront at ";

} // namespace

// Cuts at the first dash, so "0.9-beta-2" gives "0.9". A value without a dash, such as "31b", is
// taken whole.
TEST_F(VersionCheckTest, LatestIsTheVersionBeforeTheFirstDash)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"latest": "2.0.1-full"})", "2.0.1"},
        {R"({"latest": "1.2.3", "notes": "x"})", "1.2.3"},
        {R"({"latest": "0.9-beta-2"})", "0.9"},
        {R"({"latest": "31b"})", "31b"},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        TinyHttpServer server(TinyHttpServer::ok(body));
        EXPECT_EQ(queryLatestVersion(server.url(), options), expected);
    }
    EXPECT_EQ(log.text(), "");
}

// Whatever goes wrong, the caller gets "Unknown" and the log names the address. The 5000 padding
// characters exceed the 4096 byte cap in options, and the empty reply runs into its time limit.
TEST_F(VersionCheckTest, AnyFailureGivesUnknownAndOneErrorLine)
{
    const std::pair<const char*, std::string> cases[] = {
        {"no latest value", TinyHttpServer::ok(R"({"version": "2.0"})")},
        {"latest is a number", TinyHttpServer::ok(R"({"latest": 2.1})")},
        {"latest is mark-up", TinyHttpServer::ok(R"({"latest": "<a href='x'>2.1</a>"})")},
        {"latest is too long", TinyHttpServer::ok(R"({"latest": ")" + std::string(33, '9') + "\"}")},
        {"latest has no version before the dash", TinyHttpServer::ok(R"({"latest": "-full"})")},
        {"answer is a list", TinyHttpServer::ok(R"(["2.0"])")},
        {"answer is cut off", TinyHttpServer::ok(R"({"latest": "2.)")},
        {"answer is over the size cap",
         TinyHttpServer::ok(R"({"latest": "2.0", "pad": ")" + std::string(5000, 'x') + "\"}")},
        {"no answer", ""},
    };
    for (const auto& [what, reply] : cases) {
        SCOPED_TRACE(what);
        TinyHttpServer server(reply);
        LogCapture caseLog;
        // Diagnostics that the query prints to stderr are swallowed here to keep the test output
        // readable.
        testing::internal::CaptureStderr();
        EXPECT_EQ(queryLatestVersion(server.url(), options), "Unknown");
        testing::internal::GetCapturedStderr();
        EXPECT_THAT(caseLog.text(), HasSubstr(failureLine + server.url() + ": "));
    }
}

TEST_F(VersionCheckTest, OnlyHttpsOrThisMachineIsAsked)
{
    // Every server answers a good version, so a query that should not have been made shows.
    struct Case
    {
        const char* scheme;
        const char* host;
        std::optional<std::string> expected; // nothing: refused before any request
    };
    const Case cases[] = {
        {"http://", "127.0.0.1", "4.2"},       {"HTTP://", "localhost", "4.2"},
        {"http://", "0.0.0.0", std::nullopt},  {"http://", "user@127.0.0.1", std::nullopt},
        {"ftp://", "127.0.0.1", std::nullopt}, {"file://", "127.0.0.1", std::nullopt},
    };
    for (const Case& c : cases) {
        // With a good version on offer, "Unknown" can only mean that the address was refused.
        std::string reply = TinyHttpServer::ok(R"({"latest": "4.2-full"})");
        TinyHttpServer server(reply);
        std::string url = withHost(server, c.scheme, c.host);
        SCOPED_TRACE(url);
        LogCapture caseLog;
        EXPECT_EQ(queryLatestVersion(url, options), c.expected.value_or("Unknown"));
        if (!c.expected) {
            EXPECT_THAT(caseLog.text(), HasSubstr(failureLine + url + ": only https addresses are asked"));
        }
    }

    // An https address is asked; this server speaks no TLS, so the answer is a transfer failure.
    TinyHttpServer plain(TinyHttpServer::ok(R"({"latest": "4.2"})"));
    std::string secure = withHost(plain, "https://", "127.0.0.1");
    LogCapture secureLog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(queryLatestVersion(secure, options), "Unknown");
    // The curl message proves that a transfer was tried, so the https address passed the check and
    // failed later.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("curl_easy_perform() failed"));
    EXPECT_THAT(secureLog.text(), testing::Not(HasSubstr("only https")));

    LogCapture emptyLog;
    EXPECT_EQ(queryLatestVersion("", options), "Unknown");
    EXPECT_EQ(emptyLog.text(), "") << "no storefront set is no failure";
}

TEST_F(VersionCheckTest, CurrentVersionIsTheFileWithoutLineBreaks)
{
    TempWorkFolder folder;
    // Line breaks are removed wherever they occur and not just at the end: "2.0\r\n.31\n" becomes
    // "2.0.31". A missing file gives an empty version.
    writeTestFile("version.txt", "2.0\r\n.31\n");
    EXPECT_EQ(readCurrentVersion(), "2.0.31");
    EXPECT_EQ(VersionCheck().currentVersion(), "2.0.31");
    EXPECT_EQ(VersionCheck("missing.txt").currentVersion(), "");
}

// startVersionCheck counts as started in all three uses, but the outcome differs: with the store
// no query is made and the text stays "Checking", a second call is ignored, and an empty address
// ends in "Unknown".
TEST_F(VersionCheckTest, QueryRunsOnceInTheBackgroundAndOnlyWithoutTheStore)
{
    TinyHttpServer server(TinyHttpServer::ok(R"({"latest": "2.4.0-full"})"));

    VersionCheck withStore("missing.txt");
    Kelvane::ThreadPool storePool(1);
    withStore.startVersionCheck(true, storePool, server.url(), options);
    // Shutting down first leaves no queued query that could still change the text after it is
    // read.
    storePool.shutdown();
    EXPECT_TRUE(withStore.started());
    EXPECT_EQ(withStore.latestVersion(), "Checking");

    VersionCheck check("missing.txt");
    EXPECT_FALSE(check.started());
    EXPECT_EQ(check.latestVersion(), "Checking");
    Kelvane::ThreadPool pool(2);
    // The server answers one request only; a second query would end in "Unknown".
    check.startVersionCheck(false, pool, server.url(), options);
    check.startVersionCheck(false, pool, server.url(), options);
    pool.shutdown();
    EXPECT_TRUE(check.started());
    EXPECT_EQ(check.latestVersion(), "2.4.0");

    VersionCheck unset("missing.txt");
    Kelvane::ThreadPool unsetPool(1);
    unset.startVersionCheck(false, unsetPool, "", options);
    unsetPool.shutdown();
    EXPECT_EQ(unset.latestVersion(), "Unknown");
}

// The silent server keeps the query busy while the check that started it is destroyed. The task
// must therefore hold what it writes to by itself, without reaching back into the check. The
// failure line shows that it ran to its end.
TEST_F(VersionCheckTest, AnswerThatComesAfterTheCheckIsGoneIsHarmless)
{
    TinyHttpServer silent("");
    Kelvane::ThreadPool pool(1);
    {
        VersionCheck check("missing.txt");
        check.startVersionCheck(false, pool, silent.url(), options);
    }
    testing::internal::CaptureStderr();
    pool.shutdown();
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(log.text(), HasSubstr(failureLine));
}

// The pool's exception reaches the caller, and a check whose query was not queued must not count
// as started.
TEST_F(VersionCheckTest, StoppedPoolRefusesTheQuery)
{
    Kelvane::ThreadPool pool(1);
    pool.shutdown();
    VersionCheck check("missing.txt");
    try {
        check.startVersionCheck(false, pool, "", options);
        FAIL() << "the push should have thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Trying to push task on stopped ThreadPool");
    }
    EXPECT_FALSE(check.started());
    EXPECT_EQ(check.latestVersion(), "Checking");
}
