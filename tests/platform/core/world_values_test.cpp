// World position, rotation and scale are kept once read; every change on the parent chain must
// drop them. Each case reads a grandchild's world values, changes something above it, and
// compares with the same tree built afresh with the change already made, whose values no read
// has kept.
#include <array>
#include <bit>
#include <cstdint>

#include "CoreFixture.h"

namespace ew::test {
namespace {

struct Tree {
    Object* root;
    Object* arm;
    Object* hand;
    Object* other;  // a second root, for new parents
};

Tree build(Engine& engine) {
    Tree t{&engine.createObject("root"), nullptr, nullptr, &engine.createObject("other")};
    t.arm = &engine.createObject("arm", t.root);
    t.hand = &engine.createObject("hand", t.arm);
    t.root->transform().setLocalPosition({1, 2, 3});
    t.root->transform().setLocalRotation(Quat::euler({0, 40, 0}));
    t.arm->transform().setLocalPosition({0, 1, 2});
    t.arm->transform().setLocalScale({2, 2, 2});
    t.hand->transform().setLocalPosition({0.5f, 0, 1});
    t.hand->transform().setLocalRotation(Quat::euler({20, 0, 0}));
    t.other->transform().setLocalPosition({-5, 0, 0});
    t.other->transform().setLocalRotation(Quat::euler({0, 0, 90}));
    return t;
}

struct Change {
    const char* name;
    void (*apply)(const Tree& t);
};

const Change kChanges[] = {
    {"RootMoved",
     [](const Tree& t) {
         t.root->transform().setPosition({4, 0, -2});
     }},
    {"RootTurned",
     [](const Tree& t) {
         t.root->transform().rotate({0, 25, 0});
     }},
    {"ArmScaled",
     [](const Tree& t) {
         t.arm->transform().setLocalScale({1, 3, 1});
     }},
    {"HandMoved",
     [](const Tree& t) {
         t.hand->transform().translate({0, 1, 0});
     }},
    {"ArmGivenANewParent", [](const Tree& t) { t.arm->setParent(t.other, false); }},
    {"HandGivenANewParentKeepingItsPose", [](const Tree& t) { t.hand->setParent(t.other, true); }},
};

class WorldValues : public CoreTest, public ::testing::WithParamInterface<Change> {};

TEST_P(WorldValues, FollowEveryChangeAboveAfterAnEarlierRead) {
    const Tree kept = build(engine);
    const Transform& hand = kept.hand->transform();
    (void)hand.position();  // read, so the values are kept
    (void)hand.rotation();
    (void)hand.lossyScale();
    (void)kept.arm->transform().position();
    GetParam().apply(kept);

    Engine freshEngine;
    const Tree fresh = build(freshEngine);
    GetParam().apply(fresh);
    const Transform& expected = fresh.hand->transform();
    EXPECT_EQ(hand.position(), expected.position());
    EXPECT_EQ(hand.rotation(), expected.rotation());
    EXPECT_EQ(hand.lossyScale(), expected.lossyScale());
    EXPECT_EQ(kept.arm->transform().position(), fresh.arm->transform().position());
}

INSTANTIATE_TEST_SUITE_P(Changes, WorldValues, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A point taken up a chain whose levels are partly plain (no move, turn or stretch of their
// own, which transformPoint passes the point through) lands on the very bits of the full sums at
// every level, zeros' signs too, whatever was set on the levels last.
TEST(TransformPoint, PlainLevelsGiveTheBitsOfTheFullSums) {
    auto full = [](const Transform& from, Vec3 v) {
        for (const Transform* t = &from; t != nullptr; t = t->parent())
            v = t->localPosition() + t->localRotation() * scale(t->localScale(), v);
        return v;
    };
    auto bits = [](Vec3 v) {
        return std::array<std::uint32_t, 3>{std::bit_cast<std::uint32_t>(v.x),
                                            std::bit_cast<std::uint32_t>(v.y),
                                            std::bit_cast<std::uint32_t>(v.z)};
    };
    struct Case {
        const char* name;
        void (*shape)(Transform& top, Transform& mid, Transform& low);
    };
    const Case cases[] = {
        {"all plain", [](Transform&, Transform&, Transform&) {}},
        {"turned top",
         [](Transform& top, Transform&, Transform&) {
             top.setLocalRotation(Quat::euler({0, 90, 0}));
         }},
        {"moved middle",
         [](Transform&, Transform& mid, Transform&) {
             mid.setLocalPosition({0, -3, 0});
         }},
        {"middle at minus zero",
         [](Transform&, Transform& mid, Transform&) {
             mid.setLocalPosition({-0.0f, 0, -0.0f});
         }},
        {"scaled, then plain again",
         [](Transform&, Transform& mid, Transform& low) {
             low.setLocalScale({2, 1, 1});
             mid.setLocalRotation(Quat::euler({30, 0, 0}));
             mid.setLocalRotation(Quat{});
         }},
        {"stretched low",
         [](Transform&, Transform&, Transform& low) {
             low.setLocalScale({1, -1, 1});
         }},
    };
    const Vec3 points[] = {{-0.0f, 2, -0.0f}, {0, 0, 0}, {1.5f, -0.0f, 3}, {-2, 0.25f, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Object& top = engine.createObject("top");
        Object& mid = engine.createObject("mid", &top);
        Object& low = engine.createObject("low", &mid);
        c.shape(top.transform(), mid.transform(), low.transform());
        for (const Vec3& p : points)
            EXPECT_EQ(bits(low.transform().transformPoint(p)), bits(full(low.transform(), p)));
    }
}

}  // namespace
}  // namespace ew::test
