#pragma once
// What the simulated ads look like: full-screen ads as a panel over everything, clearly marked
// as simulated, that takes every tap (an interstitial with a countdown and then a close button;
// a rewarded video with its progress, closable early at the cost of the reward), and banners as
// strips at their position and size. It follows the provider's state once per frame.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew {
class Engine;
}
namespace ew::ui {
class Button;
class Image;
class Text;
}  // namespace ew::ui

namespace ew::ads {

class SimulatedAds;

class SimulatedAdOverlay : public Component {
  public:
    static constexpr int kSortOrder = 1000;  // over every canvas of the game
    static constexpr int kBannerSlots = 4;

    void update() override;

  private:
    friend SimulatedAdOverlay& installAdOverlay(Engine& engine, SimulatedAds& ads);
    struct BannerSlot {
        Ref<Object> root;
        Ref<ui::Text> label;
    };

    SimulatedAds* ads_ = nullptr;
    Ref<Object> fullScreen_;
    Ref<ui::Text> title_;
    Ref<ui::Text> unit_;
    Ref<ui::Text> status_;
    Ref<ui::Image> progress_;
    Ref<Object> closeButton_;
    std::array<BannerSlot, kBannerSlots> banners_;
};

// Builds the overlay on a canvas of its own that survives scene loads.
SimulatedAdOverlay& installAdOverlay(Engine& engine, SimulatedAds& ads);

}  // namespace ew::ads
