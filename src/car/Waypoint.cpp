/*
 * Switches off only the mesh renderer, if there is one; the object stays active.
 */
#include "car/Waypoint.h"

#include "platform/render/MeshRenderer.h"

namespace game {

void Waypoint::start() {
    if (auto* r = object().getComponent<ew::MeshRenderer>())
        r->setEnabled(false);
}

}  // namespace game
