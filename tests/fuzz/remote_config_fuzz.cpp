// Remote-configuration bodies and the cache file they persist to: the input is a fetched body,
// and what follows a line "EWCACHE" in it becomes the cache file read at start. Both are checked
// against the game's own keys, and every value that comes through is read as each type and made
// printable for the log.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "ads/RemoteValues.h"
#include "platform/remote/RemoteConfig.h"
#include "platform/services/Log.h"

namespace {

std::vector<ew::remote::KeySpec> gameKeys() {
    using ew::remote::KeySpec;
    return {KeySpec{"FloorID", true}, KeySpec{"OpenAd", true},
            KeySpec{"AdDelay", 60.0, 0, 24 * 3600, true}, KeySpec{"AdIds", std::string("ids")},
            KeySpec{"OpenWorldModeTest", 1.0, 0, 1000, true}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ew::Log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMarker = "\nEWCACHE\n";
    const std::size_t split = bytes.find(kMarker);
    const std::vector<ew::remote::KeySpec> keys = gameKeys();

    const ew::remote::Parsed parsed = ew::remote::parseBody(bytes.substr(0, split), keys);
    for (const auto& [key, text] : parsed.values) {
        const ew::remote::ConfigValue v(text, ew::remote::ConfigValue::Source::Remote);
        (void)v.BooleanValue();
        (void)v.DoubleValue();
        (void)game::printableValue(v.StringValue(), 120);
    }

    if (split != std::string_view::npos) {
        const std::filesystem::path cache = ew::fuzz::scratchDir() / "remote.json";
        const std::string_view body = bytes.substr(split + kMarker.size());
        ew::fuzz::writeFile(cache, reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
        ew::remote::Options options;
        options.cacheFile = cache;
        ew::remote::RemoteConfig config(options);
        config.SetDefaults(keys);
        for (const auto& k : keys) {
            const ew::remote::ConfigValue v = config.GetValue(k.key);
            (void)v.BooleanValue();
            (void)v.DoubleValue();
        }
    }
    return 0;
}
