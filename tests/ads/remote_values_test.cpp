/*
 * Checks how RemoteValues answers before, during and after a fetch from a local ConfigServer. A
 * test sets the server's reply, calls build(), starts the fetch with iniliaze() and waits in
 * untilFetched(), which steps frames because the result is handed over on the main loop. The reply
 * has to be set before iniliaze(). Calendar time comes from a manual clock that the tests push
 * forward, while waits for the network use the real steady clock. The log serves as a second
 * witness, and the last test covers printableValue() by itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/RemoteValues.h"
#include "platform/remote/ConfigServer.h"
#include "platform/remote/RemoteConfigSystem.h"
#include "platform/services/Clock.h"
#include "support/TestEngine.h"

namespace game::test {
namespace {

class RemoteValuesTest : public ::testing::Test {
  protected:
    void build(const std::string& url) {
        ew::remote::Options o;
        o.url = url;
        o.connectTimeoutMs = 1000;
        o.totalTimeoutMs = 3000;
        // The config system is added before the component that uses it, and the step at the end
        // lets the component start before a test calls it.
        t->addSystem<ew::remote::RemoteConfigSystem>(t.engine(), o);
        values = &t.make("RemoteValues").addComponent<RemoteValues>();
        values->AdIds = "scene-ids";
        t.step();
    }
    // Steps frames until the fetch's completion has run on the main loop.
    void untilFetched() {
        // The deadline is in real time because the fetch is real; `wall` moves only when a test
        // advances it, so a limit measured on it would never come.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!t.log().containsSubstring("RemoteConfig::Fetch completed") &&
               !t.log().containsSubstring("RemoteConfig::Fetch encountered")) {
            // A failed ASSERT leaves only this helper, not the test that called it, and it needs
            // the helper to return void.
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the fetch never ended";
            t.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        t.step();
    }
    std::vector<std::string> remoteLines() {
        std::vector<std::string> out;
        for (const std::string& l : t.log().lines()) {
            if (l.rfind("RemoteConfig::", 0) == 0)
                out.push_back(l);
        }
        return out;
    }

    ew::test::TestEngine t;
    ew::ManualClock wall;
    // `scoped` refers to `wall` and must stay declared after it: members are built in order and
    // destroyed in reverse.
    ew::ScopedClock scoped{wall};
    ew::test::ConfigServer server;
    RemoteValues* values = nullptr;
};

TEST_F(RemoteValuesTest, QueriesBeforeInitGiveTheFixedAnswers) {
    build(server.url());
    EXPECT_TRUE(values->isFloorIDEnabled());
    EXPECT_TRUE(values->isOpenAdEnabled());
    // 0 is the answer before iniliaze(). The same query gives the default 1 after it, and the
    // served number once the fetch is in.
    EXPECT_EQ(values->ModeNumberPos(), 0.0);
    EXPECT_EQ(values->ReturnAdIds(), "scene-ids");
    EXPECT_FALSE(values->isDealayCompleteForAds());
    // The queries above logged nothing and sent nothing, so asking early does not start a fetch.
    EXPECT_TRUE(remoteLines().empty());
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(RemoteValues::Instance(), values);
}

TEST_F(RemoteValuesTest, ServedValuesArriveOnTheMainLoopOnce) {
    server.reply(200, R"({"OpenAd": false, "OpenWorldModeTest": 3, "AdIds": "x,y"})");
    build(server.url());
    values->iniliaze();
    EXPECT_TRUE(values->is_initialized);
    EXPECT_EQ(values->ModeNumberPos(), 1.0);  // the default until the fetch is in
    values->iniliaze();                       // does nothing
    untilFetched();
    // Two iniliaze() calls, one request.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(t.log().contains("RemoteConfig::Fetch completed successfully!"));
    EXPECT_TRUE(t.log().contains("RemoteConfig::Remote data loaded and ready (last fetch time " +
                                 ew::formatDateTime(wall.utcNow()) + ")."));
    EXPECT_FALSE(values->isOpenAdEnabled());
    // The reply has no value for this one, so its default stays.
    EXPECT_TRUE(values->isFloorIDEnabled());
    EXPECT_EQ(values->ModeNumberPos(), 3.0);
    EXPECT_EQ(values->ReturnAdIds(), "x,y");
    EXPECT_TRUE(t.log().contains("RemoteConfig::Getting Remote Value for Key: AdIds Value:x,y"));
}

TEST_F(RemoteValuesTest, FailedAndThrottledFetchesAreLoggedAndKeepTheDefaults) {
    struct Case {
        int status;
        const char* line;
    };
    for (const Case& c : {Case{500, "RemoteConfig::Fetch failed for unknown reason"},
                          Case{429, "RemoteConfig::Fetch throttled until "}}) {
        SCOPED_TRACE(c.status);
        // Each case needs its own engine and component: a second iniliaze() on the same component
        // does nothing, and the first case's log lines would satisfy the second.
        ew::test::TestEngine fresh;
        ew::remote::Options o;
        o.url = server.url();
        fresh->addSystem<ew::remote::RemoteConfigSystem>(fresh.engine(), o);
        auto& v = fresh.make("RemoteValues").addComponent<RemoteValues>();
        // The body would switch OpenAd off if it were used. With an error status it is not, so
        // isOpenAdEnabled() still gives its default of true.
        server.reply(c.status, R"({"OpenAd": false})", 0, {{"Retry-After", "30"}});
        v.iniliaze();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Running into the deadline only ends the loop; the first check below then reports the
        // missing line.
        while (!fresh.log().containsSubstring("Fetch encountered an error.") &&
               std::chrono::steady_clock::now() < end) {
            fresh.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(fresh.log().contains("RemoteConfig::Fetch encountered an error."));
        EXPECT_TRUE(fresh.log().containsSubstring(c.line));
        EXPECT_TRUE(v.isOpenAdEnabled());
    }
}

TEST_F(RemoteValuesTest, AdDelayGateOpensOnceADelayHasPassed) {
    server.reply(200, R"({"AdDelay": 60})");
    build(server.url());
    values->iniliaze();
    untilFetched();
    EXPECT_TRUE(values->isDealayCompleteForAds());  // the zero date: the first check opens
    // 30 s is short of the 60 s delay, so the gate stays shut; 30 + 31 = 61 s passes it. The
    // refused check in between must not restart the count, or the last one would see only 31 s.
    wall.advance(30);
    EXPECT_FALSE(values->isDealayCompleteForAds());
    wall.advance(31);  // 61 s after the opening
    t.log().clear();
    EXPECT_TRUE(values->isDealayCompleteForAds());
    // The first and last lines are the same because a check that opens the gate reads AdDelay
    // again after it has worked out the seconds.
    EXPECT_EQ(remoteLines(), (std::vector<std::string>{
                                 "RemoteConfig::Getting Remote Value for Key: AdDelay Value:60",
                                 "RemoteConfig::Value for Ad Delay is:60",
                                 "RemoteConfig::Value for SecondsPassed is: 61",
                                 "RemoteConfig::Getting Remote Value for Key: AdDelay Value:60",
                             }));
}

TEST_F(RemoteValuesTest, ValuesReachTheLogEscapedAndCut) {
    // The doubled backslashes leave the escapes to the JSON parser, so the value holds a real
    // newline and a real escape character. The 300 letters after them push it over the log's
    // length limit.
    server.reply(200, "{\"AdIds\": \"line1\\nline2\\u001b[31m" + std::string(300, 'z') + "\"}");
    build(server.url());
    values->iniliaze();
    untilFetched();
    t.log().clear();
    const std::string ids = values->ReturnAdIds();
    EXPECT_EQ(ids.substr(0, 11), "line1\nline2");  // the value itself is untouched
    ASSERT_EQ(remoteLines().size(), 1u);
    const std::string line = remoteLines()[0];
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("line1\\nline2\\x1B[31m"), std::string::npos) << line;
    // The value alone is longer than 300 characters, so a line under 250 that ends in dots must
    // have been cut.
    EXPECT_LT(line.size(), 250u);
    EXPECT_EQ(line.substr(line.size() - 3), "...");
}

TEST(PrintableValue, CutsAtACharacterBoundary) {
    EXPECT_EQ(printableValue("abc", 10), "abc");
    EXPECT_EQ(printableValue("a\tb\\", 10), "a\\tb\\\\");
    // Each character here takes two bytes, and a limit of 3 falls inside the second one. Only the
    // first is kept, and the dots come on top of the limit.
    EXPECT_EQ(printableValue("\xc3\xa9\xc3\xa9", 3), "\xc3\xa9...");
    // The explicit length of 2 keeps the leading zero byte, where a plain C string would end.
    EXPECT_EQ(printableValue(std::string("\x00\x7f", 2), 10), "\\x00\\x7F");
}

}  // namespace
}  // namespace game::test
