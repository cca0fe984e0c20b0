/*
 * Checks the object tree, scene loading, prefabs and the references that notice when their target
 * is gone. Much of it turns on when a change takes effect: a new parent counts at once, while a
 * requested scene load and the destruction of an object wait for the end of the frame. Those tests
 * therefore look once before step() and again after it.
 */
#include "CoreFixture.h"
#include "platform/core/SceneInstance.h"

namespace ew::test {
namespace {

TEST_F(CoreTest, SetParentKeepsWorldPose) {
    Object& a = engine.createObject("a");
    a.transform().setPosition({10, 0, 0});
    a.transform().setRotation(Quat::euler(0, 90, 0));
    a.transform().setLocalScale({2, 2, 2});
    Object& b = engine.createObject("b");
    b.transform().setPosition({10, 0, 5});
    b.setParent(&a);
    EXPECT_NEAR(b.transform().position().x, 10, 1e-4);
    EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
    // The parent's scale of 2 is made up for by a local scale of one half. In the same way the
    // world offset of 5 becomes 2.5 in the parent's frame.
    EXPECT_NEAR(b.transform().lossyScale().x, 1, 1e-5);
    // Local offset is in the parent's rotated, scaled frame: world +Z is the parent's -X.
    EXPECT_NEAR(b.transform().localPosition().x, -2.5f, 1e-4);
    a.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(b.transform().position().x, 0, 1e-4) << "child follows its parent";
    b.setParent(nullptr);
    EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
    EXPECT_EQ(b.parent(), nullptr);
}

TEST_F(CoreTest, SetParentRefusesCycles) {
    Object& a = engine.createObject("a");
    Object& b = engine.createObject("b", &a);
    // b already hangs below a, so this call must leave both links as they were.
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST_F(CoreTest, ReparentingUnderInactiveObjectDeactivates) {
    Object& off = engine.createObject("off");
    off.setActive(false);
    Object& o = engine.createObject("o");
    o.addComponent<Spy>(&journal);
    journal.clear();
    o.setParent(&off);
    EXPECT_FALSE(o.activeInHierarchy());
    // The new parent's state reaches the component at once, without a frame in between.
    EXPECT_EQ(journal, (std::vector<std::string>{"spy:disable"}));
}

TEST_F(CoreTest, ChildrenKeepOrder) {
    Object& p = engine.createObject("p");
    for (const char* n : {"zero", "one", "two"})
        engine.createObject(n, &p);
    EXPECT_EQ(p.child(1).name(), "one");
    EXPECT_EQ(p.child(2).siblingIndex(), 2u);
    EXPECT_EQ(p.findChild("two"), &p.child(2));
    EXPECT_EQ(p.childOrNull(3), nullptr);
}

TEST_F(CoreTest, SceneLoadHappensAtEndOfFrameAndKeepsPersistentObjects) {
    int builtB = 0;
    engine.scenes().registerScene("A", 0, [](Engine& e) { e.createObject("fromA"); });
    engine.scenes().registerScene("B", 1, [&](Engine& e) {
        ++builtB;
        e.createObject("fromB");
    });
    ASSERT_TRUE(engine.scenes().loadSceneNow("A"));
    Object& keeper = engine.createObject("keeper");
    // Only this mark lets the object outlive the change of scene; the loader below is unmarked and
    // goes with scene A.
    engine.dontDestroyOnLoad(keeper);
    Ref<Object> fromA(engine.findObject("fromA"));

    struct Loader : Component {
        bool* sawOldScene = nullptr;
        // The load is only requested here, so the lookups after it must still find scene A.
        // sawOldScene has to be set before the first frame, since it is written through unchecked.
        void update() override {
            engine().scenes().loadScene("B");
            *sawOldScene = engine().findObject("fromA") != nullptr &&
                           engine().scenes().activeSceneName() == "A";
        }
    };
    bool sawOldScene = false;
    engine.createObject("loader").addComponent<Loader>().sawOldScene = &sawOldScene;
    step();
    EXPECT_TRUE(sawOldScene);
    EXPECT_EQ(engine.scenes().activeSceneName(), "B");
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    EXPECT_FALSE(fromA);
    EXPECT_NE(engine.findObject("keeper"), nullptr);
    EXPECT_NE(engine.findObject("fromB"), nullptr);
    EXPECT_EQ(engine.findObject("loader"), nullptr);
    // The loader dies with the old scene, so its update() asks for the load just once.
    EXPECT_EQ(builtB, 1);
}

TEST_F(CoreTest, SceneLoadByIndexAndUnknownScenes) {
    engine.scenes().registerScene("Start", 0, [](Engine& e) { e.createObject("s"); });
    engine.scenes().registerScene("Menu", 1, [](Engine& e) { e.createObject("m"); });
    // True means that the request was accepted; the active scene changes during the step that
    // follows. An unknown name or index returns false and leaves the active scene alone.
    EXPECT_TRUE(engine.scenes().loadScene(1));
    step();
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    EXPECT_FALSE(engine.scenes().loadScene("Nowhere"));
    EXPECT_FALSE(engine.scenes().loadScene(9));
    step();
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    EXPECT_EQ(engine.scenes().buildIndexOf("Start"), 0);
}

TEST_F(CoreTest, QuitIsRequestedNotImmediate) {
    EXPECT_FALSE(engine.quitRequested());
    engine.requestQuit();
    EXPECT_TRUE(engine.quitRequested());
}

struct Keeper : Component {
    int value = 0;
};

TEST_F(CoreTest, SceneInstanceCachesAndFallsBackToFirstLive) {
    // This miss must not be remembered: the same call has to find the component added afterwards.
    EXPECT_EQ(SceneInstance<Keeper>::get(), nullptr);
    Object& a = engine.createObject("a");
    auto& first = a.addComponent<Keeper>();
    auto& second = engine.createObject("b").addComponent<Keeper>();
    EXPECT_EQ(SceneInstance<Keeper>::get(), &first);
    engine.destroy(a);
    EXPECT_EQ(SceneInstance<Keeper>::get(), &first) << "alive until the end of the frame";
    step();
    EXPECT_EQ(SceneInstance<Keeper>::get(), &second);
}

TEST_F(CoreTest, RefTurnsEmptyWithItsTarget) {
    Object& o = engine.createObject("o");
    auto& k = o.addComponent<Keeper>();
    Ref<Keeper> rk(k);
    Ref<Object> ro(o);
    // A reference to a derived component converts to one of its base and must turn empty along
    // with it.
    Ref<Component> rc(rk);
    EXPECT_EQ(rc.get(), &k);
    engine.destroy(o);
    step();
    EXPECT_FALSE(rk);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rk.get(), nullptr);
}

TEST_F(CoreTest, PrefabBuildsTreeAtPoseAndAwakesAfterwards) {
    struct Part : Component {
        int damage = 1;
        int awakeDamage = 0;
        // Copies the value at awake time. It reads 10 and not the default 1 only if awake waits
        // until the prefab's builder has finished.
        void awake() override { awakeDamage = damage; }
    };
    Prefab prefab{"fireball", [](Object& root) {
                      root.addComponent<Part>().damage = 10;
                      Object& fx = root.engine().createObject("trail", &root);
                      fx.transform().setLocalPosition({0, 0, -1});
                  }};
    Object& copy = engine.instantiate(prefab, {1, 2, 3}, Quat::euler(0, 90, 0));
    EXPECT_EQ(copy.name(), "fireball");
    EXPECT_EQ(copy.getComponent<Part>()->awakeDamage, 10);
    // A quarter turn about Y carries the child's local -Z onto world -X, so from the root at (1,
    // 2, 3) the child lands at (0, 2, 3).
    const Vec3 trail = copy.child(0).transform().position();
    EXPECT_NEAR(trail.x, 0, 1e-4) << "the child sits behind the rotated root";
    EXPECT_NEAR(trail.z, 3, 1e-4);
}

}  // namespace
}  // namespace ew::test
