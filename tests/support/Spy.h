/*
 * A component that writes each engine callback it receives into a journal supplied by the test, as
 * label, colon and event, such as "spy:awake". Spies given the same journal show the order of
 * calls between objects, told apart by their labels.
 */
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace ew::test {

// Records engine calls in order, for lifecycle and frame-order tests.
class Spy : public Component {
  public:
    explicit Spy(std::vector<std::string>* journal, std::string label = "spy")
        : journal_(journal), label_(std::move(label)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onAppBackground() override { note("background"); }
    void onAppForeground() override { note("foreground"); }
    void note(const std::string& what) { journal_->push_back(label_ + ":" + what); }

  private:
    // Not owned: it must outlive the spy, whose onDestroy still writes to it.
    std::vector<std::string>* journal_;
    std::string label_;
};

}  // namespace ew::test
