// The per-frame calls reach only the classes that override them, and the ones they reach still
// run in creation order, however the classes got their override.
#include "CoreFixture.h"

namespace ew::test {
namespace {

using Journal = std::vector<std::string>;

class Named : public Component {
  public:
    Named(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}

  protected:
    void note(const char* what) { journal_->push_back(name_ + ":" + what); }

  private:
    Journal* journal_;
    std::string name_;
};

struct Updates : Named {
    using Named::Named;
    void update() override { note("update"); }
};
struct InheritsUpdate : Updates {  // the override comes from the class between
    using Updates::Updates;
};
class PrivateHooks : public Named {  // overrides kept private still run
  public:
    using Named::Named;

  private:
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
};
struct LateOnly : Named {
    using Named::Named;
    void lateUpdate() override { note("late"); }
};
struct FixedOnly : Named {
    using Named::Named;
    void fixedUpdate() override { note("fixed"); }
};
struct Quiet : Named {  // no per-frame work at all
    using Named::Named;
    void start() override { note("start"); }
};

class FramePhases : public CoreTest {
  protected:
    template <class T>
    T& add(const char* name) {
        return engine.createObject(name).addComponent<T>(&journal, name);
    }
    void frame() {
        journal.clear();
        step(1, 0.02f);  // one physics step
    }
};

TEST_F(FramePhases, EachCallReachesEveryOverrideInCreationOrder) {
    add<Updates>("a");
    add<Quiet>("q");
    add<InheritsUpdate>("b");
    add<PrivateHooks>("c");
    add<LateOnly>("d");
    add<FixedOnly>("e");
    add<Updates>("f");
    frame();
    EXPECT_EQ(journal, (Journal{"q:start", "e:fixed", "a:update", "b:update", "c:update",
                                "f:update", "c:late", "d:late"}));
}

TEST_F(FramePhases, RemovalDisablingAndLateComersKeepTheOrderOfTheRest) {
    add<Updates>("a");
    auto& b = add<Updates>("b");
    auto& c = add<LateOnly>("c");
    add<Updates>("d");
    frame();
    engine.destroy(b.object());
    c.setEnabled(false);
    frame();  // b is out from the moment its destruction is asked for
    EXPECT_EQ(journal, (Journal{"a:update", "d:update"}));
    add<Updates>("e");
    c.setEnabled(true);
    frame();
    EXPECT_EQ(journal, (Journal{"a:update", "d:update", "e:update", "c:late"}));
    frame();
    EXPECT_EQ(journal, (Journal{"a:update", "d:update", "e:update", "c:late"}));
}

TEST_F(FramePhases, ComponentAddedToAnObjectDuringTheUpdatePassWaitsForTheNextFrame) {
    struct Spawner : Named {
        using Named::Named;
        Journal* out = nullptr;
        void update() override {
            note("update");
            if (out != nullptr) {
                object().addComponent<Updates>(out, "late-comer");
                out = nullptr;
            }
        }
    };
    auto& s = add<Spawner>("s");
    s.out = &journal;
    frame();
    EXPECT_EQ(journal, (Journal{"s:update"}));
    frame();
    EXPECT_EQ(journal, (Journal{"s:update", "late-comer:update"}));
}

}  // namespace
}  // namespace ew::test
