/*
 * Checks what the world answers to rays, sphere sweeps and sphere overlaps: which colliders are
 * accepted, in which order, and with what distance, point and normal. A table of rays runs against
 * a small scene rebuilt for each row, while the sweep tests share a fixture that lines up named
 * objects along the Z axis. Sweeps and overlaps fill a vector owned by the caller, whose entries
 * are turned into object names for comparison. Height fields appear both as targets and as grids
 * that must be refused.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

// A layer index, not a mask: masks address it through the bit 1u << 8.
constexpr int kCustomLayer = 8;

struct RayCase {
    const char* what;
    // Runs after the boxes are made and before the step, so a row can change a layer, trigger flag
    // or enabled state without needing a scene of its own.
    std::function<void(Object& nearBox, Object& farBox)> adjust;
    Ray ray;
    float maxDistance;
    unsigned mask;
    bool hitTriggers;
    const char* expected;  // object name, or "" for no hit
    // In metres along the normalized direction, whatever the length of the ray's direction vector.
    float distance;
};

TEST(PhysicsQueries, RaycastFindsTheNearestAcceptedCollider) {
    auto nothing = [](Object&, Object&) {};
    // Starts 10 m before the near box's centre. Its face at z = -0.5 is 9.5 m away and the far
    // box's face at z = 4.5 is 14.5 m away, which gives the distances in most rows.
    const Ray along{{0, 0.5f, -10}, {0, 0, 1}};
    const float inf = PhysicsWorld::kInfinity;
    const unsigned def = layers::kDefaultRaycastMask;
    // The two length rows sit on either side of the 9.5 m surface: 9.4 falls short and 9.6 reaches
    // it.
    const RayCase cases[] = {
        {"nearest of two", nothing, along, inf, def, false, "near", 9.5f},
        {"ignore-ray layer is skipped",
         [](Object& n, Object&) { n.setLayer(layers::kIgnoreRaycast); }, along, inf, def, false,
         "far", 14.5f},
        {"ignore-ray layer is hit when the mask asks for it",
         [](Object& n, Object&) { n.setLayer(layers::kIgnoreRaycast); }, along, inf, layers::kAll,
         false, "near", 9.5f},
        {"layer outside the mask is skipped", [](Object& n, Object&) { n.setLayer(kCustomLayer); },
         along, inf, ~(1u << kCustomLayer), false, "far", 14.5f},
        {"trigger is skipped",
         [](Object& n, Object&) { n.getComponent<Collider>()->setTrigger(true); }, along, inf, def,
         false, "far", 14.5f},
        {"trigger is hit when asked",
         [](Object& n, Object&) { n.getComponent<Collider>()->setTrigger(true); }, along, inf, def,
         true, "near", 9.5f},
        {"disabled collider is skipped",
         [](Object& n, Object&) { n.getComponent<Collider>()->setEnabled(false); }, along, inf, def,
         false, "far", 14.5f},
        {"too short", nothing, along, 9.4f, def, false, "", 0},
        {"just long enough", nothing, along, 9.6f, def, false, "near", 9.5f},
        {"endless from far away",
         nothing,
         {{0, 0.5f, -5000}, {0, 0, 1}},
         inf,
         def,
         false,
         "near",
         4999.5f},
        {"direction need not be unit length",
         nothing,
         {{0, 0.5f, -10}, {0, 0, 7}},
         inf,
         def,
         false,
         "near",
         9.5f},
        {"starting inside a collider skips it",
         nothing,
         {{0, 0.5f, 0}, {0, 0, 1}},
         inf,
         def,
         false,
         "far",
         4.5f},
        {"straight down finds the ground",
         nothing,
         {{3, 10, 3}, {0, -1, 0}},
         inf,
         def,
         false,
         "ground",
         10.0f},
        {"pointing away finds nothing",
         nothing,
         {{0, 0.5f, -10}, {0, 0, -1}},
         inf,
         def,
         false,
         "",
         0},
        {"zero direction finds nothing",
         nothing,
         {{0, 0.5f, -10}, {0, 0, 0}},
         inf,
         def,
         false,
         "",
         0},
    };
    for (const auto& c : cases) {
        // A new scene per row, because adjust changes the boxes for good.
        PhysicsScene t;
        t.ground();
        Object& nearBox = t.box("near", {0, 0.5f, 0});
        Object& farBox = t.box("far", {0, 0.5f, 5});
        c.adjust(nearBox, farBox);
        t.step();
        const std::optional<RaycastHit> hit =
            t.world.raycast(c.ray, c.maxDistance, c.mask, c.hitTriggers);
        // A row without a hit ends here, since the checks below dereference the result.
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(hit.has_value()) << c.what;
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after it don't run.
        ASSERT_TRUE(hit.has_value()) << c.what;
        EXPECT_EQ(hit->object->name(), c.expected) << c.what;
        EXPECT_EQ(hit->collider, hit->object->getComponent<Collider>()) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f) << c.what;
        // Normalizing matters for the {0, 0, 7} row: -10 + 9.5 lands on the face at -0.5, while
        // the raw vector would give -10 + 66.5 = 56.5.
        const Vec3 expectedPoint = c.ray.origin + c.ray.direction.normalized() * c.distance;
        EXPECT_NEAR(distance(hit->point, expectedPoint), 0.0f, 2e-3f) << c.what;
        // These rays all meet a face head-on, so the surface normal is exactly opposite to the
        // direction.
        EXPECT_NEAR(dot(hit->normal, c.ray.direction.normalized()), -1.0f, 1e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, RayOnAChildColliderNamesItsBody) {
    world.setGravity({0, 0, 0});
    Object& enemy = make("enemy", {0, 0, 0});
    RigidBody& rb = body(enemy, 60, true);
    Object& head = make("head", {0, 2, 0}, &enemy);
    auto& headCollider = head.addComponent<SphereCollider>(0.3f);
    step();
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(Ray{{0, 2, -5}, {0, 0, 1}}, hit));
    // The hit's object is the one that carries the body, while its collider stays the child's.
    // Code that needs to know which part was struck must go through the collider.
    EXPECT_EQ(hit.object, &enemy);
    EXPECT_EQ(hit.body, &rb);
    EXPECT_EQ(hit.collider, &headCollider);
    // 5 m to the head's centre less its radius of 0.3.
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
}

TEST_F(PhysicsTest, RayPassesTheCollidersOfTheIgnoredObjectAndItsChildren) {
    world.setGravity({0, 0, 0});
    Object& shooter = make("shooter", {0, 0, 2});
    body(shooter, 60, true);
    shooter.addComponent<SphereCollider>(0.5f);
    Object& wing = make("wing", {0, 0, 4}, &shooter);
    wing.addComponent<SphereCollider>(0.5f);
    Object& other = make("other", {0, 0, 6});
    other.addComponent<SphereCollider>(0.5f);
    box("wall", {0, 0, 10});
    step();
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Ignoring reaches down to children but not up to the parent. With the shooter ignored the ray
    // passes z = 2 and z = 4 and meets "other" at 6; with the wing ignored the shooter at z = 2 is
    // still first.
    const struct {
        const Object* ignore;
        const char* expected;
    } rows[] = {{nullptr, "shooter"}, {&shooter, "other"}, {&wing, "shooter"}, {&other, "shooter"}};
    for (const auto& row : rows) {
        RaycastHit hit;
        ASSERT_TRUE(world.raycast(ray, hit, PhysicsWorld::kInfinity, layers::kDefaultRaycastMask,
                                  false, row.ignore));
        // Named through the collider, because a hit on the wing would give the shooter as its
        // object and hide which sphere was struck.
        EXPECT_EQ(hit.collider->object().name(), row.expected)
            << (row.ignore != nullptr ? row.ignore->name() : "nothing");
    }
}

TEST_F(PhysicsTest, ColliderAddedThisFrameIsHitBeforeAnyStep) {
    box("wall", {0, 0, 5});
    EXPECT_TRUE(world.raycast(Ray{{0, 0, 0}, {0, 0, 1}}).has_value());
}

TEST_F(PhysicsTest, CameraRayFindsHeightFieldGroundAndEnemyThroughATriggerZone) {
    // A sloped ground: height = 0.5 * x over a 10 x 10 m grid placed at (-5, 0, -5).
    Object& terrain = make("terrain", {-5, 0, -5});
    std::vector<float> heights;
    // Each row holds the same heights 0, 1, 2, 3, 4, 5 for columns 2 m apart, so the ground rises
    // along x and is level along z.
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col)
            heights.push_back(0.5f * col * 2.0f);
    }
    ASSERT_TRUE(terrain.addComponent<HeightFieldCollider>().setHeights(6, 6, 2.0f, heights));
    Object& enemy = make("enemy", {2, 3, 2});
    enemy.addComponent<CapsuleCollider>(0.5f, 2.0f);
    // A slab from y = 4 to 6 that both camera rays cross on their way down; they must pass it, as
    // triggers are not asked for.
    box("modeChangeZone", {0, 5, 0}, {20, 2, 20}, true);
    step();
    const Vec3 camera{0, 20, -10};
    // Ground under x = 1 lies at 0.5 * (1 + 5) = 3.
    const Vec3 groundPoint{1, 3, 0};
    const auto ground = world.raycast(Ray{camera, groundPoint - camera});
    ASSERT_TRUE(ground.has_value());
    EXPECT_EQ(ground->object, &terrain);
    EXPECT_NEAR(distance(ground->point, groundPoint), 0.0f, 0.02f);
    // The aim point lies under the slope, which is 0.5 * (2 + 5) = 3.5 high at x = 2, so the
    // capsule has to be met before the ground.
    const auto target = world.raycast(Ray{camera, Vec3{2, 3, 2} - camera});
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->object, &enemy);
}

TEST(PhysicsQueries, HeightFieldRejectsBadGrids) {
    PhysicsScene t;
    LogCapture capture;
    auto& field = t.make("terrain", {}).addComponent<HeightFieldCollider>();
    // The four refusals in turn: a side with a single sample, three heights for a 2 x 2 grid, a
    // spacing of zero, and a height that is not a number.
    EXPECT_FALSE(field.setHeights(1, 3, 1, {0, 0, 0}));
    EXPECT_FALSE(field.setHeights(2, 2, 1, {0, 0, 0}));
    EXPECT_FALSE(field.setHeights(2, 2, 0, {0, 0, 0, 0}));
    EXPECT_FALSE(field.setHeights(2, 2, 1, {0, 0, 0, std::nanf("")}));
    EXPECT_TRUE(field.empty());
    // Each refused grid logs one error, and the valid calls elsewhere don't count here because the
    // capture belongs to this test.
    EXPECT_EQ(capture.countAtLevel(LogLevel::Error), 4);
    t.step();
    // Aimed at the middle of the cell a 2 x 2 grid would have covered: a refused grid leaves
    // nothing to hit.
    EXPECT_FALSE(t.world.raycast(Ray{{0.5f, 5, 0.5f}, {0, -1, 0}}).has_value());
}

// A shared line of objects for spheres of radius 1 swept along +Z. Each name says what its object
// should be to a sweep from the origin.
class SweepTest : public PhysicsTest {
  protected:
    void SetUp() override {
        world.setGravity({0, 0, 0});
        sphere("start", {0, 0, 0.3f});
        box("inBand", {0.5f, 0, 5});
        // Its near side is at x = -1.3 + 0.5 = -0.8, just inside the sweep's radius of 1, although
        // its centre is outside.
        box("edgeOfBand", {-1.3f, 0, 10});
        box("outside", {3, 0, 7});
        box("behind", {0, 0, -5});
        box("ignored", {0, 0, 15}).setLayer(layers::kIgnoreRaycast);
        box("trigger", {0, 0, 17}, {1, 1, 1}, true);
        Object& cart = make("cart", {0, 0, 20});
        body(cart, 1, true);
        // The front part joins before the back part although it is farther along the sweep, so
        // sorting by distance and listing in join order give different results.
        make("cartFront", {0, 0, 20.5f}, &cart).addComponent<SphereCollider>(0.4f);
        make("cartBack", {0, 0, 19.5f}, &cart).addComponent<SphereCollider>(0.4f);
        box("farAway", {0, 0, 800});
        step();
    }
    // Uses the collider's object, not the hit's, so that the two parts of the cart can be told
    // apart.
    std::vector<std::string> names(const std::vector<RaycastHit>& hits) const {
        std::vector<std::string> out;
        for (const auto& h : hits)
            out.push_back(h.collider->object().name());
        return out;
    }
    // Reused between sweeps in one test; the exact lists expected there rely on each call
    // replacing the earlier results.
    std::vector<RaycastHit> hits;
};

TEST_F(SweepTest, ReturnsEveryColliderInItsBandAndTheOneItStartsInside) {
    world.sphereCastAll({0, 0, 0}, 1.0f, {0, 0, 1}, PhysicsWorld::kInfinity,
                        layers::kDefaultRaycastMask, hits);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"start", "inBand", "edgeOfBand", "cartBack",
                                                     "cartFront", "farAway"}));
    ASSERT_EQ(hits.size(), 6u);
    // A collider already overlapping at the start is reported at distance 0, with a normal facing
    // back against the sweep.
    EXPECT_FLOAT_EQ(hits[0].distance, 0.0f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-5f);
    // The distance is how far the sphere's centre travels before touching: box centre at 5, less
    // its half size 0.5, less the radius 1, is 3.5.
    EXPECT_NEAR(hits[1].distance, 5 - 0.5f - 1, 1e-2f);
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // The cart's parts name the cart.
    EXPECT_EQ(hits[3].object, engine.findObject("cart"));
    EXPECT_EQ(hits[4].object, engine.findObject("cart"));
    EXPECT_NEAR(hits[5].distance, 800 - 0.5f - 1, 0.05f);
}

TEST_F(SweepTest, LengthMaskAndTriggersLimitTheSweep) {
    // The box at the band's edge is touched after about 8.9 m, beyond this length of 6.
    world.sphereCastAll({0, 0, 0}, 1.0f, {0, 0, 1}, 6, layers::kDefaultRaycastMask, hits);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"start", "inBand"}));
    // From z = 13 the ignored box is met after 0.5 m, the trigger after 2.5 and the cart's parts
    // after 5.1 and 6.1, all within 7. It takes both the full mask and the trigger flag to see the
    // first two.
    world.sphereCastAll({0, 0, 13}, 1.0f, {0, 0, 1}, 7, layers::kAll, hits, true);
    EXPECT_EQ(names(hits),
              (std::vector<std::string>{"ignored", "trigger", "cartBack", "cartFront"}));
    // Sweeping with no direction is an overlap test at the start.
    world.sphereCastAll({0, 0, 0}, 1.0f, {0, 0, 0}, 10, layers::kDefaultRaycastMask, hits);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"start"}));
}

TEST_F(SweepTest, LeavingHeightFieldsOutKeepsEveryOtherHit) {
    // A flat ground the sphere starts in and runs along, at y = -0.5 under the whole band.
    Object& ground = make("ground", {-10, -0.5f, -10});
    ASSERT_TRUE(ground.addComponent<HeightFieldCollider>().setHeights(
        11, 61, 2.0f, std::vector<float>(11 * 61, 0.0f)));
    step();
    world.sphereCastAll({0, 0, 0}, 1.0f, {0, 0, 1}, PhysicsWorld::kInfinity,
                        layers::kDefaultRaycastMask, hits);
    const std::vector<std::string> all = names(hits);
    // Makes sure the ground is hit at all; otherwise leaving it out would prove nothing.
    ASSERT_NE(std::find(all.begin(), all.end(), "ground"), all.end());
    std::vector<RaycastHit> without;
    world.sphereCastAll({0, 0, 0}, 1.0f, {0, 0, 1}, PhysicsWorld::kInfinity,
                        layers::kDefaultRaycastMask, without, false, false);
    std::vector<std::string> expected = all;
    std::erase(expected, "ground");
    EXPECT_EQ(names(without), expected);
    // The other hits keep their distances, points and normals.
    std::erase_if(hits, [&](const RaycastHit& h) { return h.object == &ground; });
    ASSERT_EQ(hits.size(), without.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // Compared exactly, without a tolerance: leaving height fields out must not disturb how
        // the other hits are computed.
        EXPECT_EQ(hits[i].distance, without[i].distance);
        EXPECT_EQ(hits[i].point, without[i].point);
        EXPECT_EQ(hits[i].normal, without[i].normal);
    }
    // Triggers and other shapes still follow their own flags.
    world.sphereCastAll({0, 0, 13}, 1.0f, {0, 0, 1}, 7, layers::kAll, without, true, false);
    EXPECT_EQ(names(without),
              (std::vector<std::string>{"ignored", "trigger", "cartBack", "cartFront"}));
}

TEST_F(SweepTest, OverlapSphereListsCollidersInJoinOrder) {
    std::vector<Collider*> found;
    world.overlapSphere({0, 0, 20}, 1.0f, layers::kAll, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->object().name(), "cartFront");
    EXPECT_EQ(found[1]->object().name(), "cartBack");
    // The full mask does not bring triggers in; they need the separate flag used in the next call.
    // The empty result also shows that the two earlier entries were cleared.
    world.overlapSphere({0, 0, 17}, 0.2f, layers::kAll, found);
    EXPECT_TRUE(found.empty());
    world.overlapSphere({0, 0, 17}, 0.2f, layers::kAll, found, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->object().name(), "trigger");
}

TEST_F(PhysicsTest, FireballBurstSweepsFromItsContactPoint) {
    // The fireball flies at an enemy; on contact it sweeps a 5 m sphere along +Z from the
    // contact point and lists every enemy in the band, the touched one included.
    struct Burst : Component {
        // A filled list marks the burst as done, so later contacts don't overwrite the first
        // sweep.
        void onCollisionEnter(const Collision& c) override {
            if (!hits.empty())
                return;
            PhysicsWorld::of(engine())->sphereCastAll(c.contacts.at(0).point, 5.0f, Vec3::forward(),
                                                      PhysicsWorld::kInfinity,
                                                      layers::kDefaultRaycastMask, hits);
            // Switched off after the sweep, which is why the fireball appears in its own results.
            object().getComponent<Collider>()->setEnabled(false);
        }
        std::vector<RaycastHit> hits;
    };
    world.setGravity({0, 0, 0});
    box("enemyA", {0, 0, 10});
    box("enemyB", {3, 0, 40});
    box("farToTheSide", {12, 0, 20});
    Object& fireball = sphere("fireball", {0, 0, 0}, 0.3f);
    body(fireball).setVelocity({0, 0, 15});
    auto& burst = fireball.addComponent<Burst>();
    // At 0.3 m a step the fireball touches enemyA's face at z = 9.5 after about 31 steps, well
    // within these 60.
    step(60);
    std::vector<std::string> names;
    for (const auto& h : burst.hits)
        names.push_back(h.object->name());
    // The touched enemy and the fireball itself overlap the sphere at its start (distance 0,
    // in join order); the far enemy is met on the way, the one 12 m aside is outside the band.
    EXPECT_EQ(names, (std::vector<std::string>{"enemyA", "fireball", "enemyB"}));
    ASSERT_EQ(burst.hits.size(), 3u);
    EXPECT_FLOAT_EQ(burst.hits[1].distance, 0.0f);
    // From the contact near z = 9.5, the 5 m sphere meets enemyB's near edge, 2.5 m off the axis
    // at z = 39.5, after about 30 - sqrt(25 - 6.25) = 25.7 m.
    EXPECT_GT(burst.hits[2].distance, 20.0f);
}

}  // namespace
}  // namespace ew::test
