#pragma once
// What the result screen tells about the play that just ended: coins and experience earned,
// enemies destroyed, the time played and the health left. Taken once, in the frame the outcome
// watcher acts on a signal, and written into the screen's texts before it shows; a revive
// starts a new count for the next outcome, with the time and the earnings still counted from
// the level's start.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Text;
}

namespace game {

class EnemyStats;

class ResultSummary : public ew::Component {
  public:
    struct Figures {
        int coins = 0;
        int xp = 0;
        int enemiesDestroyed = 0;
        int enemies = 0;
        double seconds = 0;  // game time
        int health = 0;
        int maxHealth = 0;
    };

    ew::Ref<ew::ui::Text> coinsText;
    ew::Ref<ew::ui::Text> xpText;
    ew::Ref<ew::ui::Text> enemiesText;
    ew::Ref<ew::ui::Text> timeText;
    ew::Ref<ew::ui::Text> healthText;

    void start() override;
    void lateUpdate() override;

    // The figures of this moment of the play.
    Figures measure() const;
    const Figures& shown() const { return shown_; }

    // "2:05"; an hour and more as "1:02:05".
    static std::string clockText(double seconds);

  private:
    void show(const Figures& f);

    double startTime_ = 0;
    int startXP_ = 0;
    std::vector<ew::Ref<EnemyStats>> enemies_;
    bool taken_ = false;
    Figures shown_;
};

}  // namespace game
