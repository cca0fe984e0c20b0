#include "scenes/GroundRing.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace game {

namespace {

constexpr float kLift = 0.25f;  // m above the enemy's foot, clear of the ground's bumps

struct RingLook {
    std::shared_ptr<ew::Mesh> mesh;
    std::shared_ptr<ew::Material> material;
};

const RingLook& look() {
    static const RingLook l = [] {
        RingLook r;
        // A flat band of unit radius; each enemy scales it to its size.
        r.mesh = std::make_shared<ew::Mesh>(ew::Mesh::torus(1.0f, 0.09f, 40, 6));
        // Unlit warm red reads on grass, sand, rock and snow alike.
        r.material =
            std::make_shared<ew::Material>(ew::ShaderKind::Unlit, ew::Color{1.0f, 0.22f, 0.08f, 1});
        return r;
    }();
    return l;
}

}  // namespace

GroundRing& GroundRing::addTo(ew::Object& enemy, float radius) {
    ew::Object& o = enemy.engine().createObject("GroundRing", &enemy);
    o.transform().setLocalPosition({0, kLift, 0});
    o.transform().setLocalScale({radius, 0.3f, radius});
    o.addComponent<ew::MeshRenderer>(look().mesh, look().material);
    auto& ring = enemy.addComponent<GroundRing>();
    ring.ring = o;
    return ring;
}

void GroundRing::receive(const msg::OnDeath&) {
    if (ew::Object* o = ring.get())
        o->setActive(false);
}

}  // namespace game
