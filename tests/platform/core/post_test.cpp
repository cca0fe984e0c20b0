// Work posted from other threads reaches the main loop whole, in order, and at one point of the
// frame: right after the input systems.
#include <thread>

#include "CoreFixture.h"

namespace ew::test {
namespace {

using Journal = std::vector<std::string>;

struct InputSystem : EngineSystem {
    explicit InputSystem(Journal* journal) : journal_(journal) {}
    void frameBegin(Engine&) override { journal_->push_back("input"); }
    Journal* journal_;
};

TEST_F(CoreTest, PostedCallsRunAfterInputAndBeforeTheComponents) {
    engine.addSystem<InputSystem>(&journal);
    engine.createObject("o").addComponent<Spy>(&journal);
    journal.clear();
    engine.post([this] { journal.push_back("first"); });
    engine.post([this] { journal.push_back("second"); });
    EXPECT_TRUE(journal.empty()) << "a post waits for the frame";
    step(1, 0.02f);
    EXPECT_EQ(journal, (Journal{"input", "first", "second", "spy:start", "spy:fixed", "spy:update",
                                "spy:late"}));
    journal.clear();
    step(1, 0.02f);
    EXPECT_EQ(journal, (Journal{"input", "spy:fixed", "spy:update", "spy:late"}))
        << "each call runs once";
}

TEST_F(CoreTest, CallPostedByAPostedCallWaitsForTheNextFrame) {
    engine.post([this] {
        journal.push_back("outer");
        engine.post([this] { journal.push_back("inner"); });
    });
    step();
    EXPECT_EQ(journal, (Journal{"outer"}));
    step();
    EXPECT_EQ(journal, (Journal{"outer", "inner"}));
    engine.post({});  // an empty call is ignored
    step();
    EXPECT_EQ(journal, (Journal{"outer", "inner"}));
}

TEST_F(CoreTest, CallsPostedFromManyThreadsAllRunOnTheMainThreadInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Touched only by the posted calls: a call run off the main thread or twice at once is a
    // data race the sanitizers report.
    std::vector<int> nextSeen(kThreads, 0);
    int offMainThread = 0;
    int outOfOrder = 0;
    int ran = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                engine.post([&, t, i] {
                    offMainThread += std::this_thread::get_id() != mainThread ? 1 : 0;
                    outOfOrder += nextSeen[t] != i ? 1 : 0;
                    nextSeen[t] = i + 1;
                    ++ran;
                });
                if (i % 50 == 0)
                    std::this_thread::yield();
            }
        });
    }
    // Frames run while the threads post; bounded so a lost call fails rather than hangs.
    int frames = 0;
    while (ran < kThreads * kPerThread && frames < 200000) {
        step();
        ++frames;
    }
    for (auto& p : posters)
        p.join();
    step();
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_EQ(offMainThread, 0);
    EXPECT_EQ(outOfOrder, 0);
}

}  // namespace
}  // namespace ew::test
