// Ads-simulation files: the parser, then the simulated SDK built from every config it accepts.
#include <cstdint>
#include <string_view>

#include "platform/ads/SimulatedAds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ew::ads::SimulatedAds ads(ew::ads::parseSimConfig(text, "ads.json"));
        (void)ads.config();
    } catch (const ew::ads::SimConfigError&) {
    }
    return 0;
}
