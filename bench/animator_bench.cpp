// Per-frame cost of animators: parameters set by id, the walk blend with root motion and the
// transition checks, as the ground dragon does every frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace {

// Builds one controller with a blended walk, three attacks, a reaction and a death, gives the same
// instance to every animator, and times whole engine frames over them. The timed loop writes two
// floats per animator by precomputed id and then steps the engine once, so the writes and the
// update are measured together. No trigger is ever set, so the trigger conditions are there to be
// checked, not met.
std::shared_ptr<ew::AnimatorController> dragonController() {
    using ew::Condition;
    auto c = std::make_shared<ew::AnimatorController>("dragon");
    c->addFloat("locomotion");
    c->addFloat("sideway");
    c->addTrigger("Attack");
    c->addInt("AttackID");
    c->addTrigger("React");
    c->addInt("reactionID");
    c->addInt("death");
    c->addTrigger("deathTrigger");
    // The reference is still used after more addState calls, so the controller must keep its
    // states at fixed addresses.
    ew::AnimatorState& walk = c->addState("Walk").withBlend("locomotion", "sideway",
                                                            {{{0, 0}, {}},
                                                             {{1, 0}, {0, 0, 4}},
                                                             {{-1, 0}, {0, 0, -2}},
                                                             {{0, 1}, {2, 0, 0}},
                                                             {{0, -1}, {-2, 0, 0}}});
    const char* attacks[] = {"Bite", "FireBreath", "TailWhip"};
    for (int id = 1; id <= 3; ++id) {
        ew::AnimatorState& a = c->addState(attacks[id - 1], 0.8f, false);
        // The three attacks share one trigger and AttackID tells them apart: 2 leads to
        // FireBreath.
        c->addTransition(walk, a)
            .when(Condition::trigger("Attack"))
            .when(Condition::equals("AttackID", id));
        c->addTransition(a, walk).withExitTime(1.0f).withDuration(0.1f);
    }
    ew::AnimatorState& react = c->addState("React", 0.5f, false);
    c->addTransition(walk, react).when(Condition::trigger("React"));
    c->addTransition(react, walk).withExitTime(1.0f);
    ew::AnimatorState& death = c->addState("Death", 2.0f, false);
    c->addAnyStateTransition(death).when(Condition::trigger("deathTrigger"));
    return c;
}

void BM_DragonAnimatorFrame(benchmark::State& state) {
    ew::Engine engine;
    const auto controller = dragonController();
    const int count = static_cast<int>(state.range(0));
    std::vector<ew::Animator*> animators;
    for (int i = 0; i < count; ++i) {
        auto& a = engine.createObject("dragon").addComponent<ew::Animator>(controller);
        a.applyRootMotion = true;
        animators.push_back(&a);
    }
    const int loco = ew::Animator::parameterId("locomotion");
    const int side = ew::Animator::parameterId("sideway");
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        for (ew::Animator* a : animators) {
            a->setFloat(loco, 0.8f);
            // Keeps the fraction of t, so the value climbs from 0 to 1 about every 100 iterations
            // and starts over: 1.37 gives 0.37.
            a->setFloat(side, t - static_cast<float>(static_cast<int>(t)));
        }
        engine.frame(1.0f / 60);
    }
    // One item is one animator in one frame, which makes the runs with 1 and 50 comparable.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DragonAnimatorFrame)->Arg(1)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
