#pragma once
// Plain types of the advertising SDK: formats, positions, sizes, load answers.
#include <cstdint>
#include <string>
#include <vector>

namespace ew::ads {

enum class AdFormat : std::uint8_t {
    Interstitial,
    Rewarded,
    RewardedInterstitial,
    AppOpen,
    Banner
};
const char* formatName(AdFormat format);

// Anchored banner positions.
enum class AdPosition : std::uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
const char* positionName(AdPosition position);

// Banner sizes in reference pixels of the 1280x720 landscape canvas.
struct AdSize {
    enum class Kind : std::uint8_t { SmartBanner, MediumRectangle, Adaptive };
    Kind kind = Kind::SmartBanner;
    int width = 0;  // 0: the full screen width
    int height = 50;

    static AdSize SmartBanner() { return {Kind::SmartBanner, 0, 50}; }
    static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    // The landscape anchored adaptive size for a screen width; its height follows the width,
    // kept between 50 and 90.
    static AdSize landscapeAnchoredAdaptive(int screenWidth);

    bool operator==(const AdSize&) const = default;
};
const char* sizeName(const AdSize& size);

enum class ScreenOrientation : std::uint8_t { Landscape, Portrait };

enum class AdapterState : std::uint8_t { NotReady, Ready };
struct AdapterStatus {
    std::string name;
    AdapterState state = AdapterState::NotReady;
};

struct AdError {
    int code = 0;
    std::string message;
};

// Every request the game builds is empty; the type exists so the calls read like the SDK's.
struct AdRequest {};

struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

// A loaded full-screen ad. Id 0 is none. A shown or dropped ad's id is never reused.
struct FullScreenAd {
    std::uint64_t id = 0;
    AdFormat format = AdFormat::Interstitial;
    explicit operator bool() const { return id != 0; }
    bool operator==(const FullScreenAd&) const = default;
};

// A banner view. Id 0 is none; destroyed ids stay dead.
struct BannerView {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const BannerView&) const = default;
};

}  // namespace ew::ads
