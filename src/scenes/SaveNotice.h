#pragma once
// A small line at the bottom of the screen once the saved settings cannot be written (a full
// disk, a read-only folder): the game plays on, and the player knows that progress made now
// is not kept. It survives scene loads.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace ew {
class Engine;
}

namespace game {

class SaveNotice : public ew::Component {
  public:
    ew::Ref<ew::ui::Text> label;
    ew::Ref<ew::Object> panel;
    void update() override;

  private:
    bool shown_ = false;
};

// Builds the notice, hidden until the store has something to say.
SaveNotice& buildSaveNotice(ew::Engine& engine);

}  // namespace game
