/*
 * Covers three small components: links in rich text that open web pages, a slider that sets the
 * opacity of canvas groups, and a backdrop that scrolls by its material's offset. Link clicks are
 * raised straight on the text's event and the opened addresses are read from a recorder. The
 * components do their set-up when they start, so each test builds its objects first and then steps
 * the engine.
 */
#include "MenuFixture.h"
#include "menus/ChangeOffsetXY.h"
#include "menus/HrefManager.h"
#include "menus/TransparencyScript.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/WebOpener.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RichText.h"

namespace game::test {
namespace {

class HrefTest : public MenuTest {
  public:
    HrefTest() {
        // The recorder is shared by the whole process: addresses are only noted from here on, and
        // the destructor empties it and switches it back for later tests.
        ew::WebOpener::setRecordOnly(true);
        ew::WebOpener::clearRecorded();
        ew::Object& o = element("Terms");
        text = &o.addComponent<ew::ui::RichText>();
        text->setMarkup("<a href=\"terms\">Terms</a> <a href=\"privacy\">Privacy</a>");
        links = &o.addComponent<HrefManager>();
        // Lets the link component start and listen to the text; before this step a click would
        // reach nobody.
        t.step();
    }
    ~HrefTest() override {
        ew::WebOpener::clearRecorded();
        ew::WebOpener::setRecordOnly(false);
    }
    const std::vector<std::string>& opened() const { return ew::WebOpener::recorded(); }
    ew::ui::RichText* text = nullptr;
    HrefManager* links = nullptr;
};

TEST_F(HrefTest, TheFirstEntryOfTheNameOpensAndUnknownNamesOnlyLog) {
    // Names are matched with their case. "terms" takes the first of its two entries, "TERMS"
    // matches none, and "bad" is found but its file address is not opened.
    links->hyperLinkDetails = {{"terms", "https://example.org/terms"},
                               {"Terms", "https://example.org/wrong-case"},
                               {"terms", "https://example.org/second"},
                               {"bad", "file:///etc/passwd"}};
    struct Case {
        const char* name;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"terms", {"https://example.org/terms"}}, {"privacy", {}}, {"bad", {}}, {"TERMS", {}}};
    for (const Case& c : cases) {
        ew::WebOpener::clearRecorded();
        t.log().clear();
        text->onLinkClick.invoke(c.name);
        EXPECT_EQ(opened(), c.opened) << c.name;
        // The click is logged even when no address is opened.
        EXPECT_TRUE(t.log().contains(std::string("Click on the ") + c.name)) << c.name;
    }
}

TEST_F(HrefTest, DisabledOnceTheLinksStayDeadWhenEnabledAgain) {
    links->hyperLinkDetails = {{"terms", "https://example.org/terms"}};
    // Disabling removes the listener, and enabling does not add it back, so the listener count
    // stays at 0.
    links->object().setActive(false);
    links->object().setActive(true);
    t.step();
    text->onLinkClick.invoke("terms");
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(text->onLinkClick.listenerCount(), 0u);
}

TEST_F(MenuTest, TheOpacitySliderSetsEveryGroupFoundAtStart) {
    ew::Object& canvasObject = canvas.object();
    auto& a = element("A").addComponent<ew::ui::CanvasGroup>();
    // Nested under the first group, to show that the search goes deeper than the canvas's direct
    // children.
    auto& b = element("B", &a.object()).addComponent<ew::ui::CanvasGroup>();
    ew::Object& hidden = element("Hidden");
    auto& c = hidden.addComponent<ew::ui::CanvasGroup>();
    hidden.setActive(false);
    auto& slider = element("Opacity").addComponent<ew::ui::Slider>();
    auto& opacity = canvasObject.addComponent<TransparencyScript>();
    opacity.slider = slider;
    slider.onValueChanged.addListener([&opacity](float) { opacity.ChangeOpacity(); });
    // A value other than 1 before the start, so the check after the step proves that the start
    // itself sets the slider to 1.
    slider.setValue(0.5f);
    t.step();
    EXPECT_FLOAT_EQ(slider.value(), 1) << "starts fully opaque";
    // Added after the start has gathered its groups, so moving the slider leaves it at its own
    // alpha.
    auto& later = element("Later").addComponent<ew::ui::CanvasGroup>();
    slider.setValue(0.25f);
    EXPECT_FLOAT_EQ(a.alpha, 0.25f);
    EXPECT_FLOAT_EQ(b.alpha, 0.25f);
    EXPECT_FLOAT_EQ(c.alpha, 1) << "inactive at start: not found";
    EXPECT_FLOAT_EQ(later.alpha, 1) << "added later: not affected";
}

TEST_F(MenuTest, TheOpacityScriptReportsWrongPlacementAndAMissingSlider) {
    auto& opacity = element("NotACanvas").addComponent<TransparencyScript>();
    t.step();
    EXPECT_TRUE(t.log().contains("Wrong placement of script. Attach this script on the Canvas"));
    EXPECT_TRUE(t.log().contains(ew::LogLevel::Error,
                                 "Slider Not Found. Pass the slider that will control the "
                                 "opacity of UI"));
    opacity.ChangeOpacity();  // no groups, no slider: nothing
}

TEST_F(MenuTest, TheBackdropScrollsInGameTimeOnEverySharer) {
    auto material = std::make_shared<ew::Material>(ew::ShaderKind::Unlit);
    auto mesh = std::make_shared<ew::Mesh>(ew::Mesh::plane({1, 1}, 1, 1, ew::Color::white()));
    ew::Object& back = t.make("Backdrop");
    back.addComponent<ew::MeshRenderer>(mesh, material);
    auto& scroll = back.addComponent<ChangeOffsetXY>();
    scroll.speed = 1;
    // A second renderer with the same material: the scroll changes the material itself and not a
    // copy, so this object moves too.
    t.make("Other").addComponent<ew::MeshRenderer>(mesh, material);
    t.step();
    // Read after the first step, so any movement in that step is left out of the distance
    // measured.
    const ew::Vec2 before = material->mainTextureOffset();
    t.runSeconds(1.0);
    // At speed 1, one second moves the offset by 1 on each axis; the tolerance allows for the
    // length of a frame.
    EXPECT_NEAR(material->mainTextureOffset().x - before.x, 1.0f, 0.02f);
    EXPECT_NEAR(material->mainTextureOffset().y - before.y, 1.0f, 0.02f);
    // With a time scale of 0 the engine keeps stepping but game time stands still, so the offset
    // must stay exactly equal.
    t->setTimeScale(0);
    const ew::Vec2 paused = material->mainTextureOffset();
    t.runSeconds(1.0);
    EXPECT_EQ(material->mainTextureOffset(), paused);
    t->setTimeScale(1);
    t.runSeconds(3.0);
    // About 1 + 3 = 4 in scaled time, while an offset wrapped into the range 0 to 1 could not pass
    // 3.5.
    EXPECT_GT(material->mainTextureOffset().x, 3.5f) << "no wrap-around";
}

}  // namespace
}  // namespace game::test
