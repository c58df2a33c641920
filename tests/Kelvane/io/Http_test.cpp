/*
 * Checks Kelvane::httpGetJson against a loopback server started for the request: a good answer
 * comes back as parsed JSON, while malformed, empty, oversized, unanswered, refused and aborted
 * requests surface as json::parse_error. What tells a failed transfer from a bad body is the text
 * on standard error, so the tests capture that stream around the call. The abort test changes
 * state outside its own call, so it has to allow transfers again before it ends.
 */
#include "Kelvane/io/Http.h"

#include <chrono>
#include <future>
#include <mutex>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "Kelvane/io/TinyHttpServer.h"

using nlohmann::json;

namespace {

class HttpGetJsonTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // The suite set-up runs again when the tests are repeated in one process; the flag keeps
        // the global initialisation to a single call.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
    }

    // A short total time-out, so the unanswered request ends soon; a tiny size cap.
    Kelvane::HttpOptions options{5000, 1000, 64};
};

} // namespace

TEST_F(HttpGetJsonTest, ReturnsTheDocument)
{
    TinyHttpServer server(TinyHttpServer::ok(R"({"version": "2.31", "notes": [1, 2]})"));
    EXPECT_EQ(Kelvane::httpGetJson(server.url()), json({{"version", "2.31"}, {"notes", {1, 2}}}));
}

TEST_F(HttpGetJsonTest, AnswerOfExactlyTheSizeCapIsAccepted)
{
    // One bracket, 61 spaces and "1]" make 1 + 61 + 2 = 64 bytes, exactly the cap.
    std::string body = "[" + std::string(options.maxBytes - 3, ' ') + "1]";
    ASSERT_EQ(body.size(), options.maxBytes);
    TinyHttpServer server(TinyHttpServer::ok(body));
    // Only the cap is set here, so the time-outs keep their defaults and not the fixture's short
    // one.
    EXPECT_EQ(Kelvane::httpGetJson(server.url(), {.maxBytes = options.maxBytes}), json({1}));
}

TEST_F(HttpGetJsonTest, FailuresRaiseTheParseError)
{
    struct Case
    {
        const char* what;
        std::string reply; // empty: the server never answers
        bool transferFails;
    };
    // The oversized body is 1 + 62 + 2 = 65 bytes, one past the cap of 64. The malformed and empty
    // bodies arrive whole, so there only the parse fails and no transfer message may be printed.
    const Case cases[] = {
        {"malformed answer", TinyHttpServer::ok(R"({"version": )"), false},
        {"empty answer", TinyHttpServer::ok(""), false},
        {"answer over the size cap", TinyHttpServer::ok("[" + std::string(options.maxBytes - 2, ' ') + "1]"),
         true},
        {"no answer before the time-out", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyHttpServer server(c.reply);
        // Only the silent server should meet the short time-out: a loaded machine can take longer than
        // a second to pass an answer that is there.
        Kelvane::HttpOptions caseOptions = options;
        if (!c.reply.empty())
            caseOptions.totalTimeoutMs = 30000;
        testing::internal::CaptureStderr();
        EXPECT_THROW(Kelvane::httpGetJson(server.url(), caseOptions), json::parse_error);
        std::string printed = testing::internal::GetCapturedStderr();
        // A search backwards from position 0 can match only at the very start, so this asks
        // whether the output begins with the message.
        EXPECT_EQ(printed.rfind("curl_easy_perform() failed: ", 0) == 0, c.transferFails) << printed;
    }
}

TEST_F(HttpGetJsonTest, RefusedConnectionAndOtherProtocolsRaiseTheParseError)
{
    for (const std::string& url : {TinyHttpServer::closedPortUrl(), std::string("file:///etc/hostname")}) {
        SCOPED_TRACE(url);
        testing::internal::CaptureStderr();
        EXPECT_THROW(Kelvane::httpGetJson(url, options), json::parse_error);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("curl_easy_perform() failed: ", 0), 0u);
    }
}

TEST_F(HttpGetJsonTest, AbortEndsATransferThatWaitsForAStalledServer)
{
    TinyHttpServer server(""); // never answers
    // The request blocks, so it runs on its own thread while this one aborts it. The captured
    // output is fetched on both ways out, because gtest allows only one capture of standard error
    // at a time.
    auto transfer = std::async(std::launch::async, [&] {
        testing::internal::CaptureStderr();
        try {
            Kelvane::httpGetJson(server.url(), {.connectTimeoutMs = 60000, .totalTimeoutMs = 60000});
        } catch (const json::parse_error&) {
            testing::internal::GetCapturedStderr();
            return true;
        }
        testing::internal::GetCapturedStderr();
        return false;
    });
    // Gives the request time to connect and wait for an answer, so the abort meets a transfer
    // under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Kelvane::abortHttpTransfers();
    // Far below the minute-long time-outs: the abort, not a time-out, ended it.
    ASSERT_EQ(transfer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(transfer.get());
    Kelvane::allowHttpTransfers();
    TinyHttpServer answering(TinyHttpServer::ok("[1]"));
    EXPECT_EQ(Kelvane::httpGetJson(answering.url()), json({1}));
}
