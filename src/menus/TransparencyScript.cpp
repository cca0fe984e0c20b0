/*
 * Collects the canvas groups once at start and writes the slider's value into the alpha of each
 * when the slider moves.
 */
#include "menus/TransparencyScript.h"

#include "platform/services/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"

namespace game {

void TransparencyScript::start() {
    if (object().getComponent<ew::ui::Canvas>() != nullptr) {
        std::vector<ew::ui::CanvasGroup*> groups;
        object().getComponentsInChildren<ew::ui::CanvasGroup>(groups, false);
        canvasGroup.assign(groups.begin(), groups.end());
    } else {
        ew::Log::info("Wrong placement of script. Attach this script on the Canvas");
    }
    if (ew::ui::Slider* s = slider.get())
        s->setValue(1);
    else
        ew::Log::error("Slider Not Found. Pass the slider that will control the opacity of UI");
}

void TransparencyScript::ChangeOpacity() {
    const ew::ui::Slider* s = slider.get();
    if (s == nullptr)
        return;
    for (const auto& group : canvasGroup) {
        // A group destroyed since start is skipped and the others still follow the slider.
        if (ew::ui::CanvasGroup* g = group.get())
            g->alpha = s->value();
    }
}

}  // namespace game
