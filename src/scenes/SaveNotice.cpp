/*
 * Polls the engine's settings store each frame until it holds a notice, then copies that text into
 * the label and shows the bar. The builder makes the canvas, bar and text, and gives the component
 * its references to the last two.
 */
#include "scenes/SaveNotice.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiTree.h"

namespace game {

void SaveNotice::update() {
    if (shown_)
        return;
    const std::string& notice = ew::settings().notice();
    if (notice.empty())
        return;
    // Latched at the first notice that is not empty: later frames return early, so a changed text
    // in the store is not picked up.
    shown_ = true;
    if (ew::ui::Text* text = label.get())
        text->text = notice;
    if (ew::Object* p = panel.get())
        p->setActive(true);
}

SaveNotice& buildSaveNotice(ew::Engine& engine) {
    // Above every other canvas, so no screen hides it.
    ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine, "SaveNoticeCanvas", 1000);
    ew::Object& root = canvas.object();
    engine.dontDestroyOnLoad(root);
    // Bottom centre, between the controls in the corners.
    const ew::ui::Placement bottom{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14}, {700, 32}};
    ew::Object& panel = ew::ui::makeElement(root, "SaveNotice", bottom).object();
    auto& back = panel.addComponent<ew::ui::Image>();
    back.color = ew::Color{0, 0, 0, 0.6f};
    back.sprite = "rounded_rect";
    back.raycastTarget = false;
    ew::Object& line =
        ew::ui::makeElement(panel, "Text", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}}).object();
    auto& text = line.addComponent<ew::ui::Text>();
    text.fontSize = 18;
    text.alignment = ew::ui::TextAlignment::MiddleCenter;
    text.color = ew::Color{1, 0.85f, 0.4f, 1};
    text.raycastTarget = false;
    panel.setActive(false);
    // Sits on the root and not on the panel, because the panel starts inactive and this component
    // has to run to activate it.
    auto& notice = root.addComponent<SaveNotice>();
    notice.label = text;
    notice.panel = panel;
    return notice;
}

}  // namespace game
