/*
 * Checks the search for a program's data folder, which starts from the executable's path and
 * accepts a folder only if it holds a given marker. Each case lays out a small tree under a fresh
 * scratch root, runs findAssetFolder() on a path inside it and compares the folder found, or the
 * list of places tried. An environment variable can override the search, so it is cleared for the
 * table and set only in the test about it.
 */
#include "platform/services/AssetFolder.h"

#include <gtest/gtest.h>

#include "platform/services/ScratchDir.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

// Lays out folders under a scratch root: "d/" makes a folder, "f" a file (with "content").
void layOut(const test::ScratchDir& root,
            const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, content] : files) {
        const fs::path p = root.path() / name;
        if (name.ends_with('/')) {
            fs::create_directories(p);
        } else {
            // Creating the parents first lets an entry name a deep file without listing its
            // folders.
            fs::create_directories(p.parent_path());
            test::writeFile(p, content);
        }
    }
}

TEST(AssetFolder, InstalledThenBuildTreeThenNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string exe;       // relative to the root
        const char* expected;  // relative to the root; nullptr: none found
    };
    // The @ stands for the scratch root, which is not known until the case runs. With a root of
    // /tmp/r the line ends in /tmp/r/src, the source tree whose assets folder should be found.
    const std::string cache = "CMAKE_HOME_DIRECTORY:INTERNAL=@/src\n";
    const Case cases[] = {
        {"installed",
         {{"prefix/bin/app", ""}, {"prefix/share/app/levels/", ""}},
         "prefix/bin/app",
         "prefix/share/app"},
        {"build tree, exe at its top",
         {{"src/assets/levels/", ""}, {"src/build/release/CMakeCache.txt", cache}},
         "src/build/release/app",
         "src/assets"},
        {"build tree, exe deeper (tests)",
         {{"src/assets/levels/", ""}, {"src/build/release/CMakeCache.txt", cache}},
         "src/build/release/tests/test_x",
         "src/assets"},
        {"installed beats a build tree around it",
         {{"src/assets/levels/", ""},
          {"src/build/CMakeCache.txt", cache},
          {"src/build/prefix/share/app/levels/", ""}},
         "src/build/prefix/bin/app",
         "src/build/prefix/share/app"},
        {"share without the marker does not count",
         {{"prefix/share/app/", ""}},
         "prefix/bin/app",
         nullptr},
        {"a cache naming a tree without data", {{"b/CMakeCache.txt", cache}}, "b/app", nullptr},
        {"a cache without the key", {{"b/CMakeCache.txt", "X:STRING=1\n"}}, "b/app", nullptr},
        {"a lone executable", {}, "lone/app", nullptr},
    };
    // Cleared so that a value in the shell of whoever runs the tests cannot decide the result.
    test::ScopedEnv env("EW_TEST_ASSETS", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir root;
        // The table is const, so the placeholder is filled in on a copy.
        auto files = c.files;
        for (auto& [name, content] : files) {
            if (auto at = content.find('@'); at != std::string::npos)
                content.replace(at, 1, root.path().string());
        }
        layOut(root, files);
        // Most cases never create the executable itself; its path is enough for the search. In the
        // deeper build tree case the cache lies one folder above the executable's, so parent
        // folders have to be looked at too.
        const AssetSearch s =
            findAssetFolder(root.path() / c.exe, "app", "EW_TEST_ASSETS", "levels");
        if (c.expected == nullptr) {
            // The streamed part is evaluated only if the check fails, and then folder does hold a
            // value to print.
            EXPECT_FALSE(s.folder) << *s.folder;
            // Even a failed search must list where it looked, so that the caller can tell the
            // user.
            EXPECT_FALSE(s.tried.empty());
        } else {
            ASSERT_TRUE(s.folder);
            EXPECT_EQ(*s.folder, (root.path() / c.expected).lexically_normal());
        }
    }
}

TEST(AssetFolder, TheEnvironmentChoiceIsTheOnlyOneTried) {
    test::ScratchDir root;
    // Both trees carry the marker, so the installed data would be found if the variable were
    // ignored.
    layOut(root, {{"prefix/share/app/levels/", ""}, {"mine/levels/", ""}});
    const fs::path exe = root.path() / "prefix/bin/app";
    {
        test::ScopedEnv env("EW_TEST_ASSETS", (root.path() / "mine").c_str());
        const AssetSearch s = findAssetFolder(exe, "app", "EW_TEST_ASSETS", "levels");
        ASSERT_TRUE(s.folder);
        EXPECT_EQ(*s.folder, root.path() / "mine");
    }
    {
        // A wrong setting is reported rather than quietly replaced by the installed data.
        test::ScopedEnv env("EW_TEST_ASSETS", (root.path() / "typo").c_str());
        const AssetSearch s = findAssetFolder(exe, "app", "EW_TEST_ASSETS", "levels");
        EXPECT_FALSE(s.folder);
        // Exactly one entry proves that the search stopped at the variable's folder and did not go
        // on to the installed one.
        ASSERT_EQ(s.tried.size(), 1u);
        EXPECT_EQ(s.tried[0], root.path() / "typo");
    }
}

TEST(AssetFolder, ExecutablePathIsThisProgram) {
    const fs::path exe = executablePath();
    ASSERT_FALSE(exe.empty());
    // An absolute path keeps the search independent of the current directory.
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(exe));
}

}  // namespace
}  // namespace ew
