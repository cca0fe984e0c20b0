// The move clock: what a reader that noted the clock may skip. A transform stamped before the
// noted clock must have an unchanged parent chain; every change on the chain (a local change of
// it or of one above it, a new parent) stamps it with the clock now.
#include "CoreFixture.h"

namespace ew::test {
namespace {

class MoveClockTest : public CoreTest {
  protected:
    // root > arm > hand, and a sibling branch root > leg
    Object& root = engine.createObject("root");
    Object& arm = engine.createObject("arm", &root);
    Object& hand = engine.createObject("hand", &arm);
    Object& leg = engine.createObject("leg", &root);

    // Notes the clock as a reader does after looking; true when o counts as unmoved since.
    std::uint64_t note() { return engine.advanceMoveClock(); }
    static bool unmoved(const Object& o, std::uint64_t noted) {
        return o.transform().movedAt() < noted;
    }
};

TEST_F(MoveClockTest, AChangeStampsTheTransformAndEverythingBelowItOnly) {
    const std::uint64_t noted = note();
    EXPECT_TRUE(unmoved(root, noted) && unmoved(arm, noted) && unmoved(hand, noted));
    arm.transform().setLocalRotation(Quat::euler({0, 30, 0}));
    EXPECT_FALSE(unmoved(arm, noted));
    EXPECT_FALSE(unmoved(hand, noted));
    EXPECT_TRUE(unmoved(root, noted));
    EXPECT_TRUE(unmoved(leg, noted));
}

struct ChangeCase {
    const char* name;
    void (*change)(Object& root, Object& arm, Object& hand, Object& leg);
};

class EveryChange : public MoveClockTest, public ::testing::WithParamInterface<ChangeCase> {};

// The same change twice in one tick of the clock: the second must reach what the first did not
// (a child made between them, a branch hung below in between).
TEST_P(EveryChange, ReachesTheHandAlsoWhenRepeatedWithinOneTick) {
    const std::uint64_t noted = note();
    root.transform().setLocalPosition({1, 0, 0});  // the whole tree stamped now
    Object& late = engine.createObject("late", &hand);
    leg.setParent(&hand, false);
    const std::uint64_t again = note();
    GetParam().change(root, arm, hand, leg);
    EXPECT_FALSE(unmoved(hand, again)) << GetParam().name;
    EXPECT_FALSE(unmoved(late, again)) << GetParam().name;
    EXPECT_FALSE(unmoved(leg, again)) << GetParam().name;
    EXPECT_FALSE(unmoved(late, noted));
}

const ChangeCase kChanges[] = {
    {"Position",
     [](Object& r, Object&, Object&, Object&) {
         r.transform().setPosition({2, 0, 0});
     }},
    {"Rotation",
     [](Object&, Object& a, Object&, Object&) {
         a.transform().setRotation(Quat::euler({10, 0, 0}));
     }},
    {"Scale",
     [](Object&, Object& a, Object&, Object&) {
         a.transform().setLocalScale({2, 2, 2});
     }},
    {"NewParentKeepingThePose",
     [](Object& r, Object& a, Object&, Object&) {
         a.setParent(nullptr);
         a.setParent(&r);
     }},
    {"NewParentNotKeepingThePose",
     [](Object&, Object&, Object& h, Object&) { h.setParent(nullptr, false); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, EveryChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveClockTest, AChildMadeUnderAStampedParentIsStampedToo) {
    const std::uint64_t noted = note();
    arm.transform().setLocalPosition({0, 1, 0});
    Object& finger = engine.createObject("finger", &hand);
    // The arm moves again in the same tick: its mark stops at the arm, already stamped now, so
    // the finger must carry the stamp from its birth.
    arm.transform().setLocalPosition({0, 2, 0});
    EXPECT_FALSE(unmoved(finger, noted));
    const std::uint64_t again = note();
    EXPECT_TRUE(unmoved(finger, again));
    arm.transform().setLocalPosition({0, 3, 0});
    EXPECT_FALSE(unmoved(finger, again));
}

}  // namespace
}  // namespace ew::test
