#include "scenes/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "ads/AdsManagerWrapper.h"
#include "combat/EnemyStats.h"
#include "game_state/ChangeMode.h"
#include "game_state/FadeScreen.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/GameOverTrigger.h"
#include "game_state/LevelManager.h"
#include "game_state/PickGemScript.h"
#include "game_state/RewardVideoManager.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/motion/CameraShake.h"
#include "platform/motion/FollowCamera.h"
#include "platform/motion/Path.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Log.h"
#include "scenes/ControlsLook.h"
#include "scenes/Effects.h"
#include "scenes/GameClips.h"
#include "scenes/GroundRing.h"
#include "scenes/HitMarkers.h"
#include "scenes/LeaveConfirmation.h"
#include "scenes/LevelHud.h"
#include "scenes/LineProximity.h"
#include "scenes/Prefabs.h"
#include "scenes/ResultSummary.h"
#include "scenes/ReviveOffer.h"
#include "scenes/SceneComponents.h"
#include "scenes/models/EnemyModels.h"
#include "scenes/models/PropModels.h"

namespace game {

namespace {

using ew::Object;
using ew::Quat;
using ew::Vec3;

std::string& levelFolder() {
    static std::string folder = defaultLevelFolder();
    return folder;
}

std::unique_ptr<std::vector<LevelData>>& catalogSlot() {
    static std::unique_ptr<std::vector<LevelData>> slot;
    return slot;
}

Vec3 onGround(const Terrain& terrain, Vec3 p, float lift = 0) {
    if (std::isnan(p.y))
        p.y = terrain.heightAt(p.x, p.z) + lift;
    return p;
}

ew::AudioSource& addSource(Object& parent, const char* name, bool music = false) {
    Object& o = parent.engine().createObject(name, &parent);
    auto& source = o.addComponent<ew::AudioSource>();
    source.music = music;
    return source;
}

Object& trigger(Object& parent, const char* name, const Box& box, const Terrain& terrain) {
    Object& o = parent.engine().createObject(name, &parent);
    o.setLayer(ew::layers::kIgnoreRaycast);  // aiming rays look past trigger volumes
    o.transform().setPosition(onGround(terrain, box.center, box.size.y * 0.5f));
    auto& col = o.addComponent<ew::BoxCollider>();
    col.setSize(box.size);
    col.setTrigger(true);
    return o;
}

// A river over each game-over zone: the drawn ground sinks into a bed under the zone, with
// banks sloping down to it, and water lies in the bed. The walking ground keeps its heights;
// the zone ends the play before the bed matters.
struct RiverBed {
    float minX, maxX, minZ, maxZ;
    float bed;    // height of the bed
    float water;  // height of the surface
};

constexpr float kBankWidth = 4;  // m over which a bank slopes down to the bed

std::vector<RiverBed> riverBeds(const LevelData& data, const Terrain& terrain) {
    std::vector<RiverBed> beds;
    for (const Box& zone : data.gameOverZones) {
        RiverBed r{};
        r.minX = zone.center.x - zone.size.x * 0.5f;
        r.maxX = zone.center.x + zone.size.x * 0.5f;
        r.minZ = zone.center.z - zone.size.z * 0.5f;
        r.maxZ = zone.center.z + zone.size.z * 0.5f;
        float lowest = 1e9f;
        // Samples 2 m apart, fewer over a huge zone; counted in steps, since a float stepped
        // by 2 stops advancing far from the origin.
        const float spanX = r.maxX - r.minX + 2 * kBankWidth;
        const float spanZ = r.maxZ - r.minZ + 2 * kBankWidth;
        const int nx = static_cast<int>(std::fmin(256.0f, std::ceil(spanX / 2)));
        const int nz = static_cast<int>(std::fmin(256.0f, std::ceil(spanZ / 2)));
        for (int i = 0; i <= nx; ++i) {
            const float x = r.minX - kBankWidth + spanX * static_cast<float>(i) / nx;
            for (int j = 0; j <= nz; ++j) {
                const float z = r.minZ - kBankWidth + spanZ * static_cast<float>(j) / nz;
                lowest = std::fmin(lowest, terrain.heightAt(x, z));
            }
        }
        r.bed = lowest - 1.6f;
        r.water = lowest - 0.5f;
        beds.push_back(r);
    }
    return beds;
}

// How far (m) a point lies outside a bed's footprint; 0 inside.
float outside(const RiverBed& r, float x, float z) {
    const float dx = std::fmax(0.0f, std::fmax(r.minX - x, x - r.maxX));
    const float dz = std::fmax(0.0f, std::fmax(r.minZ - z, z - r.maxZ));
    return std::sqrt(dx * dx + dz * dz);
}

void buildRivers(Object& level, const std::vector<RiverBed>& beds, const TerrainShape& shape) {
    ew::Engine& e = level.engine();
    // The level's own water colour, see-through like the shared water sheet.
    const ew::Color tint{shape.water.r, shape.water.g, shape.water.b, 0.72f};
    auto sheet = std::make_shared<ew::Mesh>(ew::Mesh::plane({1, 1}, 1, 1, tint));
    for (const RiverBed& r : beds) {
        Object& water = e.createObject("River", &level);
        water.transform().setPosition(
            {(r.minX + r.maxX) * 0.5f, r.water, (r.minZ + r.maxZ) * 0.5f});
        models::PropModel p =
            models::buildWater(water, {r.maxX - r.minX + kBankWidth, r.maxZ - r.minZ + kBankWidth});
        if (p.renderer != nullptr)
            p.renderer->setMesh(sheet);
    }
}

// Fields: plots on a grid of cells, some cells with one, each turned its own way.
constexpr float kFieldCell = 22;   // m
constexpr float kRowPitch = 1.6f;  // m from furrow to furrow
constexpr float kRidge = 0.96f;    // of a field's colour, on a ridge and in a trough
constexpr float kTrough = 0.66f;
constexpr float kFieldLift = 0.15f;    // m over the drawn ground, under the enemies' rings
constexpr float kFieldKeepOff = 4.5f;  // m from the flight's track and the ground route
// Field hues, mixed into the level's grass: a green crop, a brown tilled soil, ripe hay.
constexpr ew::Color kCrop{0.46f, 0.58f, 0.2f, 1};
constexpr ew::Color kSoil{0.36f, 0.27f, 0.18f, 1};
constexpr ew::Color kHay{0.78f, 0.68f, 0.34f, 1};
constexpr float kTrackHalfWidth = 3;  // m

// 0..1, the same for every point of one cell of the integer grid.
float cellNoise(float x, float z, std::uint32_t seed) {
    std::uint32_t h =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(x))) * 0x8da6b343u ^
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(z))) * 0xd8163841u ^
        seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

ew::Color shade(ew::Color c, float by) {
    return ew::Color{c.r * (1 + by), c.g * (1 + by), c.b * (1 + by * 0.5f), 1};
}

// A field plot, as placed: made into furrowed vertices when the fields are first drawn.
struct FieldPlot {
    Vec3 centre;
    Vec3 ax;  // across, w long
    Vec3 az;  // along, d long
    float w;
    float d;
    ew::Color colour;
};

ew::MeshPtr drawnFields(const Terrain& terrain, const std::vector<FieldPlot>& plots) {
    constexpr int kCells = 4;  // per side of a plot
    auto mesh = std::make_shared<ew::Mesh>();
    const auto columnsOf = [](const FieldPlot& plot) {
        return 2 * static_cast<int>(std::lround(plot.w / kRowPitch));
    };
    std::size_t vertices = 0, triangles = 0;
    for (const FieldPlot& plot : plots) {
        const auto columns = static_cast<std::size_t>(columnsOf(plot));
        vertices += (columns + 1) * (kCells + 1);
        triangles += columns * kCells * 2;
    }
    mesh->reserveMore(vertices, triangles);
    for (const FieldPlot& plot : plots) {
        const Vec3& centre = plot.centre;
        const Vec3& ax = plot.ax;
        const Vec3& az = plot.az;
        const float w = plot.w;
        const float d = plot.d;
        const ew::Color c = plot.colour;
        // Furrows in the vertex colours: a column of vertices on every ridge and every
        // trough, so no texture is needed. Rows of cells across follow the ground.
        const int columns = columnsOf(plot);
        const auto first = static_cast<std::uint32_t>(mesh->vertexCount());
        for (int b = 0; b <= kCells; ++b) {
            for (int a = 0; a <= columns; ++a) {
                const float lx = w * (static_cast<float>(a) / static_cast<float>(columns) - 0.5f);
                const float lz = d * (static_cast<float>(b) / kCells - 0.5f);
                Vec3 q = centre + ax * lx + az * lz;
                q.y = terrain.heightAt(q.x, q.z) + kFieldLift;
                const float furrow = (a % 2 == 0) ? kRidge : kTrough;
                mesh->addVertex(q, Vec3::up(), {},
                                ew::Color{c.r * furrow, c.g * furrow, c.b * furrow, 1});
            }
        }
        const auto row = static_cast<std::uint32_t>(columns + 1);
        for (std::uint32_t b = 0; b < kCells; ++b) {
            for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(columns); ++a) {
                const std::uint32_t v = first + b * row + a;
                mesh->addTriangle(v, v + 1, v + row + 1);
                mesh->addTriangle(v, v + row + 1, v + row);
            }
        }
    }
    mesh->recalculateNormals();
    mesh->markChanged();
    return mesh;
}

// A patchwork of ploughed plots on the flats, one mesh over the ground: rows a drawn ground
// cell could not show, so from the flight's height a field reads as a field on every palette,
// not as a stretch of bare sand. Kept off the ways, the rivers and the slopes.
void buildFields(Object& level, const LevelData& data, const Terrain& terrain,
                 const std::vector<RiverBed>& beds) {
    const TerrainShape& shape = terrain.shape();
    const std::vector<Vec3>& route = data.groundRoute;
    const std::vector<Vec3>& flight = data.flightPath;
    const LineProximity nearTrack(flight, kFieldKeepOff);
    const LineProximity nearRoute(route, kFieldKeepOff);
    std::vector<FieldPlot> plots;
    const int nx = static_cast<int>(shape.width / kFieldCell);
    const int nz = static_cast<int>(shape.length / kFieldCell);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const auto fi = static_cast<float>(i);
            const auto fj = static_cast<float>(j);
            const float pick = cellNoise(fi, fj, 3);
            const float cx =
                -shape.width * 0.5f + (fi + 0.5f) * kFieldCell + (cellNoise(fi, fj, 11) - 0.5f) * 4;
            const float cz = -shape.length * 0.5f + (fj + 0.5f) * kFieldCell +
                             (cellNoise(fi, fj, 13) - 0.5f) * 4;
            const float w = 11 + 6 * cellNoise(fi, fj, 17);
            const float d = 9 + 6 * cellNoise(fi, fj, 19);
            const float radius = 0.5f * std::sqrt(w * w + d * d);
            const Vec3 centre{cx, 0, cz};
            // Most cells along the flight, where the player looks down; fewer far off.
            const float nearWays = std::fmin(LineProximity::flatDistance(flight, centre),
                                             LineProximity::flatDistance(route, centre)) -
                                   radius;
            if (pick > (nearWays < 30 ? 0.85f : 0.35f))
                continue;
            bool wet = false;
            for (const RiverBed& bed : beds)
                wet = wet || outside(bed, cx, cz) < radius + kBankWidth;
            if (wet)
                continue;
            const float yaw = cellNoise(fi, fj, 23) * 180 * ew::mathf::kDeg2Rad;
            const Vec3 ax{std::cos(yaw), 0, -std::sin(yaw)};
            const Vec3 az{std::sin(yaw), 0, std::cos(yaw)};
            // Not up the steeper hillsides.
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 4; ++k) {
                const Vec3 q = centre + ax * (w * ((k & 1) ? 0.5f : -0.5f)) +
                               az * (d * ((k & 2) ? 0.5f : -0.5f));
                const float h = terrain.heightAt(q.x, q.z);
                lo = std::fmin(lo, h);
                hi = std::fmax(hi, h);
            }
            if (hi - lo > 3.5f || lo < shape.waterLevel + 0.5f)
                continue;
            // Clear of the ways: no corner or edge point on the track or the route.
            bool onWay = false;
            for (int k = 0; k < 9 && !onWay; ++k) {
                const Vec3 q = centre + ax * (w * 0.5f * static_cast<float>(k % 3 - 1)) +
                               az * (d * 0.5f * static_cast<float>(k / 3 - 1));
                onWay = nearTrack.within(q) || nearRoute.within(q);
            }
            if (onWay)
                continue;
            ew::Color c = pick < 0.25f   ? ew::lerp(shape.grass, kCrop, 0.5f)
                          : pick < 0.45f ? ew::lerp(shape.grass, kSoil, 0.55f)
                                         : ew::lerp(shape.grass, kHay, 0.45f);
            c = shade(c, 0.12f * (cellNoise(fi, fj, 29) - 0.5f));
            plots.push_back({centre, ax, az, w, d, c});
        }
    }
    if (plots.empty())
        return;
    auto material = std::make_shared<ew::Material>(ew::ShaderKind::Lit, ew::Color::white());
    Object& fields = level.engine().createObject("Fields", &level);
    // Made when first drawn, as the ground is.
    fields.addComponent<ew::MeshRenderer>(nullptr, material)
        .setMeshBuilder(
            [terrain, plots = std::move(plots)] { return drawnFields(terrain, plots); });
}

// The drawn ground: grass on flats, rock on slopes, a darker trodden way along the route,
// sand and mud where a river runs.
ew::MeshPtr drawnGround(const Terrain::Grid& grid, const TerrainShape& shape,
                        const std::vector<RiverBed>& beds, const std::vector<Vec3>& route,
                        const std::vector<Vec3>& flight) {
    std::vector<float> heights = grid.heights;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const float x = grid.originX + static_cast<float>(c) * grid.cellSize;
            const float z = grid.originZ + static_cast<float>(r) * grid.cellSize;
            float& h = heights[static_cast<std::size_t>(r * grid.columns + c)];
            for (const RiverBed& bed : beds) {
                const float out = outside(bed, x, z);
                if (out < kBankWidth)
                    h = std::fmin(h, ew::mathf::lerp(bed.bed, h, out / kBankWidth));
            }
        }
    }
    const LineProximity onTrack(flight, kTrackHalfWidth);
    const LineProximity onRoute(route, 3);
    auto colorAt = [&shape, &onTrack, &onRoute, &beds](Vec3 p, Vec3 n) {
        ew::Color c =
            n.y > 0.85f ? shape.grass : ew::lerp(shape.rock, shape.grass, (n.y - 0.6f) * 4);
        // Patches of lighter and darker ground, so the land reads as fields and meadows.
        const float patch = 0.07f * std::sin(p.x * 0.061f + std::sin(p.z * 0.023f) * 2.0f) *
                                std::cos(p.z * 0.047f + std::sin(p.x * 0.031f) * 1.5f) +
                            0.04f * std::sin((p.x + p.z) * 0.17f);
        // A grain of small noise, so no stretch of ground is one flat colour from above.
        const float grain = (cellNoise(p.x * 0.5f, p.z * 0.5f, 7) - 0.5f) * 0.10f;
        c = shade(c, patch + grain);
        // The cart track the flight follows, under the dragon's way.
        if (onTrack.within(p))
            c = ew::lerp(c, ew::Color{0.58f, 0.49f, 0.34f, 1}, 0.6f);
        for (const RiverBed& bed : beds) {
            if (p.y < bed.water + 0.4f && outside(bed, p.x, p.z) < kBankWidth)
                c = ew::lerp(ew::Color{0.62f, 0.55f, 0.38f, 1}, ew::Color{0.3f, 0.26f, 0.2f, 1},
                             (bed.water + 0.4f - p.y) * 0.6f);
        }
        if (onRoute.within(p))
            c = ew::Color{0.55f, 0.45f, 0.3f, 1};
        return c;
    };
    return std::make_shared<ew::Mesh>(ew::Mesh::heightField(
        grid.columns, grid.rows, {grid.cellSize, grid.cellSize}, heights, colorAt));
}

void buildTerrain(Object& level, const LevelData& data, const Terrain& terrain) {
    ew::Engine& e = level.engine();
    const Terrain::Grid grid = terrain.sample(4.0f);
    const TerrainShape& shape = terrain.shape();
    const std::vector<RiverBed> beds = riverBeds(data, terrain);

    Object& ground = e.createObject("Ground", &level);
    ground.transform().setPosition({grid.originX, 0, grid.originZ});
    ground.addComponent<ew::HeightFieldCollider>().setHeights(grid.columns, grid.rows,
                                                              grid.cellSize, grid.heights);
    auto material = std::make_shared<ew::Material>(ew::ShaderKind::Lit, ew::Color::white());
    Object& drawn = e.createObject("GroundMesh", &level);
    auto& renderer = drawn.addComponent<ew::MeshRenderer>(nullptr, material);
    renderer.castShadows = false;
    // Made when first drawn: the scene holds the ground of every level and shows one.
    renderer.setMeshBuilder(
        [grid, shape, beds, route = data.groundRoute, flight = data.flightPath] {
            return drawnGround(grid, shape, beds, route, flight);
        });

    buildRivers(level, beds, shape);
    buildFields(level, data, terrain, beds);
    if (shape.waterLevel > -50) {
        Object& water = e.createObject("Water", &level);
        water.transform().setPosition({0, shape.waterLevel, 0});
        models::buildWater(water, {shape.width, shape.length});
    }
}

void buildDecor(Object& level, const LevelData& data, const Terrain& terrain) {
    ew::Engine& e = level.engine();
    Object& decor = e.createObject("Decor", &level);
    int n = 0;
    for (const DecorPlacement& d : data.decor)
        models::placeProp(decor, d.kind, onGround(terrain, d.position), d.yaw, d.scale, n++);
}

void buildLevel(Object& level, const LevelData& data, Object& flightDragon, Object& groundDragon) {
    ew::Engine& e = level.engine();
    const Terrain terrain(data.terrain);

    // Child 0 marks where the ground part begins.
    Object& start = e.createObject("GroundStart", &level);
    start.transform().setPosition(onGround(terrain, data.groundStart, 0.05f));
    start.transform().setRotation(Quat::euler(0, data.groundStartYaw, 0));

    // The enemies join the physics world before the ground: where both lie inside the dive's
    // sensor, the enemy is reported first and the dive goes for it, not for the ground.
    Object& enemies = e.createObject("Enemies", &level);
    for (const EnemyPlacement& enemy : data.enemies) {
        Object& spawned = spawnEnemy(enemies, enemy, terrain,
                                     enemy.part == LevelPart::Flight ? flightDragon : groundDragon);
        // Seen from the flight's height, a ring marks what can be hit.
        if (enemy.part == LevelPart::Flight && spawned.getComponent<EnemyStats>() != nullptr) {
            const auto* box = spawned.getComponent<ew::BoxCollider>();
            const float radius =
                box != nullptr ? std::fmax(box->size().x, box->size().z) * 0.5f + 1.0f : 2.5f;
            GroundRing::addTo(spawned, radius);
        }
    }

    buildTerrain(level, data, terrain);
    buildDecor(level, data, terrain);

    Object& modeChange = trigger(level, "ModeChange", data.modeChange, terrain);
    modeChange.addComponent<ChangeMode>();

    Object& gem = e.createObject("GoalGem", &level);
    gem.setLayer(ew::layers::kIgnoreRaycast);
    gem.transform().setPosition(onGround(terrain, data.gem, 1.2f));
    models::buildGem(gem);
    auto& gemCol = gem.addComponent<ew::SphereCollider>();
    gemCol.setRadius(1.4f);
    gemCol.setTrigger(true);
    auto& pick = gem.addComponent<PickGemScript>();
    Object& sparkle =
        e.instantiate(effects::gemPickup(), gem.transform().position(), Quat{}, &level);
    sparkle.setActive(false);
    pick.pickParticle = sparkle;

    int z = 0;
    for (const Box& box : data.gameOverZones) {
        Object& zone = trigger(level, "GameOverZone", box, terrain);
        zone.addComponent<GameOverTrigger>();
        if (box.size.y < 50)
            zone.setName("GameOverZone" + std::to_string(z++));
    }
}

Object& buildCamera(Object& parent, const char* name, float distance, float height, float lookAt,
                    float fieldOfView) {
    Object& o = parent.engine().createObject(name, &parent);
    o.setTag(ew::Camera::kMainCameraTag);
    auto& cam = o.addComponent<ew::Camera>();
    cam.fieldOfView = fieldOfView;
    cam.farClip = 600;
    auto& follow = o.addComponent<ew::FollowCamera>();
    follow.distance = distance;
    follow.height = height;
    follow.lookAtHeight = lookAt;
    follow.rotationDamping = 1.5f;
    follow.heightDamping = 3.0f;
    o.addComponent<ew::CameraShake>();
    return o;
}

void wireButton(const ew::Ref<ew::ui::Button>& button, std::function<void()> fn) {
    if (ew::ui::Button* b = button.get())
        b->onClick.addListener(std::move(fn));
}

}  // namespace

SoundManager& buildSoundManager(ew::Engine& e) {
    Object& o = e.createObject("SoundManager");
    auto& sound = o.addComponent<SoundManager>();
    const GameClips& clips = GameClips::get();
    ew::AudioSource& bg = addSource(o, "BG", true);
    bg.clip = clips.music;
    bg.loop = true;
    bg.volume = 0.6f;
    bg.playOnAwake = true;
    sound.BG = bg;
    sound.Misc = addSource(o, "Misc");
    ew::AudioSource& loop = addSource(o, "MiscLoop");
    loop.loop = true;
    sound.MiscLoop = loop;
    ew::AudioSource& breath = addSource(o, "FireBreathSource");
    breath.clip = clips.fireLoop;
    breath.loop = true;
    sound.FireBreathSource = breath;
    ew::AudioSource& cannon = addSource(o, "CannonSource");
    cannon.volume = 0.7f;
    sound.CannonSource = cannon;
    sound.BackGroundMusic = clips.music;
    sound.LevelComp = clips.levelComplete;
    sound.LevelFail = clips.levelFail;
    sound.DragonHurt = clips.dragonHurt;
    sound.cannonShooting = clips.cannon;
    sound.DragonFire = clips.dragonFire;
    sound.DragonWalking = clips.steps;
    sound.RampDestroy = clips.ramp;
    sound.BuildingDestruction = clips.building;
    sound.DragonDeath = clips.dragonDeath;
    sound.EnemyDeathSound = clips.archerDeath;
    sound.CoinSound = clips.coin;
    return sound;
}

const std::vector<LevelData>& levelCatalog() {
    auto& slot = catalogSlot();
    if (!slot)
        slot = std::make_unique<std::vector<LevelData>>(loadAllLevels(levelFolder()));
    return *slot;
}

void setLevelFolder(const std::string& folder) {
    levelFolder() = folder;
    catalogSlot().reset();
}

void buildLevelScene(ew::Engine& e) {
    const std::vector<LevelData>& levels = levelCatalog();

    e.createObject("XPManager").addComponent<XPManagerScript>();
    Object& sun = e.createObject("Sun");
    sun.transform().setRotation(Quat::euler(55, -35, 0));
    sun.addComponent<ew::Light>();

    SoundManager& sound = buildSoundManager(e);
    (void)sound;
    LevelHud hud = buildLevelHud(e);

    // The two parts: child 0 the camera, child 1 the dragon.
    Object& td = e.createObject("TDObject");
    // High and narrow: towers at the screen's edges stand nearly as upright as in the middle,
    // and the level is there from the first frame.
    Object& tdCamera = buildCamera(td, "TDCamera", 36, 38, 0, 22);
    tdCamera.getComponent<ew::FollowCamera>()->cutToNewTarget = true;
    if (auto* cam = tdCamera.getComponent<ew::Camera>()) {
        cam->fogStart = 110;  // the haze starts past the ground in view
        cam->fogEnd = 420;
    }
    Object& tdDragon = buildTopDownDragon(td, hud);
    // The camera looks at a point ahead of the dragon, so the player sees what comes.
    Object& lookAhead = e.createObject("CameraTarget", &tdDragon);
    lookAhead.transform().setLocalPosition({0, -4, 6});
    tdCamera.getComponent<ew::FollowCamera>()->setTarget(&lookAhead);

    Object& tps = e.createObject("TPSObject");
    Object& tpsCamera = buildCamera(tps, "TPSCamera", 9, 4.5f, 1.5f, 55);
    Object& tpsDragon = buildGroundDragon(tps, hud);
    tpsCamera.getComponent<ew::FollowCamera>()->setTarget(&tpsDragon);
    // The picked level's sky and haze on both cameras.
    const std::size_t picked = static_cast<std::size_t>(
        std::clamp(GameConstants::levelIndex, 0, static_cast<int>(levels.size()) - 1));
    for (Object* camera : {&tdCamera, &tpsCamera}) {
        if (auto* cam = camera->getComponent<ew::Camera>(); cam != nullptr && !levels.empty()) {
            cam->clearColor = levels[picked].terrain.sky;
            cam->fogColor = levels[picked].terrain.fog;
        }
    }
    // The ground part waits switched off, so nothing of it starts before the mode change.
    tps.setActive(false);

    // The levels, one child each; paths beside them.
    Object& lmObject = e.createObject("LevelManager");
    Object& waypoints = e.createObject("WaypointManager");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Object& level = e.createObject("Level" + std::to_string(i + 1), &lmObject);
        buildLevel(level, levels[i], tdDragon, tpsDragon);
        Object& pathObject = e.createObject("Path" + std::to_string(i + 1), &waypoints);
        auto& path = pathObject.addComponent<ew::Path>();
        path.points = levels[i].flightPath;
    }

    auto& lm = lmObject.addComponent<LevelManager>();
    lm.TPSObject = tps;
    lm.TDObject = td;
    lm.TPSControl = hud.tpsControls;
    lm.TDControls = hud.tdControls;
    lm.WaypointManager = waypoints;
    lm.CoinText = hud.coinText;
    lm.XPText = hud.xpText;
    lm.HealthBar = hud.healthBar;

    Object& handlerObject = e.createObject("GameHandler");
    auto& handler = handlerObject.addComponent<GameHandler>();
    handler.ResultPanel = hud.resultPanel;
    handler.LetUsknowPanel = hud.ratePanel;
    handler.PausePanel = hud.pausePanel;
    handler.RewardedVideoPanel = hud.revivePanel;
    handler.LCText = sprites::kLevelComplete;
    handler.GOText = sprites::kLevelFailed;
    handler.NextQuest = sprites::kNextQuest;
    handler.Leave = sprites::kLeave;
    handler.Header = hud.resultHeader;
    handler.LevelButton = hud.levelButtonImage;

    auto& leaveQuestion = handlerObject.addComponent<LeaveConfirmation>();
    leaveQuestion.panel = hud.leavePanel;
    handlerObject.addComponent<BackKeyPause>().leave = leaveQuestion;

    Object& fadeObject = e.createObject("FadeScreen");
    auto& fade = fadeObject.addComponent<FadeScreen>();
    fade.fadeImage = hud.fadeImage;

    Object& rewardObject = e.createObject("RewardVideoManager");
    auto& reward = rewardObject.addComponent<RewardVideoManager>();
    auto& offer = rewardObject.addComponent<ReviveOffer>();
    offer.offerText = hud.reviveOffer;

    auto& markers = handlerObject.addComponent<HitMarkers>();
    markers.flight = tdDragon.addComponent<HurtDirection>();
    markers.ground = tpsDragon.addComponent<HurtDirection>();
    markers.marker = hud.hitMarker;

    auto& hint = handlerObject.addComponent<ControlsHint>();
    hint.panel = hud.hintPanel;
    hint.text = hud.hintText;

    auto& summary = handlerObject.addComponent<ResultSummary>();
    summary.coinsText = hud.resultCoins;
    summary.xpText = hud.resultXP;
    summary.enemiesText = hud.resultEnemies;
    summary.timeText = hud.resultTime;
    summary.healthText = hud.resultHealth;

    // Buttons.
    ew::Ref<GameHandler> h(handler);
    ew::Ref<RewardVideoManager> r(reward);
    wireButton(hud.pauseButton, [h] {
        if (h)
            h->onPause();
    });
    wireButton(hud.resumeButton, [h] {
        if (h)
            h->onPauseResume();
    });
    wireButton(hud.pauseRestartButton, [h] {
        if (h)
            h->onPauseRestart();
    });
    wireButton(hud.pauseMenuButton, [h] {
        if (h)
            h->onPauseMainMenu();
    });
    // Leaving is asked first; its yes runs LeaveGame.
    ew::Ref<LeaveConfirmation> q(leaveQuestion);
    wireButton(hud.leaveButton, [q] {
        if (q)
            q->Open();
    });
    wireButton(hud.leaveYesButton, [q] {
        if (q)
            q->Yes();
    });
    wireButton(hud.leaveNoButton, [q] {
        if (q)
            q->No();
    });
    // After a completion the level button leads on to the level selection; after a failure
    // it leaves to the main screen: both through "MainMenu", which reads MenuPanelNo.
    wireButton(hud.levelButton, [h] {
        if (h)
            h->onMainMenu();
    });
    wireButton(hud.restartButton, [h] {
        if (h)
            h->onRestart();
    });
    wireButton(hud.upgradeButton, [h] {
        if (h)
            h->onUpgrade();
    });
    wireButton(hud.rateButton, [h] {
        if (h)
            h->onRateUs();
    });
    wireButton(hud.rateCloseButton, [h] {
        if (h)
            h->closeRateUs();
    });
    wireButton(hud.reviveCloseButton, [h] {
        if (h)
            h->closeRewardPanel();
    });
    ew::Ref<ReviveOffer> o(offer);
    wireButton(hud.reviveOfferButton, [o] {
        if (o)
            o->Open();
    });
    // Watch: a rewarded video whose reward is the revive. Without a video ready the panel says
    // so and the dragon stays down; the request still starts a load for the next try.
    ew::Ref<ew::ui::Text> notice = hud.reviveNotice;
    wireButton(hud.watchVideoButton, [r, notice] {
        if (!r)
            return;
        r->ShowRewardedVideo();
        AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
        const bool ready = ads != nullptr && ads->IsRewardedVideoAvailable();
        if (ew::ui::Text* text = notice.get())
            text->text = ready ? kReviveWatchNotice : kReviveNoVideoNotice;
        if (ads != nullptr) {
            ads->ShowRewardedVideo([r] {
                if (RewardVideoManager* reward = r.get())
                    reward->CompleteReward();
            });
        }
    });
}

}  // namespace game
