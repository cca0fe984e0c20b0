/*
 * Exercises the opening of web and app store addresses without starting a real browser. Addresses
 * are either recorded by WebOpener or passed to a shell script named xdg-open in a scratch
 * directory that PATH points at. The script reports its arguments through a file, which the tests
 * poll for and compare with the address they sent. The recording switch and the recorded list are
 * static state shared between tests, so the fixture resets both after its tests.
 */
#include "platform/services/WebOpener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"

namespace ew {
namespace {

using namespace std::chrono_literals;

class WebOpenerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        WebOpener::setRecordOnly(false);
        WebOpener::clearRecorded();
    }

    // Puts a stand-in xdg-open first on PATH; it writes its argument count and arguments to out.
    void installFakeOpener() {
        const auto script = bin_ / "xdg-open";
        // The script writes to a .tmp name and then renames it, so the output file appears with
        // its content complete and a test polling for its existence cannot read half of it. mv
        // needs its full path because PATH holds just the scratch directory.
        test::writeFile(script,
                        "#!/bin/sh\n"
                        "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                        "> \"$EW_FAKE_OPEN_OUT.tmp\"\n"
                        "/bin/mv \"$EW_FAKE_OPEN_OUT.tmp\" \"$EW_FAKE_OPEN_OUT\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    // Waits (bounded) for the stand-in to report and for its process to be reaped.
    std::string awaitFakeOpener() {
        // 500 rounds of 10 ms give up after about 5 seconds. A timeout is not reported here: the
        // missing file reads as "" and the caller's comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(out_); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // The file shows up before the script's process has exited, so the helper count needs a
        // wait of its own.
        for (int i = 0; i < 500 && WebOpener::runningHelpers() > 0; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return test::readFile(out_);
    }

    // Declaration order matters: bin_ and out_ are built from dir_, and the two variables from
    // those. Destruction runs backwards, so the environment is restored before the directory is
    // deleted.
    test::ScratchDir dir_;
    std::filesystem::path bin_ = dir_.path();
    std::filesystem::path out_ = dir_ / "opened.txt";
    test::ScopedEnv path_{"PATH", bin_.c_str()};
    test::ScopedEnv outVar_{"EW_FAKE_OPEN_OUT", out_.c_str()};
};

TEST_F(WebOpenerTest, RejectsOtherSchemesAndControlCharactersEvenWhenRecording) {
    // The explicit length 22 keeps the NUL byte in its case: 20 characters of address, the NUL and
    // the x. Built from the bare literal, the string would end before the NUL and be an acceptable
    // address.
    const std::string cases[] = {
        "",
        "example.com",
        "ftp://example.com/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "http:/example.com",
        "http://",
        "https://",
        " https://example.com",
        "https://example.com/a\nb",
        "https://example.com/\r",
        "https://example.com/\tx",
        "https://example.com/\x7f",
        std::string("https://example.com/\0x", 22),
        "-https://example.com",
        "market://",
        "market:details",
        "intent://details#Intent;end",
        "itms-apps://",
        "itms-apps:id123",
        "itms://itunes.apple.com/app/id123",
        "itms-appss://apps.apple.com/app/id123",
        "itms-apps://apps.apple.com/app/id123\n",
    };
    WebOpener::setRecordOnly(true);
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        LogCapture capture;
        EXPECT_FALSE(WebOpener::open(url));
        // ASSERT rather than EXPECT, because the check below needs lines()[0] to exist.
        ASSERT_EQ(capture.countAtLevel(LogLevel::Warning), 1);
        // The rejected text cannot break the log line.
        EXPECT_EQ(capture.lines()[0].find('\n'), std::string::npos);
    }
    EXPECT_TRUE(WebOpener::recorded().empty());
}

TEST(WebOpenerEncode, PercentEncodesAllButUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b;c&d=e", "a%20b%3Bc%26d%3De"},
        {"'\"<>#%/?+", "%27%22%3C%3E%23%25%2F%3F%2B"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [raw, encoded] : cases) {
        EXPECT_EQ(WebOpener::percentEncode(raw), encoded) << raw;
    }
}

TEST_F(WebOpenerTest, RecordOnlyRecordsAcceptedAddressesAndStartsNothing) {
    installFakeOpener();
    WebOpener::setRecordOnly(true);
    const std::string urls[] = {"https://example.com/privacy",
                                "http://example.com/apps?x=1&y=2",
                                "HTTPS://EXAMPLE.COM/",
                                "market://details?id=com.example",
                                "itms-apps://apps.apple.com/developer/id123",
                                "MARKET://search?q=pub:Emberwing"};
    for (const std::string& url : urls) {
        EXPECT_TRUE(WebOpener::open(url)) << url;
    }
    EXPECT_EQ(WebOpener::recorded(), std::vector<std::string>(std::begin(urls), std::end(urls)));
    EXPECT_EQ(WebOpener::runningHelpers(), 0u);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(std::filesystem::exists(out_));

    WebOpener::clearRecorded();
    EXPECT_TRUE(WebOpener::recorded().empty());
}

TEST_F(WebOpenerTest, PassesTheAddressAsOneArgumentWithoutAShellAndReapsTheHelper) {
    installFakeOpener();
    const auto marker = dir_ / "injected";
    // The quotes, semicolon, $() and backticks mean something to a shell, and the space would
    // split the address in two. Arriving as one unchanged argument gives the count 1 and the same
    // text back.
    const std::string url = "https://example.com/a b?q='x'&r=\"y\";touch " + marker.string() +
                            "$(touch " + marker.string() + ")`touch " + marker.string() + "`";
    ASSERT_TRUE(WebOpener::open(url));
    EXPECT_EQ(awaitFakeOpener(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));

    // Reaped: no child of ours is left, not even a zombie.
    EXPECT_EQ(WebOpener::runningHelpers(), 0u);
    // waitpid returns 0 while a child still runs and the pid for a zombie; -1 with ECHILD means
    // there is no child at all.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(WebOpenerTest, WarnsWhenTheOpenerCannotStart) {
    // PATH holds only the empty scratch directory: no xdg-open to find.
    LogCapture capture;
    EXPECT_FALSE(WebOpener::open("https://example.com/"));
    EXPECT_TRUE(capture.containsSubstring("xdg-open"));
    EXPECT_EQ(capture.countAtLevel(LogLevel::Warning), 1);
    EXPECT_EQ(WebOpener::runningHelpers(), 0u);
}

}  // namespace
}  // namespace ew
