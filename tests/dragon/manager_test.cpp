// The dragon test scene's buttons.
#include <ostream>
#include <string>

#include "dragon/DragonFixture.h"
#include "dragon/manager.h"
#include "platform/motion/FollowCamera.h"

namespace game::test {
namespace {

// Builds three dragons, each with a Fire child, hands them to a manager together with a follow
// camera, and presses its buttons by calling the handlers directly. The fixture keeps its own
// pointers to the dragons and fires, apart from the manager's lists. Tests can therefore shorten
// those lists and still see which objects were left alone.
class TestScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ew::Object& o = w.t.make("manager");
        m = &o.addComponent<manager>();
        for (int i = 0; i < 3; ++i) {
            ew::Object& d = w.t.make("Dragon" + std::to_string(i + 1));
            dragons.push_back(&d);
            m->Dragons.emplace_back(d);
            ew::Object& f = w.t.make("Fire", &d);
            fires.push_back(&f);
            m->FireBreath.emplace_back(f);
        }
        follow = &w.t.make("Camera").addComponent<ew::FollowCamera>();
        m->smoothFollow = follow;
        w.step();
    }
    // One digit per dragon in creation order, 1 for active, so "010" means that just the second is
    // shown.
    std::string shown() const {
        std::string s;
        for (ew::Object* d : dragons)
            s += d->activeSelf() ? '1' : '0';
        return s;
    }

    DragonWorld w;
    manager* m = nullptr;
    std::vector<ew::Object*> dragons;
    std::vector<ew::Object*> fires;
    ew::FollowCamera* follow = nullptr;
};

struct PickCase {
    const char* name;
    void (*click)(manager&);
    int picked;
    const char* shown;
};
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class TestScenePick : public TestScene, public ::testing::WithParamInterface<PickCase> {};

TEST_P(TestScenePick, ShowsOneDragonAndFollowsIt) {
    GetParam().click(*m);
    EXPECT_EQ(shown(), GetParam().shown);
    EXPECT_EQ(follow->target(), dragons[static_cast<std::size_t>(GetParam().picked)]);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TestScenePick,
    ::testing::Values(PickCase{"First", [](manager& m) { m.onClickDragon1(); }, 0, "100"},
                      PickCase{"Second", [](manager& m) { m.onClickDragon2(); }, 1, "010"},
                      PickCase{"Third", [](manager& m) { m.onClickDragon3(); }, 2, "001"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first press must switch off, so isFireOn has to start as true.
TEST_F(TestScene, TheFireButtonSwitchesAllThreeEffectsOffThenOn) {
    m->toggleFireBreath();
    EXPECT_FALSE(m->isFireOn);
    for (ew::Object* f : fires)
        EXPECT_FALSE(f->activeSelf());
    m->toggleFireBreath();
    EXPECT_TRUE(m->isFireOn);
    for (ew::Object* f : fires)
        EXPECT_TRUE(f->activeSelf());
}

// With one entry left, picking the third dragon hides entry 0 and touches neither of the others,
// hence "011". The camera is left without a target because the picked entry does not exist, and
// the fires stay on because the manager's list of them is empty.
TEST_F(TestScene, MissingEntriesAreSkipped) {
    m->Dragons.resize(1);
    m->FireBreath.clear();
    m->onClickDragon3();  // shows a missing entry, hides entry 0, skips entry 1
    m->toggleFireBreath();
    EXPECT_EQ(shown(), "011");
    for (ew::Object* f : fires)
        EXPECT_TRUE(f->activeSelf());
    EXPECT_EQ(follow->target(), nullptr);
}

TEST_F(TestScene, RestartReloadsTheTestScene) {
    int builds = 0;
    // The scene builder merely counts its calls, so builds == 1 shows that the restart loaded the
    // scene once.
    w.engine().scenes().registerScene("GamePlay", 4, [&](ew::Engine&) { ++builds; });
    m->restart();
    w.step();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(w.engine().scenes().activeSceneName(), "GamePlay");
}

}  // namespace
}  // namespace game::test
