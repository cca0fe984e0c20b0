// The saved-settings store opening a damaged file: the input is settings.db, and what follows a
// line "EWWAL" in it becomes its write-ahead log. The store must open (moving a damaged file
// aside, or playing on from memory), read, write and close without a fault, and a file it kept
// must pass the integrity check afterwards.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ew::Log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = ew::fuzz::scratchDir() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMarker = "\nEWWAL\n";
    const std::size_t split = bytes.find(kMarker);
    const std::string_view db = bytes.substr(0, split);
    ew::fuzz::writeFile(dir / "settings.db", reinterpret_cast<const std::uint8_t*>(db.data()),
                        db.size());
    if (split != std::string_view::npos) {
        const std::string_view wal = bytes.substr(split + kMarker.size());
        ew::fuzz::writeFile(dir / "settings.db-wal",
                            reinterpret_cast<const std::uint8_t*>(wal.data()), wal.size());
    }
    {
        auto store = ew::SettingsStore::open(dir);
        store->getInt("coins", 0);
        store->getString("israted", "no");
        store->getFloat("musicVolume", 1.0f);
        store->hasKey("FirstTimeLogin");
        store->setInt("coins", 5);
        {
            ew::SettingsStore::Batch batch(*store);
            store->setInt("XP", 7);
            store->setString("israted", "yes");
        }
        store->flush();
        if (!store->inMemory() && store->integrityCheck() != "ok")
            __builtin_trap();  // a kept file must be sound
    }
    return 0;
}
