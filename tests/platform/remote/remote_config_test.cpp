/*
 * Tests a configuration client against a real local HTTP server with a wall clock moved by hand. A
 * fetch runs in the background and ends in poll, accepted values wait until they are activated,
 * and the last accepted ones are kept in a file for the next client. Each test sets the server's
 * reply, builds a client with make, runs fetch and then compares values, their source and the
 * status. Bad replies, throttling, timeouts and damaged files must leave the earlier values or the
 * defaults in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/remote/ConfigServer.h"
#include "platform/remote/RemoteConfig.h"
#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace ew::remote {
namespace {

using Clock = std::chrono::steady_clock;

// Each default also fixes the type a served value must have, and numbers can have a range. AdDelay
// takes whole numbers from 0 to 86400, so 1.5 is refused, while Ratio takes fractions from 0 to 1.
std::vector<KeySpec> keys() {
    return {
        KeySpec{"FloorID", true},
        KeySpec{"AdDelay", 60.0, 0, 86400, true},
        KeySpec{"AdIds", std::string("scene-ids")},
        KeySpec{"Ratio", 0.5, 0, 1},
    };
}

class RemoteConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        // The process id and the test name keep tests that run at the same time from sharing a
        // cache file. Names of parameterized tests contain a slash, as in ChangeNothing/BadJson,
        // so the path can be two levels deep and needs create_directories.
        dir = std::filesystem::temp_directory_path() /
              ("ew_remote_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Clients made in one test share the cache file, so a later one starts with what an earlier
    // one saved. An empty address is allowed and gives a client that cannot send a request.
    std::unique_ptr<RemoteConfig> make(std::string url, long totalTimeoutMs = 3000) {
        Options o;
        o.url = std::move(url);
        o.cacheFile = dir / "remote_config.json";
        o.connectTimeoutMs = 1000;
        o.totalTimeoutMs = totalTimeoutMs;
        auto c = std::make_unique<RemoteConfig>(std::move(o));
        c->SetDefaults(keys());
        return c;
    }
    // Turns the asynchronous fetch into a blocking call: the callback fills outcome from within
    // poll, so polling must go on until it is set.
    static TaskOutcome fetch(RemoteConfig& c, double expiry = 60) {
        std::optional<TaskOutcome> outcome;
        c.FetchAsync(expiry, [&](TaskOutcome o) { outcome = o; });
        // The limit uses the steady clock, as the manual wall clock stands still unless a test
        // advances it and the loop would then never give up.
        const auto end = Clock::now() + std::chrono::seconds(15);
        while (!outcome && Clock::now() < end) {
            c.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(outcome.has_value()) << "the fetch never ended";
        return outcome.value_or(TaskOutcome::Canceled);
    }
    static void expectDefaults(const RemoteConfig& c) {
        EXPECT_TRUE(c.GetValue("FloorID").BooleanValue());
        EXPECT_EQ(c.GetValue("AdDelay").DoubleValue(), 60);
        EXPECT_EQ(c.GetValue("AdIds").StringValue(), "scene-ids");
        EXPECT_EQ(c.GetValue("AdDelay").source(), ConfigValue::Source::Default);
    }

    // Declared before the ScopedClock that refers to it, so it is built first and destroyed last.
    ManualClock wall;
    ScopedClock scoped{wall};
    std::filesystem::path dir;
    test::ConfigServer server;
};

TEST_F(RemoteConfigTest, ServedValuesAreActivatedAndReadTyped) {
    // The unknown key must be skipped without spoiling the rest of the body, whatever type its
    // value has.
    server.reply(200, R"({"FloorID": false, "AdDelay": 90, "AdIds": "a,b", "Unknown": [1]})");
    auto c = make(server.url());
    expectDefaults(*c);
    EXPECT_EQ(fetch(*c), TaskOutcome::Completed);
    EXPECT_EQ(c->Info().lastFetchStatus, FetchStatus::Success);
    EXPECT_EQ(c->Info().fetchTime, wall.unixSeconds());
    expectDefaults(*c);  // fetched, not yet active
    EXPECT_TRUE(c->ActivateAsync());
    EXPECT_FALSE(c->GetValue("FloorID").BooleanValue());
    EXPECT_EQ(c->GetValue("AdDelay").DoubleValue(), 90);
    EXPECT_EQ(c->GetValue("AdDelay").source(), ConfigValue::Source::Remote);
    EXPECT_EQ(c->GetValue("AdIds").StringValue(), "a,b");
    EXPECT_EQ(c->GetValue("Ratio").DoubleValue(), 0.5);  // missing from the body: its default
    // A key that is neither served nor among the defaults still gives a value, marked by its own
    // source.
    EXPECT_EQ(c->GetValue("Nope").source(), ConfigValue::Source::Static);
    // The fetched values were already taken over, so there is nothing new to activate.
    EXPECT_FALSE(c->ActivateAsync());
}

TEST_F(RemoteConfigTest, AFetchWithinTheExpirySendsNoRequest) {
    server.reply(200, R"({"AdDelay": 90})");
    auto c = make(server.url());
    EXPECT_EQ(fetch(*c), TaskOutcome::Completed);
    EXPECT_EQ(server.requests(), 1);
    wall.advance(30);
    // Only 30 of the 60 seconds have passed. The fetch still counts as completed, and the server's
    // count shows that nothing was sent.
    EXPECT_EQ(fetch(*c), TaskOutcome::Completed);
    EXPECT_EQ(server.requests(), 1);
    // 30 + 31 = 61 seconds since the first fetch, just past the expiry.
    wall.advance(31);
    EXPECT_EQ(fetch(*c), TaskOutcome::Completed);
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(c->requestsSent(), 2);
}

struct Hostile {
    const char* name;
    int status;
    std::string body;
    // Makes the test framework print the case's name instead of its fields, which can hold raw
    // bytes or many kilobytes of text.
    friend void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }
};

class HostileBodies : public RemoteConfigTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileBodies, ChangeNothing) {
    // First a good body, so "nothing" means the last good values stay.
    server.reply(200, R"({"AdDelay": 90, "AdIds": "good"})");
    auto c = make(server.url());
    ASSERT_EQ(fetch(*c), TaskOutcome::Completed);
    c->ActivateAsync();
    // Goes past the 60 second expiry; otherwise the next fetch would complete without a request
    // and never see the hostile body.
    wall.advance(61);
    server.replyBytes(GetParam().status, GetParam().body);
    LogCapture log;
    EXPECT_EQ(fetch(*c), TaskOutcome::Faulted);
    EXPECT_EQ(c->Info().lastFetchStatus, FetchStatus::Failure);
    // The failed fetch must leave nothing waiting, not even the valid part of a body.
    EXPECT_FALSE(c->ActivateAsync());
    EXPECT_EQ(c->GetValue("AdDelay").DoubleValue(), 90);
    EXPECT_EQ(c->GetValue("AdIds").StringValue(), "good");
    EXPECT_TRUE(log.containsSubstring("RemoteConfig::")) << GetParam().name;

    // And a fresh client whose first body is hostile keeps its defaults.
    std::filesystem::remove(dir / "remote_config.json");
    // The file had to go first, or this client would load the good values saved above and not
    // start from its defaults.
    auto fresh = make(server.url());
    EXPECT_EQ(fetch(*fresh), TaskOutcome::Faulted);
    fresh->ActivateAsync();
    expectDefaults(*fresh);
}

// One bad value rejects the whole body: OneGoodOneBad must not bring in "new". OverTheBodyLimit
// has a fine AdIds and an extra key that would be ignored, so only the total size can fail it, and
// ServerError carries a usable value, so only the status can. The names become part of the test
// names and therefore hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileBodies,
    ::testing::Values(
        Hostile{"BadJson", 200, R"({"AdDelay": 90)"}, Hostile{"NotAnObject", 200, "[1, 2]"},
        Hostile{"BoolAsText", 200, R"({"FloorID": "false"})"},
        Hostile{"NumberAsText", 200, R"({"AdDelay": "90"})"},
        Hostile{"NegativeDelay", 200, R"({"AdDelay": -5})"},
        Hostile{"HugeDelay", 200, R"({"AdDelay": 1e300})"},
        Hostile{"FractionalDelay", 200, R"({"AdDelay": 1.5})"},
        Hostile{"RatioAboveOne", 200, R"({"Ratio": 2})"},
        Hostile{"TextAsNumber", 200, R"({"AdIds": 5})"},
        Hostile{"OversizeText", 200, "{\"AdIds\": \"" + std::string(5000, 'x') + "\"}"},
        Hostile{"InvalidUtf8", 200, "{\"AdIds\": \"\xff\xfe\"}"},
        Hostile{"OverlongUtf8", 200, "{\"AdIds\": \"\xc0\xaf\"}"},
        Hostile{"OverTheBodyLimit", 200,
                "{\"AdIds\": \"x\", \"pad\": \"" + std::string(70 * 1024, 'p') + "\"}"},
        Hostile{"OneGoodOneBad", 200, R"({"AdIds": "new", "AdDelay": false})"},
        Hostile{"ServerError", 500, R"({"AdDelay": 5})"}, Hostile{"NotFound", 404, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, TooManyRequestsIsThrottled) {
    server.reply(429, "", 0, {{"Retry-After", "120"}});
    auto c = make(server.url());
    EXPECT_EQ(fetch(*c), TaskOutcome::Faulted);
    EXPECT_EQ(c->Info().lastFetchStatus, FetchStatus::Failure);
    EXPECT_EQ(c->Info().lastFetchFailureReason, FailureReason::Throttled);
    EXPECT_EQ(c->Info().throttledEndTime, wall.unixSeconds() + 120);
    // While throttled no request goes out.
    server.reply(200, R"({"AdDelay": 90})");
    // At 60 of the 120 seconds the good reply is already in place, but the count below stays at 1,
    // so the client refused without asking.
    wall.advance(60);
    EXPECT_EQ(fetch(*c), TaskOutcome::Faulted);
    EXPECT_EQ(server.requests(), 1);
    // 121 seconds after the refusal, one past the end of the throttling.
    wall.advance(61);
    EXPECT_EQ(fetch(*c), TaskOutcome::Completed);
}

TEST_F(RemoteConfigTest, AStoppedOrSlowServerOrNoAddressLeavesTheDefaults) {
    server.reply(200, R"({"AdDelay": 90})", 2.0);
    // The client gives up after 300 ms while the server waits 2 s. Ending within 1.5 s shows that
    // the timeout ended the fetch, not the late reply.
    auto slow = make(server.url(), 300);
    const auto start = Clock::now();
    EXPECT_EQ(fetch(*slow), TaskOutcome::Faulted);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    slow->ActivateAsync();
    expectDefaults(*slow);

    auto none = make("");
    EXPECT_EQ(fetch(*none), TaskOutcome::Faulted);
    expectDefaults(*none);

    // Taken while the server runs; the client below then gets a well-formed address where nobody
    // listens.
    const std::string url = server.url();
    server.stop();
    auto stopped = make(url);
    EXPECT_EQ(fetch(*stopped), TaskOutcome::Faulted);
    EXPECT_EQ(stopped->Info().lastFetchFailureReason, FailureReason::Error);
    expectDefaults(*stopped);
}

TEST_F(RemoteConfigTest, DestroyingDuringASlowFetchReturnsAtOnce) {
    server.reply(200, R"({"AdDelay": 90})", 10.0);
    // With a 10 s delay and a 20 s timeout, neither the reply nor the timeout can end the fetch
    // during the test, so a quick return must come from the destructor.
    auto c = make(server.url(), 20000);
    c->FetchAsync(60, [](TaskOutcome) { ADD_FAILURE() << "no completion after destruction"; });
    // Gives the request time to get under way, so the destructor meets a running transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(c->fetchInFlight());
    const auto start = Clock::now();
    c.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(RemoteConfigTest, AcceptedValuesPersistAndADamagedFileIsIgnored) {
    server.reply(200, R"({"AdDelay": 120, "AdIds": "kept"})");
    {
        auto c = make(server.url());
        ASSERT_EQ(fetch(*c), TaskOutcome::Completed);
    }
    // No temporary file may be left beside the saved one.
    EXPECT_FALSE(std::filesystem::exists(dir / "remote_config.json.tmp"));
    {
        auto next = make("");
        // The first client never activated its values, and this one does not either: values loaded
        // from the file are in use at once.
        EXPECT_EQ(next->GetValue("AdDelay").DoubleValue(), 120);
        EXPECT_EQ(next->GetValue("AdIds").StringValue(), "kept");
        // The saved fetch time counts for the expiry: no request within the minute.
        wall.advance(10);
        // With an empty address a real attempt would be Faulted, so Completed shows that the saved
        // time was used.
        EXPECT_EQ(fetch(*next), TaskOutcome::Completed);
    }
    // Cut-off JSON, well-formed JSON with a value of the wrong type, and plain binary. The last
    // needs its length given, as the leading zero byte would otherwise end the string at once.
    for (const std::string& damaged :
         {std::string("{\"values\": {\"AdDelay\""),
          std::string(R"({"fetch_time": 1, "values": {"AdDelay": "-3"}})"),
          std::string("\x00\x01garbage", 9)}) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next client reads it.
        std::ofstream(dir / "remote_config.json", std::ios::binary | std::ios::trunc) << damaged;
        // Has to exist before the client is made, because the message comes while the saved file
        // is being loaded.
        LogCapture log;
        auto c = make("");
        expectDefaults(*c);
        EXPECT_TRUE(log.containsSubstring("RemoteConfig::Ignored the damaged saved values"));
    }
}

TEST(RemoteConfigUrl, OnlyHttpAndHttpsWithAHost) {
    EXPECT_TRUE(isFetchableUrl("http://127.0.0.1:8080/config"));
    EXPECT_TRUE(isFetchableUrl("https://config.example/values"));
    // Covers an empty address, other schemes, a missing host with and without a path, a space, and
    // a scheme without its colon.
    for (const char* bad : {"", "ftp://host/x", "file:///etc/passwd", "http://", "https:///x",
                            "gopher://h", "http://host/a b", "HTTP//host"}) {
        EXPECT_FALSE(isFetchableUrl(bad)) << bad;
    }
}

}  // namespace
}  // namespace ew::remote
