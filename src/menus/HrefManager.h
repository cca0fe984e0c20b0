#pragma once
// Turns tapped links of the rich text on the same object into opened web pages through a
// name-to-address table set in the scene. Its listener is added when the object first starts
// and removed when it is disabled, never added again: link taps then do nothing until the
// object is made anew.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UIEvent.h"

namespace game {

struct HyperLinkDetails {
    std::string hyperlinkName;
    std::string hyperlinkURL;
};

class HrefManager : public ew::Component {
  public:
    std::vector<HyperLinkDetails> hyperLinkDetails;

    void start() override;
    void onDisable() override;
    void OnHrefClick(const std::string& hrefName);

  private:
    std::optional<ew::ui::UIEvent<const std::string&>::ListenerId> listener_;
};

}  // namespace game
