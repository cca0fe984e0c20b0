/*
 * Checks that the font search gives regular and bold files that exist and a named source, and
 * skips when no regular font is found.
 */
#include "platform/render/FontFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ew {
namespace {

TEST(FontFinder, FindsAFontFileThatExists) {
    const UiFonts fonts = findUiFonts();
    if (fonts.regular.empty())
        GTEST_SKIP() << "this machine has no font at all";
    EXPECT_TRUE(std::filesystem::is_regular_file(fonts.regular)) << fonts.regular;
    EXPECT_TRUE(std::filesystem::is_regular_file(fonts.bold)) << fonts.bold;
    EXPECT_NE(std::string(fonts.source), "none");
}

}  // namespace
}  // namespace ew
