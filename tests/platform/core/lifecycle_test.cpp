/*
 * Checks when the engine calls a component's hooks, by having spies write each call to the
 * fixture's journal and comparing the journal with an expected list. Awake and enable come at once
 * when an active object gets a component, start comes in the next frame, and destruction waits for
 * the end of the frame. Most tests clear the journal after the set-up, so that the list holds just
 * the calls under test. Frame lengths matter: physics runs in steps of 0.02 s, and tests that add
 * up to less see no fixed call.
 */
#include "CoreFixture.h"

namespace ew::test {
namespace {

using Journal = std::vector<std::string>;

TEST_F(CoreTest, FrameRunsPhysicsStartUpdateLateInOrder) {
    Object& o = engine.createObject("o");
    o.addComponent<Spy>(&journal);
    EXPECT_EQ(journal, (Journal{"spy:awake", "spy:enable"}));
    journal.clear();
    // Start comes before the first fixed call as well as before the first update, so physics code
    // can rely on what start has set up.
    step(1, 0.02f);  // exactly one physics step
    EXPECT_EQ(journal, (Journal{"spy:start", "spy:fixed", "spy:update", "spy:late"}));
    journal.clear();
    step(1, 0.01f);  // less than a step: no physics this frame
    EXPECT_EQ(journal, (Journal{"spy:update", "spy:late"}));
}

// Outside a build addComponent calls awake before it returns, and a field set on the next line
// would come too late. Awake would then see 0 here instead of 7.
TEST_F(CoreTest, BuildDefersAwakeUntilFieldsAreSet) {
    struct Configured : Component {
        int value = 0;
        int seenInAwake = -1;
        void awake() override { seenInAwake = value; }
    };
    engine.beginBuild();
    Object& o = engine.createObject("o");
    auto& c = o.addComponent<Configured>();
    c.value = 7;
    EXPECT_EQ(c.seenInAwake, -1);
    engine.endBuild();
    EXPECT_EQ(c.seenInAwake, 7);
}

TEST_F(CoreTest, InactiveObjectAwakesOnFirstActivation) {
    Object& parent = engine.createObject("parent");
    parent.setActive(false);
    // The child is active itself, but its parent is not, so awake has to wait as well as enable.
    Object& child = engine.createObject("child", &parent);
    child.addComponent<Spy>(&journal);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    step(1, 0.005f);
    EXPECT_TRUE(journal.empty());
    parent.setActive(true);
    EXPECT_EQ(journal, (Journal{"spy:awake", "spy:enable"}));
    journal.clear();
    // With the frame before, this makes 0.015 s, still short of a physics step; hence no fixed
    // call in the list.
    step(1, 0.01f);
    EXPECT_EQ(journal, (Journal{"spy:start", "spy:update", "spy:late"}));
}

TEST_F(CoreTest, ActivationCallsTableOfTransitions) {
    Object& o = engine.createObject("o");
    auto& spy = o.addComponent<Spy>(&journal);
    // Lets start run now, so that the last check can show it does not come again after all the
    // switching.
    step(1, 0.005f);
    journal.clear();

    // The rows build on each other: they act on one object in turn, and each begins in the state
    // the last one left. Moving a row changes what the later ones should expect.
    struct Case {
        const char* what;
        void (*act)(Object&, Spy&);
        Journal expected;
    };
    // A component is on when its object is active and it is enabled itself, and a hook is called
    // when that combined state changes. With the component disabled, switching the object off and
    // on therefore records nothing.
    const Case cases[] = {
        {"deactivate", [](Object& ob, Spy&) { ob.setActive(false); }, {"spy:disable"}},
        {"deactivate again", [](Object& ob, Spy&) { ob.setActive(false); }, {}},
        {"reactivate", [](Object& ob, Spy&) { ob.setActive(true); }, {"spy:enable"}},
        {"disable component", [](Object&, Spy& s) { s.setEnabled(false); }, {"spy:disable"}},
        {"deactivate while disabled", [](Object& ob, Spy&) { ob.setActive(false); }, {}},
        {"activate while disabled", [](Object& ob, Spy&) { ob.setActive(true); }, {}},
        {"enable component", [](Object&, Spy& s) { s.setEnabled(true); }, {"spy:enable"}},
    };
    for (const Case& c : cases) {
        journal.clear();
        c.act(o, spy);
        EXPECT_EQ(journal, c.expected) << c.what;
    }
    journal.clear();
    step(1, 0.005f);
    EXPECT_EQ(journal, (Journal{"spy:update", "spy:late"})) << "start runs once only";
}

TEST_F(CoreTest, DeactivatingParentDisablesWholeSubtree) {
    Object& root = engine.createObject("root");
    Object& mid = engine.createObject("mid", &root);
    Object& leaf = engine.createObject("leaf", &mid);
    root.addComponent<Spy>(&journal, "root");
    leaf.addComponent<Spy>(&journal, "leaf");
    journal.clear();
    root.setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    // The leaf keeps its own flag when an ancestor is switched off; this is what lets it come back
    // with the ancestor.
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_EQ(journal, (Journal{"root:disable", "leaf:disable"}));
    journal.clear();
    // Switched off while the root is already off, so nothing below changes and no call is
    // recorded. It shows when the root returns: activation stops at mid and the leaf stays off.
    mid.setActive(false);
    root.setActive(true);
    EXPECT_EQ(journal, (Journal{"root:enable"})) << "leaf stays off under an inactive mid";
    EXPECT_FALSE(leaf.activeInHierarchy());
}

TEST_F(CoreTest, DestroyHappensAtEndOfFrame) {
    struct Killer : Component {
        Object* victim = nullptr;
        bool victimAliveAfterRequest = false;
        void update() override {
            if (victim == nullptr)
                return;
            // Taken before the request and read straight after it, to show that the victim
            // outlives the call to destroy.
            Ref<Object> ref(victim);
            engine().destroy(*victim);
            victimAliveAfterRequest = static_cast<bool>(ref);
            // Clears the raw pointer, which will dangle after this frame, so that a later update
            // cannot ask again.
            victim = nullptr;
        }
    };
    Object& victim = engine.createObject("victim");
    victim.addComponent<Spy>(&journal);
    Ref<Object> ref(victim);
    auto& killer = engine.createObject("killer").addComponent<Killer>();
    killer.victim = &victim;
    step(1, 0.01f);
    EXPECT_TRUE(killer.victimAliveAfterRequest);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.findObject("victim"), nullptr);
    // The victim was active, so it is disabled first and then destroyed; these are the last two
    // calls in the journal.
    EXPECT_EQ(journal.back(), "spy:destroy");
    EXPECT_EQ(journal[journal.size() - 2], "spy:disable");
}

TEST_F(CoreTest, DelayedDestroyUsesGameTime) {
    Object& o = engine.createObject("coin");
    Ref<Object> ref(o);
    // The delay of 0.5 s is 30 frames at 1/60 s. The 29 frames before the pause leave it just
    // short.
    engine.destroy(o, 0.5f);
    step(29);  // 0.483 s
    EXPECT_TRUE(ref);
    engine.setTimeScale(0);
    step(120);
    EXPECT_TRUE(ref) << "paused time does not count";
    engine.setTimeScale(1);
    // Two frames rather than one: 30 float steps may add up to slightly less than 0.5, while 31
    // make about 0.517 and are clearly past it.
    step(2);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, DestroyingComponentKeepsObject) {
    Object& o = engine.createObject("arrow");
    auto& spy = o.addComponent<Spy>(&journal);
    Ref<Spy> ref(spy);
    // A component's destruction is put off to the end of the frame just like an object's, so the
    // handle is still good until the step.
    engine.destroy(spy);
    EXPECT_TRUE(ref);
    step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.componentCount(), 0u);
    EXPECT_EQ(engine.componentCount(), 0u);
}

// The child is due twice over, by its own request and as part of its parent, and the parent is
// asked for twice. The end of the frame must destroy each of them once.
TEST_F(CoreTest, DestroyTwiceIsHarmless) {
    Object& parent = engine.createObject("p");
    Object& child = engine.createObject("c", &parent);
    engine.destroy(child);
    engine.destroy(parent);
    engine.destroy(parent);
    step();
    EXPECT_TRUE(engine.roots().empty());
}

TEST_F(CoreTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        std::vector<std::string>* journal = nullptr;
        bool done = false;
        void update() override {
            if (done)
                return;
            done = true;
            // Awake and enable run inside this call, in the middle of the update pass. Start,
            // update and late wait for the next frame, so the new component is not run halfway
            // through this one.
            engine().createObject("late").addComponent<Spy>(journal, "new");
        }
    };
    engine.createObject("s").addComponent<Spawner>().journal = &journal;
    step(1, 0.005f);
    EXPECT_EQ(journal, (Journal{"new:awake", "new:enable"}));
    journal.clear();
    step(1, 0.005f);
    EXPECT_EQ(journal, (Journal{"new:start", "new:update", "new:late"}));
}

TEST_F(CoreTest, BackgroundAndForegroundNoticesReachActiveComponents) {
    engine.createObject("a").addComponent<Spy>(&journal, "a");
    Object& b = engine.createObject("b");
    b.addComponent<Spy>(&journal, "b");
    // Both spies are awake by now; being inactive is what keeps b from hearing either notice.
    b.setActive(false);
    journal.clear();
    engine.notifyBackground();
    engine.notifyForeground();
    EXPECT_EQ(journal, (Journal{"a:background", "a:foreground"}));
}

// A message is a plain struct, and its type alone decides which receive() gets it. Died carries no
// data, because its type says everything.
struct Hit {
    int amount;
};
struct Died {};

TEST_F(CoreTest, MessagesReachEveryHandlerOfTheTarget) {
    struct Health : Component, Receives<Hit>, Receives<Died> {
        std::vector<std::string>* j;
        explicit Health(std::vector<std::string>* jj) : j(jj) {}
        void receive(const Hit& h) override { j->push_back("hit " + std::to_string(h.amount)); }
        void receive(const Died&) override { j->push_back("died"); }
    };
    struct Flash : Component, Receives<Hit> {
        std::vector<std::string>* j;
        explicit Flash(std::vector<std::string>* jj) : j(jj) {}
        void receive(const Hit&) override { j->push_back("flash"); }
    };
    Object& o = engine.createObject("enemy");
    o.addComponent<Health>(&journal);
    // The spy between the two receivers shows that a component which does not take the message is
    // passed over without ending the delivery.
    o.addComponent<Spy>(&journal);
    o.addComponent<Flash>(&journal);
    journal.clear();
    sendMessage(o, Hit{-10});
    sendMessage(o, Died{});
    // The hit reaches both receivers in the order they were added. Died reaches Health alone, as
    // Flash does not receive that type.
    EXPECT_EQ(journal, (Journal{"hit -10", "flash", "died"}));
    Object& empty = engine.createObject("rock");
    sendMessage(empty, Hit{5});  // no receiver required
}

}  // namespace
}  // namespace ew::test
