/*
 * Assembles a small scene by hand for looking at dragons: light, ground, three tinted dragons with
 * flames, a follow camera and a row of buttons. The manager component is the hub; the scene fills
 * its lists and camera reference, and the buttons call its methods. The dragons must exist before
 * the camera is set up, because the camera's first target is taken from the manager's list.
 */
#include "scenes/DragonTestScene.h"

#include "dragon/manager.h"
#include "platform/core/Engine.h"
#include "platform/motion/FollowCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiTree.h"
#include "scenes/Effects.h"
#include "scenes/LevelHud.h"
#include "scenes/models/DragonModel.h"
#include "scenes/models/ModelAnimator.h"

namespace game {

void buildDragonTestScene(ew::Engine& e) {
    using ew::Color;
    using ew::Vec3;

    ew::Object& sun = e.createObject("Sun");
    sun.transform().setRotation(ew::Quat::euler(50, -30, 0));
    sun.addComponent<ew::Light>();

    ew::Object& ground = e.createObject("Ground");
    auto mesh =
        std::make_shared<ew::Mesh>(ew::Mesh::plane({80, 80}, 8, 8, Color{0.35f, 0.55f, 0.28f, 1}));
    ground.addComponent<ew::MeshRenderer>(
        mesh, std::make_shared<ew::Material>(ew::ShaderKind::Lit, Color::white()));

    // Three looks of the dragon, side by side.
    const Color tints[] = {Color::white(), Color{0.55f, 0.75f, 1.0f, 1},
                           Color{0.6f, 1.0f, 0.55f, 1}};
    auto& m = e.createObject("Manager").addComponent<manager>();
    for (int i = 0; i < 3; ++i) {
        ew::Object& d = e.createObject("Dragon" + std::to_string(i + 1));
        // The index is shifted by one to centre the row: x is -6, 0 and 6.
        d.transform().setPosition({static_cast<float>(i - 1) * 6.0f, 0, 0});
        models::DragonLook look;
        look.tint = tints[i];
        look.wingspan = 3.0f;
        look.folded = true;
        models::DragonParts parts = models::buildDragon(d, look);
        // A model without a mouth part gets its flame on the dragon's own object instead.
        ew::Object* mouth = parts.mouth != nullptr ? parts.mouth : &d;
        ew::Object& fire = e.createObject("FireBreath", mouth);
        effects::addFlame(fire, 4);
        // Both lists are filled in the same pass, so index i names a dragon and its own flame.
        // Keep them in step when adding entries.
        m.Dragons.emplace_back(&d);
        m.FireBreath.emplace_back(&fire);
    }

    ew::Object& cam = e.createObject("Main Camera");
    cam.setTag(ew::Camera::kMainCameraTag);
    cam.transform().setPosition({0, 4, -9});
    cam.addComponent<ew::Camera>();
    auto& follow = cam.addComponent<ew::FollowCamera>();
    follow.distance = 8;
    follow.height = 3.5f;
    follow.lookAtHeight = 1.2f;
    follow.setTarget(m.Dragons[0].get());
    m.smoothFollow = follow;

    ew::ui::Canvas& canvas = ew::ui::makeCanvas(e, "Buttons");
    ew::Object& root = canvas.object();
    const Color blue{0.25f, 0.48f, 0.85f, 1};
    // The listeners run long after this function has returned, so they hold a Ref and look it up
    // on each click; if the manager is gone the click does nothing.
    ew::Ref<manager> mr(m);
    // Takes the manager's method as a member pointer, so one helper wires all the buttons. The
    // listener copies mr and op, while root and blue are used only during this call.
    auto button = [&](const char* name, const char* label, float x, void (manager::*op)()) {
        ew::ui::Button& b = makeButton(root, name, label, {0.5f, 1}, {x, -60}, {170, 70}, blue);
        b.onClick.addListener([mr, op] {
            if (manager* mm = mr.get())
                (mm->*op)();
        });
    };
    // The buttons are 170 wide and 190 apart, which leaves gaps of 20 and centres the row on x =
    // 0.
    button("Dragon1Button", "Dragon 1", -380, &manager::onClickDragon1);
    button("Dragon2Button", "Dragon 2", -190, &manager::onClickDragon2);
    button("Dragon3Button", "Dragon 3", 0, &manager::onClickDragon3);
    button("FireButton", "Fire", 190, &manager::toggleFireBreath);
    button("RestartButton", "Restart", 380, &manager::restart);
}

}  // namespace game
