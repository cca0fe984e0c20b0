#pragma once
// An engine with the simulated ads SDK and the ads manager objects, a manual wall clock and a
// trace file, so a test reads like the ad flow it checks.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdsManagerWrapper.h"
#include "ads/AppOpen.h"
#include "ads/BannerAd.h"
#include "ads/Interstitial.h"
#include "ads/Rewarded.h"
#include "ads/RewardedInterPanel.h"
#include "ads/RewardedInterstitial.h"
#include "ads/UnlockCharacterPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/ads/SimulatedAds.h"
#include "platform/services/Clock.h"
#include "scenes/AdsObjects.h"
#include "support/TestEngine.h"

namespace game::test {

class AdsFixture : public ::testing::Test {
  protected:
    ew::test::TestEngine t;
    ew::ManualClock wall;
    ew::ScopedClock scopedClock{wall};
    ew::ads::SimulatedAds* sim = nullptr;
    AdsManagerWrapper* ads = nullptr;
    std::filesystem::path tracePath;

    void TearDown() override {
        if (!tracePath.empty())
            std::filesystem::remove(tracePath);
    }

    void build(ew::ads::SimConfig config = {}, const AdUnitIds& ids = {}) {
        auto owned = std::make_unique<ew::ads::SimulatedAds>(std::move(config));
        sim = owned.get();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        tracePath = std::filesystem::temp_directory_path() /
                    ("ew_ads_" + name + "_" + std::to_string(::getpid()) + ".jsonl");
        ASSERT_TRUE(sim->openTrace(tracePath));
        t->addSystem<ew::ads::AdsSystem>(t.engine(), std::move(owned));
        ads = &buildAdsManager(t.engine(), ids);
        t.step();  // the units start
    }

    // initialize, then run until the start-up loads have been issued and answered.
    void initializeAndLoad(bool agree = true) {
        ads->initialize(agree);
        t.runSeconds(sim->config().initSeconds + 0.5 + sim->config().loadSeconds + 0.1);
        ASSERT_TRUE(ads->InitSucceded);
    }

    std::vector<nlohmann::json> trace() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath);
        std::string line;
        while (std::getline(in, line))
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Ids of the loads of one format (or banner loads for "banner"), in order.
    std::vector<std::string> loadsOf(const std::string& format) const {
        std::vector<std::string> ids;
        for (const auto& e : trace()) {
            if ((e["event"] == "load" && e["format"] == format) ||
                (format == "banner" && e["event"] == "banner_create"))
                ids.push_back(e["id"].get<std::string>());
        }
        return ids;
    }
    int countEvents(const std::string& event) const {
        int n = 0;
        for (const auto& e : trace())
            n += e["event"] == event ? 1 : 0;
        return n;
    }
};

}  // namespace game::test
