/*
 * Builds dragons, an archer and other models, runs them frame by frame and checks the poses and
 * amounts their animators arrive at. The tests mostly set a target on an animator, step long
 * enough for the amount to ease there, then read transforms back. Wing movement is sampled by
 * tipHeights, which itself advances the game, and judged by beats and swing. Timing rests on 60
 * frames a second, so 300 frames are 5 s. The global allocation functions are replaced as well, so
 * that the last test can count what updates allocate while gCounting is on.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "ModelFixture.h"
#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "scenes/models/DragonModel.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/ModelAnimator.h"

// Counts allocations while a test asks, to hold the per-frame path to none. GCC takes the
// replaced pair for a mismatched one once it inlines them, hence the pragma.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Off except inside the measured loop of FramesAllocateNothing, so building models and the test
// framework's own allocations leave the count alone.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces the operator for the whole test program. The default array new forwards to it, so
// arrays are counted too; the over-aligned forms are separate functions and are not.
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure and thrown as bad_alloc, so a
    // zero size asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// Compilers may call the sized form instead of the plain one. Both must end in free, because the
// memory came from malloc.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace game::models::test {
namespace {

using ew::Vec3;

class ModelAnimatorTest : public ModelTest {
  protected:
    // Right wing tip height over a number of frames.
    std::vector<float> tipHeights(const DragonParts& d, int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            // Steps before it reads, so the pose at the time of the call is not in the list, and
            // the model is left the given number of frames further on.
            step();
            out.push_back(d.rightWingTip->transform().position().y);
        }
        return out;
    }
    // Expects at least one height, since the two iterators are dereferenced. Heights 0, 1, 0, 1
    // give a middle of 0.5 and two upward crossings, so two beats. A wave passes the middle twice
    // in a beat, and counting one direction keeps it to one.
    static int beats(const std::vector<float>& heights) {
        // Upward crossings of the middle height.
        const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
        const float mid = 0.5f * (*lo + *hi);
        int n = 0;
        for (std::size_t i = 1; i < heights.size(); ++i)
            n += heights[i - 1] < mid && heights[i] >= mid ? 1 : 0;
        return n;
    }
    // Full travel from lowest to highest. The samples must span a whole beat, or the result falls
    // short of the real depth.
    static float swing(const std::vector<float>& heights) {
        const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
        return *hi - *lo;
    }
};

TEST_F(ModelAnimatorTest, WingsBeatTogetherAndTheSameFramesGiveTheSamePose) {
    const DragonParts a = buildDragon(make("a"));
    const DragonParts b = buildDragon(make("b"));
    for (int i = 0; i < 150; ++i) {
        step();
        const Vec3 ra = a.rightWingTip->transform().position();
        const Vec3 la = a.leftWingTip->transform().position();
        EXPECT_NEAR(ra.y, la.y, 1e-4f) << "frame " << i << ": mirror images";
        EXPECT_NEAR(ra.x, -la.x, 1e-4f);
        // Both dragons have lived through the same frames, so exact equality is asked. The
        // mirrored wings above get a tolerance, as their positions come from different arithmetic.
        EXPECT_EQ(a.rightWing->transform().localRotation(),
                  b.rightWing->transform().localRotation())
            << "frame " << i;
    }
}

TEST_F(ModelAnimatorTest, FlappingBeatsFasterAndDeeperThanGliding) {
    const DragonParts glide = buildDragon(make("glide"));
    const std::vector<float> slow = tipHeights(glide, 300);  // 5 s

    const DragonParts flap = buildDragon(make("flap"));
    flap.animator->setFlapping(true);
    // Half a second at 60 frames a second, left out of the sample so that the slower first beats
    // do not lower the count.
    step(30);  // let the beat speed up
    const std::vector<float> fast = tipHeights(flap, 300);

    // 0.8 beats a second over 5 s make 4, and 2.6 make 13. One either way is allowed, as the
    // window may open anywhere within a beat.
    EXPECT_GE(beats(slow), 3);
    EXPECT_LE(beats(slow), 5) << "0.8 beats a second";
    EXPECT_GE(beats(fast), 12);
    EXPECT_LE(beats(fast), 14) << "2.6 beats a second";
    EXPECT_GT(swing(slow), 0.3f) << "a glide still beats visibly";
    EXPECT_GT(swing(fast), 2 * swing(slow));
    EXPECT_TRUE(flap.animator->flapping());
    // Compared exactly: the eased amount has to land on 1, not merely come near it.
    EXPECT_EQ(flap.animator->flapAmount(), 1);
}

TEST_F(ModelAnimatorTest, FoldingStillsTheWingsAlongTheBackAndUnfoldingBringsTheBeatBack) {
    const DragonParts d = buildDragon(make());
    // Taken before any frame has run, as the spread reference for the folded tip below.
    const float spread = d.rightWingTip->transform().position().x;
    d.animator->setFolded(true);
    // A tenth of a second, short enough to catch the fold part way; the 30 frames after it must
    // finish it.
    step(6);
    EXPECT_GT(d.animator->foldAmount(), 0.3f) << "folds over a moment";
    EXPECT_LT(d.animator->foldAmount(), 0.5f);
    step(30);
    EXPECT_EQ(d.animator->foldAmount(), 1);
    EXPECT_LT(d.rightWingTip->transform().position().x, 0.5f * spread);
    // 120 frames are 2 s, longer than the 1.25 s of one gliding beat, so a wing still beating
    // could not pass as still.
    EXPECT_LT(swing(tipHeights(d, 120)), 1e-4f) << "folded wings do not beat";

    d.animator->setFolded(false);
    step(60);
    EXPECT_EQ(d.animator->foldAmount(), 0);
    EXPECT_GT(swing(tipHeights(d, 120)), 0.3f);
}

TEST_F(ModelAnimatorTest, LegsTuckInFlightAndStepOnlyWhileWalking) {
    // Built folded, so the legs start in the standing pose that the swing and the tuck are both
    // measured from.
    const DragonParts d = buildDragon(make(), {.folded = true});
    ew::Object* leg = d.legs[0];
    step(5);
    const ew::Quat standing = leg->transform().localRotation();
    step(30);
    EXPECT_EQ(leg->transform().localRotation(), standing) << "standing still";

    d.animator->setWalking(2);
    // The largest angle over 2 s is kept, because a swinging leg passes back through the standing
    // pose and a single frame could catch it there.
    float largest = 0;
    for (int i = 0; i < 120; ++i) {
        step();
        largest = std::max(largest, ew::angle(standing, leg->transform().localRotation()));
    }
    EXPECT_GT(largest, 20) << "the legs swing";
    // Diagonal legs step together, the others against them.
    EXPECT_TRUE(ew::test::sameRotation(d.legs[0]->transform().localRotation(),
                                       d.legs[3]->transform().localRotation()));
    // Looks at the last of the 120 frames, so a change to the step rate or the frame count must
    // not put the two pairs at the same angle just then.
    EXPECT_FALSE(ew::test::sameRotation(d.legs[0]->transform().localRotation(),
                                        d.legs[1]->transform().localRotation(), 1e-2f));

    // Both settings have to change: the walk ends the swing, and unfolding puts the dragon back in
    // flight, where the legs tuck.
    d.animator->setWalking(0);
    d.animator->setFolded(false);
    step(90);
    const float tucked = ew::angle(standing, leg->transform().localRotation());
    EXPECT_NEAR(tucked, d.animator->legTuck, 0.5f) << "tucked back in flight";
}

TEST_F(ModelAnimatorTest, MouthOpensTheJawDown) {
    const DragonParts d = buildDragon(make());
    // The jaw's direction shows the opening: its y falls as the jaw turns down.
    const Vec3 closed = d.jaw->transform().forward();
    d.animator->setMouthOpen(1);
    step(30);
    EXPECT_EQ(d.animator->mouthAmount(), 1);
    const Vec3 open = d.jaw->transform().forward();
    EXPECT_LT(open.y, closed.y - 0.3f) << "the jaw drops";
    d.animator->setMouthOpen(5);
    EXPECT_EQ(d.animator->mouthAmount(), 1) << "clamped";
}

TEST_F(ModelAnimatorTest, NothingMovesWhileTheGameIsPaused) {
    const DragonParts d = buildDragon(make());
    d.animator->setFlapping(true);
    step(10);
    // Paused in the middle of a beat, when a clock still running would change the wing's rotation
    // within the 30 frames.
    engine->setTimeScale(0);
    const ew::Quat wing = d.rightWing->transform().localRotation();
    step(30);
    EXPECT_EQ(d.rightWing->transform().localRotation(), wing);
    engine->setTimeScale(1);
    step(5);
    EXPECT_NE(d.rightWing->transform().localRotation(), wing);
}

TEST_F(ModelAnimatorTest, FollowsTheBowAndWalkOfAnAnimationController) {
    // The animator looks the parameters up by name, so "Alert" and "locomotion" must be spelled as
    // here to drive the bow and the walk.
    auto controller = std::make_shared<ew::AnimatorController>("archer");
    controller->addBool("Alert");
    controller->addFloat("locomotion");
    controller->addState("Idle", 1.0f);
    ew::Object& prefab = make();
    auto& animator = prefab.addComponent<ew::Animator>(controller);
    const ArcherParts a = buildArcher(prefab);
    a.animator->follow(&animator);

    animator.setBool("Alert", true);
    step(60);
    EXPECT_TRUE(a.animator->aiming());
    EXPECT_EQ(a.animator->aimAmount(), 1);
    // Half stick gives half of walkSpeedAtFullStick after a single frame, whereas the aim above is
    // given 60 frames to ease in.
    animator.setFloat("locomotion", 0.5f);
    step();
    EXPECT_NEAR(a.animator->walkingSpeed(), 0.5f * a.animator->walkSpeedAtFullStick, 1e-5f);

    // A controller without the parameters leaves the setters in charge.
    auto bare = std::make_shared<ew::AnimatorController>("bare");
    bare->addState("Idle", 1.0f);
    ew::Object& other = make();
    auto& plain = other.addComponent<ew::Animator>(bare);
    const ArcherParts b = buildArcher(other);
    b.animator->follow(&plain);
    b.animator->setAiming(true);
    step(60);
    EXPECT_EQ(b.animator->aimAmount(), 1);
}

TEST_F(ModelAnimatorTest, FramesAllocateNothing) {
    const DragonParts dragon = buildDragon(make());
    const MechanicalShooterParts wagon = buildMechanicalShooter(make());
    const MineParts mine = buildMine(make());
    const PickupParts gem = buildGem(make());
    auto controller = std::make_shared<ew::AnimatorController>("archer");
    controller->addBool("Alert");
    controller->addState("Idle", 1.0f);
    ew::Object& archerRoot = make();
    auto& animator = archerRoot.addComponent<ew::Animator>(controller);
    const ArcherParts archer = buildArcher(archerRoot);
    archer.animator->follow(&animator);
    animator.setBool("Alert", true);
    ew::Object& moving = *wagon.root->parent();
    dragon.animator->setFlapping(true);
    // Lets the first frames pass uncounted, so that one-time setup does not show up as a cost of
    // each frame.
    step(2);
    wagon.muzzle->transform().lookAt(wagon.muzzle->transform().position() + Vec3{3, 1, 5});

    ModelAnimator* animators[] = {dragon.animator, wagon.animator, mine.animator, gem.animator,
                                  archer.animator};
    // Cleared before counting starts, and counting stops before the EXPECT, which may allocate for
    // its own message.
    gAllocations = 0;
    gCounting = true;
    for (int i = 0; i < 200; ++i) {
        // The wagon's parent moves each round, so the updates meet a changing position and not
        // just a model at rest.
        moving.transform().translate({0, 0, 0.02f});
        for (ModelAnimator* a : animators)
            a->update();
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
}  // namespace game::models::test
