#pragma once
// An advertising SDK that never touches the network: loads answer after a set time, fill as a
// seeded draw against the fill rate (ids listed as failing never fill), and full-screen ads are
// "shown" as sessions that a viewer (the player through the overlay, or a script) watches or
// closes. Every call and answer can go to a JSON-lines trace.
//
// Time is what pump() is given (the frames' real time), so headless runs repeat exactly.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdsSdk.h"

namespace ew::ads {

struct SimConfig {
    // Who closes full-screen ads: the player (overlay buttons), or a script that watches each
    // ad to its end or closes it after closeAfterSeconds.
    enum class Viewer { Player, Watch, Close };

    double initSeconds = 0.3;  // until initialization completes
    double loadSeconds = 1.0;  // until a load or banner load answers
    double fillRate = 1.0;     // 0..1, chance that a load fills
    std::vector<std::string> failingIds;
    std::uint64_t seed = 1;
    std::vector<AdapterStatus> adapters{{"SimulatedNetwork", AdapterState::Ready}};
    Viewer viewer = Viewer::Watch;
    bool viewerGiven = false;          // the file chose the viewer
    double closeAfterSeconds = 0;      // Viewer::Close
    double interstitialCountdown = 5;  // s before the close button
    double videoSeconds = 15;          // rewarded formats: the reward comes at the end
    double appOpenSeconds = 3;         // how long a watching viewer keeps an app-open ad
};

struct SimConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the JSON of --ads-sim. Unknown keys and bad values throw, naming the source and the
// entry ("ads.json: fill_rate: must be a number from 0 to 1").
SimConfig parseSimConfig(std::string_view json, std::string_view source);
SimConfig loadSimConfig(const std::filesystem::path& file);

class SimulatedAds : public AdsSdk {
  public:
    // What a full-screen session looks like now, for the overlay and tests.
    struct Session {
        FullScreenAd ad;
        std::string unitId;
        double elapsed = 0;    // s on screen
        double countdown = 0;  // s until the close button (interstitial), else 0
        double duration = 0;   // video length (rewarded formats), else 0
        bool rewardEarned = false;
        bool closable() const { return elapsed >= countdown; }
    };
    struct BannerState {
        BannerView view;
        std::string unitId;
        AdSize size;
        AdPosition position;
        bool onScreen = false;
    };

    explicit SimulatedAds(SimConfig config = {});
    ~SimulatedAds() override;

    // Writes every call and answer as one JSON object per line. False when the file cannot be
    // opened.
    bool openTrace(const std::filesystem::path& file);
    void setLifecycleListener(std::function<void(bool foreground)> listener) override;

    const SimConfig& config() const { return config_; }
    void setViewer(SimConfig::Viewer viewer, double closeAfterSeconds = 0);
    double now() const { return now_; }

    // AdsSdk.
    void initialize(InitHandler onComplete) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    const RequestConfiguration& requestConfiguration() const override { return requestConfig_; }
    void setMediationConsent(bool granted) override;
    bool mediationConsent() const override { return consent_; }
    void load(AdFormat format, const std::string& unitId, const AdRequest& request,
              LoadHandler onLoaded,
              ScreenOrientation orientation = ScreenOrientation::Landscape) override;
    bool show(FullScreenAd ad, RewardHandler onReward = {}) override;
    bool fullScreenShowing() const override { return session_.has_value(); }
    BannerView createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
    void setBannerLoadedHandler(BannerView view, BannerLoadedHandler handler) override;
    void setBannerFailedHandler(BannerView view, BannerFailedHandler handler) override;
    void loadBanner(BannerView view, const AdRequest& request) override;
    void destroyBanner(BannerView view) override;
    bool bannerAlive(BannerView view) const override;
    bool bannerOnScreen(BannerView view) const override;
    void pump(double realSeconds) override;

    // The viewer's controls: close the ad on screen (ignored before its close button shows).
    bool closeFullScreen();
    const std::optional<Session>& session() const { return session_; }
    std::vector<BannerState> bannersOnScreen() const;
    int loadsStarted() const { return loadsStarted_; }

  private:
    struct Timer {
        double due;
        std::uint64_t order;
        std::function<void()> fire;
    };
    struct Banner {
        BannerState state;
        BannerLoadedHandler loaded;
        BannerFailedHandler failed;
        std::uint64_t loadSerial = 0;
    };

    void after(double seconds, std::function<void()> fire);
    void post(std::function<void()> answer);
    bool fills(const std::string& unitId);
    double draw();
    void trace(std::string_view event, const std::map<std::string, std::string>& text = {},
               const std::map<std::string, double>& numbers = {});
    void endSession(bool closedByViewer);

    SimConfig config_;
    double now_ = 0;
    std::uint64_t rng_;
    std::uint64_t nextId_ = 1;
    std::uint64_t timerOrder_ = 0;
    int loadsStarted_ = 0;
    bool consent_ = false;
    RequestConfiguration requestConfig_;
    std::vector<Timer> timers_;
    std::vector<std::function<void()>> answers_;
    struct LoadedAd {
        AdFormat format;
        std::string unitId;
    };
    std::map<std::uint64_t, LoadedAd> loadedAds_;  // loaded and not yet shown
    std::map<std::uint64_t, Banner> banners_;
    std::optional<Session> session_;
    RewardHandler sessionReward_;
    std::function<void(bool)> lifecycle_;
    std::unique_ptr<std::ofstream> trace_;
};

}  // namespace ew::ads
