/*
 * Subscribes to the rich text's link clicks at start, unsubscribes by the stored id on disable,
 * and answers a click by looking its name up in the table.
 */
#include "menus/HrefManager.h"

#include "platform/services/Log.h"
#include "platform/services/WebOpener.h"
#include "platform/ui/RichText.h"

namespace game {

void HrefManager::start() {
    auto* text = object().getComponent<ew::ui::RichText>();
    if (text == nullptr)
        return;
    // The callback checks a Ref instead of holding this, so a click after the component is gone
    // does nothing.
    ew::Ref<HrefManager> self(this);
    listener_ = text->onLinkClick.addListener([self](const std::string& name) {
        if (HrefManager* h = self.get())
            h->OnHrefClick(name);
    });
}

void HrefManager::onDisable() {
    if (!listener_)
        return;
    if (auto* text = object().getComponent<ew::ui::RichText>())
        text->onLinkClick.removeListener(*listener_);
    listener_.reset();
}

void HrefManager::OnHrefClick(const std::string& hrefName) {
    ew::Log::info("Click on the " + hrefName);
    // Names must match exactly and the first match wins; a name with no entry is only logged.
    for (const HyperLinkDetails& link : hyperLinkDetails) {
        if (link.hyperlinkName == hrefName) {
            ew::WebOpener::open(link.hyperlinkURL);
            return;
        }
    }
}

}  // namespace game
