#pragma once
// Records the messages a stats component sends to its object, in order.
#include <string>
#include <vector>

#include "combat/CombatMessages.h"
#include "platform/core/Component.h"

namespace game::test {

class MessageJournal : public ew::Component,
                       public ew::Receives<msg::UpdateHealth>,
                       public ew::Receives<msg::onReceiveDamage>,
                       public ew::Receives<msg::OnDeath> {
  public:
    // The health the stats component holds while a receiver runs.
    const int* liveHealth = nullptr;

    std::vector<std::string> lines;

    void receive(const msg::UpdateHealth& m) override {
        note("UpdateHealth " + std::to_string(m.health));
    }
    void receive(const msg::onReceiveDamage& m) override {
        note("onReceiveDamage " + std::to_string(m.health));
    }
    void receive(const msg::OnDeath&) override { note("OnDeath"); }

  private:
    void note(std::string line) {
        if (liveHealth != nullptr)
            line += " @" + std::to_string(*liveHealth);
        lines.push_back(std::move(line));
    }
};

}  // namespace game::test
