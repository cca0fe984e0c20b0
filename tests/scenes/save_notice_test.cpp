/*
 * Builds the save notice against an on-disk settings store, first usable and then broken, in one
 * temporary folder. Each pass opens its own store, installs it for the pass and steps two frames
 * before looking at the panel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/SaveNotice.h"
#include "support/RunGame.h"
#include "support/TestEngine.h"

namespace game {
namespace {

// The notice stays hidden while settings are saved and shows the store's line once they are not.
TEST(SaveNotice, ShowsOnceTheStoreCannotSave) {
    namespace fs = std::filesystem;
    const std::string dir = ew::test::makeTempDir("notice");
    for (bool broken : {false, true}) {
        // A folder standing at the settings file's path keeps the store from using it as a file.
        if (broken)
            fs::create_directory(fs::path(dir) / "settings.db");
        ew::test::TestEngine t;
        std::unique_ptr<ew::SettingsStore> store = ew::SettingsStore::open(dir);
        ew::ScopedSettings use(*store);
        SaveNotice& notice = buildSaveNotice(t.engine());
        t.step(2);
        ASSERT_NE(notice.panel.get(), nullptr);
        EXPECT_EQ(notice.panel->activeSelf(), broken);
        if (broken) {
            EXPECT_EQ(notice.label->text,
                      "Progress is not being saved: the settings file cannot be used. Playing on.");
        }
        // Clears the path whether it holds a file or a folder, so the next pass starts without the
        // last one's settings.
        fs::remove_all(fs::path(dir) / "settings.db");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
