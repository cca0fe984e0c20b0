// cmake --install into a temporary prefix, the install moved elsewhere, and the moved program
// run: it must find its data beside itself and carry no path of the machine that built it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/RunGame.h"
#include "window/GameWindow.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs to the end with standard error captured too.
struct Finished {
    int code = -1;
    std::string out, err;
};
// Standard output comes through a pipe and standard error through errFile, which is read back once
// the child has been reaped. The code stays -1 when the program could not be spawned.
Finished runToEnd(const std::vector<std::string>& args, const fs::path& errFile,
                  double timeout = 120) {
    int out = -1;
    const pid_t pid = spawn(args, &out, errFile.string());
    Finished r;
    if (pid < 0)
        return r;
    const auto deadline = after(timeout);
    char buf[1024];
    ssize_t n = 0;
    // Drains the pipe before waiting for the exit, since a child blocked on a full pipe would
    // never finish.
    while ((n = ::read(out, buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<std::size_t>(n));
    ::close(out);
    r.code = reap(pid, deadline);
    r.err = slurp(errFile);
    return r;
}

// All tests share one install, made once for the suite and kept in static members. A test that
// changes the installed tree therefore has to put it back before it ends.
class Install : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const char* source = std::getenv("EW_SOURCE_DIR");
        const char* build = std::getenv("EW_BUILD_DIR");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(build, nullptr);
        source_ = source;
        build_ = build;
        dir_ = makeTempDir("install");
        ASSERT_FALSE(dir_.empty());
        const fs::path prefix = dir_ / "prefix";
        const Finished install =
            runToEnd({"cmake", "--install", build_.string(), "--prefix", prefix.string()},
                     dir_ / "install.err");
        ASSERT_EQ(install.code, 0) << install.out << install.err;
        // Elsewhere, as a copied install would be: nothing may point back at the prefix.
        fs::rename(prefix, dir_ / "moved");
    }
    static void TearDownTestSuite() {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    void SetUp() override {
        // The folder is empty when an environment variable was missing or no temporary folder
        // could be made, so there is nothing to test.
        if (dir_.empty())
            GTEST_SKIP() << "no install";
        // The game inherits this environment, and a value left in it would point the program at
        // data other than its own.
        unsetenv("EW_ASSETS");
    }

    static fs::path root() { return dir_ / "moved"; }
    // The tag names the file for standard error, so runs with different tags keep their output
    // apart.
    static Finished game(std::vector<std::string> args, const std::string& tag) {
        args.insert(args.begin(), (root() / "bin/emberwing").string());
        return runToEnd(args, dir_ / (tag + ".err"));
    }

    static inline fs::path source_, build_, dir_;
};

TEST_F(Install, PutsEachFileInItsPlace) {
    EXPECT_TRUE(fs::is_regular_file(root() / "bin/emberwing"));
    for (int i = 1; i <= 5; ++i) {
        const std::string level = "share/emberwing/levels/level" + std::to_string(i) + ".json";
        EXPECT_EQ(slurp(root() / level),
                  slurp(source_ / "assets/levels" / ("level" + std::to_string(i) + ".json")))
            << level;
    }
    const std::string desktop = slurp(root() / "share/applications/emberwing.desktop");
    EXPECT_TRUE(desktop.starts_with("[Desktop Entry]\n")) << desktop;
    // The leading newline ties each key to the start of a line. Categories has no closing newline,
    // so further categories may follow Game.
    for (const char* line : {"\nType=Application\n", "\nExec=emberwing\n", "\nIcon=emberwing\n",
                             "\nCategories=Game;"}) {
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    }
    // The icon named by the entry, as a 128x128 PNG where the icon theme looks for it.
    const std::string icon = slurp(root() / "share/icons/hicolor/128x128/apps/emberwing.png");
    // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type.
    // Width follows at offset 16 and height at 20, so the reads below need bytes up to 23.
    ASSERT_GT(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads four bytes, highest first: 00 00 00 80 gives 128. The casts keep bytes of 0x80 and
    // above from being sign-extended where char is signed.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(icon[at]) << 24) |
               (static_cast<unsigned char>(icon[at + 1]) << 16) |
               (static_cast<unsigned char>(icon[at + 2]) << 8) |
               static_cast<unsigned char>(icon[at + 3]);
    };
    EXPECT_EQ(be32(16), 128u);
    EXPECT_EQ(be32(20), 128u);
}

TEST_F(Install, ProgramNamesNoFolderOfTheBuildMachine) {
    const std::string binary = slurp(root() / "bin/emberwing");
    // An unreadable binary would come back empty and pass every search below without proving
    // anything.
    ASSERT_FALSE(binary.empty());
    // GCC's sanitizers write full source paths into their checks whatever the prefix maps say;
    // only a build meant for players has to be clean.
    if (binary.find("__asan_init") != std::string::npos ||
        binary.find("__tsan_init") != std::string::npos)
        GTEST_SKIP() << "sanitizer build: its checks name their source files";
    // The canonical forms are searched as well, because a folder reached through a symbolic link
    // has two spellings and either could end up in the binary.
    for (const fs::path& p : {source_, build_, fs::canonical(source_), fs::canonical(build_)}) {
        EXPECT_EQ(binary.find(p.string()), std::string::npos) << p;
    }
}

TEST_F(Install, MovedProgramPlaysFromItsOwnData) {
    const fs::path data = dir_ / "data";
    const Finished played = game({"--headless", "--level", "3", "--seconds", "10", "--data-dir",
                                  data.string(), "--log-level", "info"},
                                 "play");
    EXPECT_EQ(played.code, 0) << played.err;
    const std::string log = slurp(data / "emberwing.log");
    // The log has to name the levels folder under the moved root, which shows that the path was
    // worked out from where the program is now and not from the install prefix.
    EXPECT_NE(log.find("data: levels from " + (root() / "share/emberwing/levels").string()),
              std::string::npos)
        << log;

    const Finished version = game({"--version"}, "version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("emberwing ") + EW_VERSION + "\n");
}

// Hides the installed data, checks that the failure message names both the folder tried and the
// variable that overrides it, then runs again with that variable set to the hidden copy.
TEST_F(Install, WithoutItsDataTheProgramSaysWhereItLooked) {
    const fs::path aside = dir_ / "share-aside";
    fs::rename(root() / "share/emberwing", aside);
    const Finished lost =
        game({"--headless", "--frames", "1", "--data-dir", (dir_ / "d1").string()}, "lost");
    // These checks are EXPECTs so that a failure still reaches the rename below; an ASSERT would
    // return early and leave the shared install without its data.
    EXPECT_EQ(lost.code, 1);
    EXPECT_NE(lost.err.find("cannot find the game's data"), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find((root() / "share/emberwing").string()), std::string::npos) << lost.err;
    EXPECT_NE(lost.err.find("EW_ASSETS"), std::string::npos) << lost.err;

    // EW_ASSETS points it at data of the user's choosing.
    setenv("EW_ASSETS", aside.c_str(), 1);
    const Finished chosen =
        game({"--headless", "--frames", "1", "--data-dir", (dir_ / "d2").string()}, "chosen");
    // The variable and the folder are both put back before the result is checked, for the tests
    // that may run after this one.
    unsetenv("EW_ASSETS");
    fs::rename(aside, root() / "share/emberwing");
    EXPECT_EQ(chosen.code, 0) << chosen.err;
}

}  // namespace
}  // namespace ew::test
