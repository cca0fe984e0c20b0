#pragma once
// The game's remote values: five keys with built-in defaults, one fetch when initialized, typed
// queries with fixed answers before that, and the ad-delay gate. Every step writes a
// "RemoteConfig::" line to the log. Values from outside reach the log escaped and cut short.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/remote/RemoteConfig.h"

namespace game {

class RemoteValues : public ew::Component {
  public:
    static constexpr double kCacheExpirationSeconds = 60;
    static constexpr std::size_t kLoggedValueBytes = 120;

    // The component created last; null when none lives.
    static RemoteValues* Instance() { return instance_.get(); }

    bool is_initialized = false;
    std::vector<ew::remote::KeySpec> defaults;
    // Start of the current ad-delay interval, UTC seconds since 1970; the zero date at first.
    static std::int64_t Time1ForAds;
    std::string AdIds;  // default of "AdIds"

    void iniliaze();
    bool isFloorIDEnabled();
    bool isOpenAdEnabled();
    double ModeNumberPos();
    std::string ReturnAdIds();
    bool isDealayCompleteForAds();
    void setTime1ForAds();
    ew::remote::ConfigValue getRemoteValue(std::string_view key);

    void awake() override;

  private:
    void FetchDataAsync();
    void FetchComplete(ew::remote::TaskOutcome outcome);
    ew::remote::ConfigValue read(std::string_view key) const;

    static ew::Ref<RemoteValues> instance_;
};

// A value as it may go to the log: control characters escaped, cut after `maxBytes`.
std::string printableValue(std::string_view text, std::size_t maxBytes);

}  // namespace game
