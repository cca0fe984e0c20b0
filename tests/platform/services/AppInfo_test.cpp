/*
 * Checks how the application identifier and the data directory are chosen and how that directory
 * is created. AppInfo keeps its settings for the whole process, so the fixture puts them back
 * after each test. The cases steer the choice through setDataDirectory() and through XDG_DATA_HOME
 * and HOME, which scoped guards change for one test or one case.
 */
#include "platform/services/AppInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/services/Log.h"
#include "platform/services/ScratchDir.h"

namespace ew {
namespace {

class AppInfoTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // An empty path clears the explicit choice, so the next lookup goes by the environment
        // again.
        AppInfo::setDataDirectory({});
        AppInfo::setApplicationIdentifier("com.emberwing.dragons");
    }
};

TEST_F(AppInfoTest, IdentifierDefaultsAndCanBeSet) {
    EXPECT_EQ(AppInfo::applicationIdentifier(), "com.emberwing.dragons");
    AppInfo::setApplicationIdentifier("com.example.other");
    EXPECT_EQ(AppInfo::applicationIdentifier(), "com.example.other");
}

TEST_F(AppInfoTest, DataDirectoryResolvesSetThenXdgThenHome) {
    struct Case {
        const char* name;
        const char* set;  // nullptr: nothing set
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"set wins over both", "/games/data", "/xdg", "/home/p", "/games/data"},
        {"set may be relative", "saves", "/xdg", "/home/p", "saves"},
        {"absolute XDG", nullptr, "/xdg/data", "/home/p", "/xdg/data/emberwing"},
        {"relative XDG is ignored", nullptr, "rel/data", "/home/p",
         "/home/p/.local/share/emberwing"},
        {"empty XDG is ignored", nullptr, "", "/home/p", "/home/p/.local/share/emberwing"},
        {"no XDG", nullptr, nullptr, "/home/p", "/home/p/.local/share/emberwing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value removes the variable, which the table keeps apart from the empty string;
        // both end in the fallback under HOME.
        test::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        test::ScopedEnv home("HOME", c.home);
        AppInfo::setDataDirectory(c.set != nullptr ? c.set : "");
        // An explicit directory is taken as it stands, while the two environment bases get the
        // application's folder appended: /xdg/data becomes /xdg/data/emberwing.
        EXPECT_EQ(AppInfo::dataDirectory(), std::filesystem::path(c.expected));
    }
}

TEST_F(AppInfoTest, WithoutHomeTheAccountsHomeIsUsed) {
    test::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    test::ScopedEnv home("HOME", nullptr);
    // With HOME unset too, the user database is the last source of a home folder, so the expected
    // path is built from the same entry.
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(AppInfo::dataDirectory(),
              std::filesystem::path(entry->pw_dir) / ".local/share/emberwing");
}

TEST_F(AppInfoTest, EnsureDataDirectoryCreatesNestedFolders) {
    test::ScratchDir scratch;
    // Neither a nor a/b exists yet, so three levels have to be created in one call.
    test::ScopedEnv xdg("XDG_DATA_HOME", (scratch / "a/b").c_str());
    ASSERT_TRUE(AppInfo::ensureDataDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "a/b/emberwing"));
    EXPECT_TRUE(AppInfo::ensureDataDirectory());  // already there
}

TEST_F(AppInfoTest, EnsureDataDirectoryReportsAFileInTheWay) {
    test::ScratchDir scratch;
    test::writeFile(scratch / "blocker", "not a folder");
    const struct {
        const char* name;
        std::filesystem::path dir;
    } cases[] = {
        {"the folder itself is a file", scratch / "blocker"},
        {"a parent is a file", scratch / "blocker" / "inside"},
    };
    // Creation fails both when the target is a plain file and when a parent is. Each failure must
    // log exactly one error that names the requested folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppInfo::setDataDirectory(c.dir);
        LogCapture capture;
        EXPECT_FALSE(AppInfo::ensureDataDirectory());
        EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 1);
        EXPECT_TRUE(capture.containsSubstring(c.dir.string()));
    }
}

}  // namespace
}  // namespace ew
