/*
 * Builds the driving scene and the level selection scene from a catalog of levels and tracks that
 * is loaded once and kept between scene loads. The ground and road meshes are made on first use
 * and cached beside it, so reloading a scene only makes new objects. The driving scene creates the
 * fuel gauge first, then a switched-off layout and car for each level, then the camera, the
 * GamePlay controller and the controls that call it. Buttons reach their targets through
 * references checked at each click, and the chosen level passes between scenes in
 * GameConstantLocal::Level.
 */
#include "scenes/DrivingScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "car/CarController.h"
#include "car/DummyInput.h"
#include "car/GUIController.h"
#include "car/GameConstantLocal.h"
#include "car/GamePlay.h"
#include "car/LevelCheckpoint.h"
#include "car/LevelSelection.h"
#include "car/PetrolRefill.h"
#include "car/RotateSideFan.h"
#include "car/RotateTopFan.h"
#include "car/UIGameController.h"
#include "car/Waypoint.h"
#include "car/fuelController.h"
#include "car/fuelincrease.h"
#include "car/gameOverManager.h"
#include "game_state/SceneNames.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/motion/FollowCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTree.h"
#include "scenes/CarClips.h"
#include "scenes/DrivingComponents.h"
#include "scenes/LevelHud.h"
#include "scenes/models/CarModels.h"
#include "scenes/models/PropModels.h"

namespace game {

namespace {

using ew::Color;
using ew::Object;
using ew::Quat;
using ew::Vec2;
using ew::Vec3;
using ew::ui::Placement;

// Returns a reference so that setDrivingLevelFolder can write to the same string. The default
// folder is worked out on the first call, not at program start.
std::string& drivingFolder() {
    static std::string folder = defaultLevelFolder();
    return folder;
}

// An empty slot means the catalog is not loaded, or was dropped after a change of folder.
// drivingCatalog fills it on the next call.
std::unique_ptr<DrivingCatalog>& catalogSlot() {
    static std::unique_ptr<DrivingCatalog> slot;
    return slot;
}

// ---- the drawn ground, cut into tiles so the camera culls what it does not see ----

constexpr int kTileSamples = 33;  // physics samples per tile side (64 m at 2 m)
// The tile's 32 cells (kTileSamples - 1) must divide evenly by this, or neighbouring tiles would
// not meet on a shared sample. Here 32 / 2 gives 16 drawn cells, so 17 vertices a side.
constexpr int kDrawStride = 2;    // drawn every other sample: 4 m cells

// The drawn meshes of one level. They hold only what is seen: the ground collider is made
// separately in buildLayout from the full grid.
struct LevelMeshes {
    struct Tile {
        ew::MeshPtr mesh;
        // Where the tile's object is placed, since vertices are stored relative to it. For ground
        // it is the middle of the tile at height 0, for road it is the tile's first station.
        Vec3 center;
    };
    std::vector<Tile> ground;
    std::vector<Tile> road;
};

// Gives the vertex colour at world position p with normal n: grass or rock by slope, then a faint
// patchwork, then bare earth beside the road.
Color groundColor(const DrivingLevel& level, const DrivingTrack& track, Vec3 p, Vec3 n) {
    const TerrainShape& shape = level.terrain;
    // Flat ground is pure grass and a normal with y = 0.6 is pure rock. At the 0.88 limit the
    // blend is (0.88 - 0.6) * 3.5 = 0.98, so the step to full grass is too small to see.
    Color c = n.y > 0.88f ? shape.grass : ew::lerp(shape.rock, shape.grass, (n.y - 0.6f) * 3.5f);
    // Varies brightness by up to 8 percent. The sines inside the sines bend the pattern so it does
    // not show as a regular grid, and it depends only on world x and z, so it runs on across tile
    // borders.
    const float patch = 0.08f * std::sin(p.x * 0.05f + std::sin(p.z * 0.03f) * 2.0f) *
                        std::cos(p.z * 0.045f + std::sin(p.x * 0.02f) * 1.5f);
    c = Color{c.r * (1 + patch), c.g * (1 + patch), c.b * (1 + patch * 0.5f), 1};
    const float d = track.roadDistance(p.x, p.z);
    // The earth fades out over the last 2 m before this distance: at d = edge the weight is 1 and
    // the ground colour stays, at edge - 1 it is half, and from edge - 2 inwards it is all earth.
    const float edge = track.roadWidth() * 0.5f + DrivingTrack::kShoulder + 1.5f;
    if (d < edge)
        c = ew::lerp(Color{0.52f, 0.44f, 0.32f, 1}, c, std::max(0.0f, (d - edge + 2) / 2));
    return c;
}

// Cuts the track's height grid into square tiles and makes one mesh for each. A tile starts on the
// sample where its neighbour ends, so both have vertices on the common border and no gap opens.
std::vector<LevelMeshes::Tile> groundTiles(const DrivingLevel& level, const DrivingTrack& track) {
    const Terrain::Grid& g = track.grid();
    std::vector<LevelMeshes::Tile> tiles;
    const int step = kTileSamples - 1;
    for (int r0 = 0; r0 < g.rows - 1; r0 += step) {
        for (int c0 = 0; c0 < g.columns - 1; c0 += step) {
            // A full tile gives 32 / 2 + 1 = 17 vertices. At the far edge the tile is cut to what
            // is left: with 10 cells remaining it has 6.
            const int cols = (std::min(c0 + step, g.columns - 1) - c0) / kDrawStride + 1;
            const int rows = (std::min(r0 + step, g.rows - 1) - r0) / kDrawStride + 1;
            // A single row or column of vertices encloses no area, so there is nothing to draw.
            if (cols < 2 || rows < 2)
                continue;
            const float cell = g.cellSize * kDrawStride;
            const float x0 = g.originX + static_cast<float>(c0) * g.cellSize;
            const float z0 = g.originZ + static_cast<float>(r0) * g.cellSize;
            // Taken from the cells really drawn, so a shortened edge tile is still centred on its
            // own mesh.
            const Vec3 center{x0 + cell * static_cast<float>(cols - 1) * 0.5f, 0,
                              z0 + cell * static_cast<float>(rows - 1) * 0.5f};
            // Drawn a little low beside the road, so its coarser cells never rise through it.
            const float sunk = track.roadWidth() * 0.5f + DrivingTrack::kShoulder + 3;
            // Turns a vertex index of the tile into a sample index of the whole grid. The heights
            // stay absolute because the tile's centre has y = 0.
            auto height = [&](int x, int z) {
                const int c = std::min(c0 + x * kDrawStride, g.columns - 1);
                const int r = std::min(r0 + z * kDrawStride, g.rows - 1);
                const float h = g.heights[static_cast<std::size_t>(r * g.columns + c)];
                const float d = track.roadDistance(g.originX + static_cast<float>(c) * g.cellSize,
                                                   g.originZ + static_cast<float>(r) * g.cellSize);
                // Only the drawn surface drops by 0.3 m. The collider takes the untouched heights,
                // so the wheels do not notice. Changing the 3 m margin or the stride calls for a
                // check that no ground shows through the road.
                return d < sunk ? h - 0.3f : h;
            };
            // The mesh passes positions relative to the tile, while the patchwork and the road
            // distance need world ones, so the centre is added back.
            auto color = [&](Vec3 p, Vec3 n) {
                return groundColor(level, track, p + Vec3{center.x, 0, center.z}, n);
            };
            tiles.push_back(
                {ew::share(ew::Mesh::heightField(cols, rows, {cell, cell}, height, color)),
                 center});
        }
    }
    return tiles;
}

// The road: asphalt with white edge lines and a dashed centre line, a little above the ground.
std::vector<LevelMeshes::Tile> roadTiles(const DrivingTrack& track) {
    // Height of the asphalt above the stations, in metres. The paint lies another 0.01 m higher,
    // as surfaces at the same height would flicker through each other.
    constexpr float kLift = 0.06f;
    constexpr std::size_t kStationsPerTile = 50;
    const std::vector<RoadStation>& road = track.road();
    const float half = track.roadWidth() * 0.5f;
    const Color asphalt{0.22f, 0.22f, 0.24f, 1};
    const Color paint{0.92f, 0.92f, 0.88f, 1};
    const Color centre{0.95f, 0.8f, 0.2f, 1};
    std::vector<LevelMeshes::Tile> tiles;
    // Each tile ends on the station where the next begins. With 120 stations the tiles cover 0 to
    // 50, 50 to 100 and 100 to 119. Testing first + 1 also keeps an empty road from reaching
    // size() - 1, which would wrap around.
    for (std::size_t first = 0; first + 1 < road.size(); first += kStationsPerTile) {
        const std::size_t last = std::min(first + kStationsPerTile, road.size() - 1);
        // Vertices are stored relative to the tile's first station, and the tile object is later
        // placed there. The two must stay the same point.
        const Vec3 origin = road[first].position;
        ew::Mesh m;
        // A strip between offsets a and b across the road (m, right positive).
        auto strip = [&](float a, float b, float lift, Color c, bool dashed) {
            for (std::size_t i = first; i < last; ++i) {
                // Two segments are painted and two left out: i = 0 and 1 are drawn, 2 and 3
                // skipped. Because i counts along the whole road and not within the tile, the
                // dashes keep their rhythm across tile borders.
                if (dashed && (i / 2) % 2 == 1)
                    continue;
                const RoadStation& s0 = road[i];
                const RoadStation& s1 = road[i + 1];
                // Up cross tangent points to the right of the direction of travel. Each end of a
                // segment uses its own tangent, so neighbouring segments share their edge points
                // and the strip stays closed in bends.
                const Vec3 r0 = cross(Vec3::up(), s0.tangent);
                const Vec3 r1 = cross(Vec3::up(), s1.tangent);
                const Vec3 up = Vec3::up() * lift;
                const Vec3 p0 = s0.position - origin + up;
                const Vec3 p1 = s1.position - origin + up;
                const auto i0 = m.addVertex(p0 + r0 * a, Vec3::up(), {}, c);
                const auto i1 = m.addVertex(p0 + r0 * b, Vec3::up(), {}, c);
                const auto i2 = m.addVertex(p1 + r1 * a, Vec3::up(), {}, c);
                const auto i3 = m.addVertex(p1 + r1 * b, Vec3::up(), {}, c);
                // Both triangles wind the same way round, so they face up together. Swapping two
                // indices in one of them would turn that half of the segment over.
                m.addTriangle(i0, i2, i1);
                m.addTriangle(i1, i2, i3);
            }
        };
        strip(-half, half, kLift, asphalt, false);
        // The edge lines are 0.25 m wide and lie 0.3 m inside the asphalt. On a 9 m road the left
        // one runs from -4.2 to -3.95.
        strip(-half + 0.3f, -half + 0.55f, kLift + 0.01f, paint, false);
        strip(half - 0.55f, half - 0.3f, kLift + 0.01f, paint, false);
        strip(-0.12f, 0.12f, kLift + 0.01f, centre, true);
        m.markChanged();
        tiles.push_back({ew::share(std::move(m)), origin});
    }
    return tiles;
}

// One entry for each catalog level, in the same order. It must be emptied whenever the catalog
// changes, because entries are found by index alone.
std::vector<LevelMeshes>& meshCache() {
    static std::vector<LevelMeshes> cache;
    return cache;
}

// Returns the meshes of level i, building them on the first request. The reference holds until the
// cache is cleared or resized, so use it at once and do not store it.
const LevelMeshes& meshesOf(std::size_t i) {
    // This call has to come before the cache is sized, because loading the catalog clears the
    // cache.
    const DrivingCatalog& cat = drivingCatalog();
    std::vector<LevelMeshes>& cache = meshCache();
    if (cache.size() != cat.levels.size())
        cache.assign(cat.levels.size(), {});
    LevelMeshes& m = cache[i];
    // An empty ground list is the sign that this level has not been built yet.
    if (m.ground.empty()) {
        m.ground = groundTiles(cat.levels[i], cat.tracks[i]);
        m.road = roadTiles(cat.tracks[i]);
    }
    return m;
}

// One white material shared by all ground and road tiles, so the colours come from the vertices
// alone. Changing it would change the look of both in every level.
const ew::MaterialPtr& groundMaterial() {
    static const ew::MaterialPtr m =
        std::make_shared<ew::Material>(ew::ShaderKind::Lit, Color::white());
    return m;
}

// Resolves a position from the level data. A y of NaN means "on the ground" and becomes the track
// height plus lift. A given y is used as it stands, without the lift.
Vec3 onTrack(const DrivingTrack& track, Vec3 p, float lift = 0) {
    if (std::isnan(p.y))
        p.y = track.heightAt(p.x, p.z) + lift;
    return p;
}

// ---- a level's layout ----

void buildDecor(Object& level, const DrivingLevel& data, const DrivingTrack& track) {
    ew::Engine& e = level.engine();
    Object& decor = e.createObject("Decor", &level);
    int n = 0;
    for (const DecorPlacement& d : data.decor)
        models::placeProp(decor, d.kind, onTrack(track, d.position), d.yaw, d.scale, n++);
}

// Fills one level's root object: ground, road, way markers, crates, fuel, goal, fans and decor.
// The gauge must exist already, since the fuel pickups keep hold of it.
void buildLayout(Object& level, std::size_t index, ew::ui::Image& gauge) {
    ew::Engine& e = level.engine();
    const DrivingLevel& data = drivingCatalog().levels[index];
    const DrivingTrack& track = drivingCatalog().tracks[index];
    const LevelMeshes& meshes = meshesOf(index);
    const Terrain::Grid& g = track.grid();

    Object& ground = e.createObject("Ground", &level);
    ground.transform().setPosition({g.originX, 0, g.originZ});
    // Physics uses every sample of the grid, starting at its corner, while the drawn tiles use
    // every second one. The road tiles below get no collider, so the car drives on this height
    // field.
    ground.addComponent<ew::HeightFieldCollider>().setHeights(g.columns, g.rows, g.cellSize,
                                                              g.heights);
    Object& drawn = e.createObject("GroundMesh", &level);
    for (const LevelMeshes::Tile& t : meshes.ground) {
        Object& tile = e.createObject("Tile", &drawn);
        tile.transform().setPosition(t.center);
        tile.addComponent<ew::MeshRenderer>(t.mesh, groundMaterial());
    }
    Object& road = e.createObject("Road", &level);
    for (const LevelMeshes::Tile& t : meshes.road) {
        Object& tile = e.createObject("RoadTile", &road);
        tile.transform().setPosition(t.center);
        tile.addComponent<ew::MeshRenderer>(t.mesh, groundMaterial());
    }

    // The way, in order: markers that hide when the level starts.
    Object& way = e.createObject("Waypoints", &level);
    // The markers are created in driving order, so child i of the parent is waypoint i.
    for (std::size_t i = 0; i < data.waypoints.size(); ++i) {
        Object& w = e.createObject("Waypoint" + std::to_string(i), &way);
        w.transform().setPosition(onTrack(track, data.waypoints[i]));
        models::buildWayMarker(w);
        w.addComponent<Waypoint>();
    }

    Object& crates = e.createObject("Crates", &level);
    for (const Vec3& p : data.crates) {
        Object& c = e.createObject("Crate", &crates);
        c.setTag("crate");
        const RoadStation& st = track.nearestStation(p);
        // The lift is half of the 1.2 m box, so a crate without a given height stands on the
        // ground instead of sinking in.
        c.transform().setPosition(onTrack(track, p, 0.6f));
        // Turns the crate square to the road at the nearest station. Yaw is measured from +z
        // towards +x: a tangent along +x gives atan2(1, 0), which is 90 degrees.
        c.transform().setRotation(
            Quat::euler(0, std::atan2(st.tangent.x, st.tangent.z) * ew::mathf::kRad2Deg, 0));
        c.addComponent<ew::BoxCollider>(Vec3{1.2f, 1.2f, 1.2f});
        models::buildCrate(c);
    }

    Object& fuel = e.createObject("Fuel", &level);
    for (const Vec3& p : data.fuel) {
        Object& f = e.createObject("PetrolRefill", &fuel);
        f.setLayer(ew::layers::kIgnoreRaycast);
        f.transform().setPosition(onTrack(track, p, 1.0f));
        auto& col = f.addComponent<ew::SphereCollider>();
        // Much wider than the can, so driving close by is enough. As a trigger it reports the car
        // without stopping it.
        col.setRadius(2.4f);
        col.setTrigger(true);
        f.addComponent<PetrolRefill>().Fuel = gauge;
        f.addComponent<RotateTopFan>().rotatator = 90;
        models::buildFuelCan(f);
    }

    Object& goal = e.createObject("Goal", &level);
    goal.setTag("Finish");
    goal.setLayer(ew::layers::kIgnoreRaycast);
    goal.transform().setPosition(onTrack(track, data.goal));
    goal.transform().setRotation(Quat::euler(0, data.goalYaw, 0));
    // Reaches 2 m past the road on each side, so a 9 m road gets a 13 m wide box. With a height of
    // 6 and its centre at y = 3, the box starts at ground level.
    auto& goalCol = goal.addComponent<ew::BoxCollider>(Vec3{data.roadWidth + 4, 6, 3});
    goalCol.setCenter({0, 3, 0});
    goalCol.setTrigger(true);
    goal.addComponent<LevelCheckpoint>();
    models::buildFinishArch(goal, data.roadWidth);

    Object& fans = e.createObject("Fans", &level);
    for (const FanPlacement& f : data.fans) {
        Object& o = e.createObject(f.side ? "SideFan" : "TopFan", &fans);
        o.transform().setPosition(onTrack(track, f.position));
        o.transform().setRotation(Quat::euler(0, f.yaw, 0));
        // buildFan returns the part that turns. The spinning component goes on that part, so the
        // rest of the fan keeps the yaw set above.
        Object& turning = models::buildFan(o, f.side, f.size);
        if (f.side)
            turning.addComponent<RotateSideFan>().rotatator = f.rotatator;
        else
            turning.addComponent<RotateTopFan>().rotatator = f.rotatator;
    }
    buildDecor(level, data, track);
}

}  // namespace

// ---- the car ----

ew::Object& buildDrivingCar(ew::Object& parent, const CarSpec& carData, Vec3 position, float yaw,
                            ew::ui::Image* gauge) {
    // Assembles a complete car under parent: body and collider, controller settings copied from
    // the spec, two wheels per axle, smoke, sounds and the fuel and game-over components. The
    // position is that of the body's centre, so callers add carRestHeight to the ground height.
    ew::Engine& e = parent.engine();
    Object& car = e.createObject("Car", &parent);
    car.setTag("Player");
    car.transform().setPosition(position);
    car.transform().setRotation(Quat::euler(0, yaw, 0));
    car.addComponent<ew::BoxCollider>(carData.bodySize);
    auto& rb = car.addComponent<ew::RigidBody>(carData.mass);
    rb.setDrag(carData.drag);
    rb.setAngularDrag(0.5f);

    models::CarLook look;
    look.paint = carData.color;
    look.size = carData.bodySize;
    const models::CarParts parts = models::buildCarBody(car, look);

    auto& c = car.addComponent<CarController>();
    c.m_rigidbody = rb;
    c.petrol = gauge;
    c.HeadLights = parts.headLights;
    c.maxBrakeTorque = carData.maxBrakeTorque;
    c.maxSteeringAngle = carData.maxSteeringAngle;
    c.engine.maxRpm = carData.maxRpm;
    c.engine.minRpm = carData.minRpm;
    c.engine.powerArray = carData.powerArray;
    c.engine.hasTurbine = carData.hasTurbine;
    c.engine.turbine.maxRpm = carData.turbineMaxRpm;
    c.engine.turbine.startRpm = carData.turbineStartRpm;
    c.engine.turbine.spinupSpeedMod = carData.turbineSpinup;
    c.engine.turbine.powerModifier = carData.turbinePower;
    c.transmission.gearRatios = carData.gearRatios;
    c.transmission.finalGearRatio = carData.finalGearRatio;
    c.transmission.shiftUpRpm = carData.shiftUpRpm;
    c.transmission.shiftDownRpm = carData.shiftDownRpm;
    c.lights.rearLeft = parts.rearLeft;
    c.lights.rearRight = parts.rearRight;
    c.lights.reverseLeft = parts.reverseLeft;
    c.lights.reverseRight = parts.reverseRight;
    // Cars at different starts generally get different seeds, while one start gives the same seed
    // each time. fabs is needed because converting a negative float to an unsigned integer is
    // undefined.
    c.sound.seed = 0x9E3779B9u ^ static_cast<std::uint32_t>(std::fabs(position.x * 7 + position.z));

    // Local height of the wheel mounts, 0.25 m above the underside of the body. For the default
    // 0.7 m high body this is -0.35 + 0.25 = -0.1.
    const float wheelTop = -carData.bodySize.y * 0.5f + 0.25f;
    int n = 0;
    for (const AxleSpec& a : carData.axles) {
        AxleInfo axle;
        axle.motor = a.motor;
        axle.steering = a.steering;
        axle.steerCoeff = a.steerCoeff;
        // Side 0 is the left wheel at negative x, side 1 the right one. Names carry the axle
        // number, so the first axle gets WheelL0 and WheelR0.
        for (int side = 0; side < 2; ++side) {
            const bool left = side == 0;
            const std::string name = std::string(left ? "L" : "R") + std::to_string(n);
            Object& wo = e.createObject("Wheel" + name, &car);
            wo.transform().setLocalPosition({(left ? -1.0f : 1.0f) * a.halfTrack, wheelTop, a.z});
            auto& wc = wo.addComponent<ew::WheelCollider>(a.radius, a.suspension);
            wc.setSuspension({a.spring, a.damper});
            wc.setFriction({a.grip, 0.1f});
            // The visible tyre is a child of the car and not of the collider's object. WheelInfo
            // ties the two together for the controller.
            Object& visual = models::buildWheel(car, ("Tyre" + name).c_str(), a.radius, left);
            WheelInfo& w = left ? axle.leftWheel : axle.rightWheel;
            w.collider = wc;
            w.visual = visual;
            w.radius = a.radius;
        }
        // Added only after both wheels are filled in, because push_back stores a copy and later
        // changes to axle would be lost.
        c.axleInfos.push_back(axle);
        ++n;
    }

    // Exhaust smoke and the sounds.
    auto& smoke = parts.exhaust->addComponent<ew::ParticleSystem>();
    // No smoke comes out until something raises this rate. The controller gets the particle system
    // below for that purpose.
    smoke.emissionRate = 0;
    smoke.startLifetime = {0.8f, 1.4f};
    smoke.startSize = {0.2f, 0.35f};
    smoke.endSizeScale = 4;
    smoke.endAlpha = 0;
    smoke.gravity = {0, 0.6f, 0};
    smoke.drag = 1.5f;
    smoke.coneAngle = 12;
    smoke.shapeRadius = 0.05f;
    // Puffs already released stay where they are in the world and form a trail. In local space
    // they would travel along with the car.
    smoke.simulationSpace = ew::SimulationSpace::World;
    smoke.blend = ew::BlendMode::Alpha;
    smoke.maxParticles = 80;
    c.smoke.exhaust = smoke;

    Object& engineSound = e.createObject("EngineSound", &car);
    auto& es = engineSound.addComponent<ew::AudioSource>();
    es.clip = CarClips::get().engine;
    es.loop = true;
    es.playOnEnable = true;
    es.volume = 0.4f;
    c.engine.sound = es;
    // Without a turbine the controller's turbine sound stays unset, so code that uses it has to
    // allow for that.
    if (carData.hasTurbine) {
        Object& turboSound = e.createObject("TurboSound", &car);
        auto& ts = turboSound.addComponent<ew::AudioSource>();
        ts.clip = CarClips::get().turbo;
        ts.loop = true;
        ts.playOnEnable = true;
        // The loop runs from the start but silently, so bringing the turbo in takes only a change
        // of volume.
        ts.volume = 0;
        c.engine.turbine.sound = ts;
    }
    car.addComponent<gameOverManager>();
    car.addComponent<fuelincrease>();
    // Must come after the HeadLights reference is set above.
    if (carData.headlights)
        c.HeadLightsOn();
    return car;
}

// Height of the body's centre above the ground at the start. The default axle gives 0.35 + 0.3 *
// 0.6 + 0.1 = 0.63, and half of a 0.7 m body makes it 0.98. The axle needing the most room
// decides, and with no axles only half the body height is left.
float carRestHeight(const CarSpec& carData) {
    float lowest = 0;
    for (const AxleSpec& a : carData.axles)
        lowest = std::max(lowest, a.radius + a.suspension * 0.6f + 0.1f);
    return lowest + carData.bodySize.y * 0.5f;
}

namespace {

// ---- the display ----

constexpr Color kPanel{0.10f, 0.08f, 0.14f, 0.92f};
constexpr Color kGold{0.98f, 0.78f, 0.22f, 1};
constexpr Color kBlue{0.25f, 0.48f, 0.85f, 1};
constexpr Color kGreen{0.30f, 0.70f, 0.32f, 1};
constexpr Color kRed{0.85f, 0.22f, 0.16f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.50f, 1};
// Top-anchored controls start below the banner that the menu put up.
constexpr float kTop = ui_kit::kBannerStrip;

// Places an element of fixed size around one anchor point. Both anchors are equal, so size is the
// real size. Anchors run from {0, 0} at the top left to {1, 1} at the bottom right and y grows
// downwards, so controls at the bottom have negative y offsets.
Placement at(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    return {anchor, anchor, pivot, position, size};
}

// Anchors at opposite corners with no extra size make the element fill its parent.
Placement stretch() {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

ew::ui::Image& image(Object& parent, const char* name, const Placement& p, Color color,
                     const char* sprite = "") {
    ew::ui::UIRect& rect = ew::ui::makeElement(parent, name, p);
    auto& img = rect.object().addComponent<ew::ui::Image>();
    img.color = color;
    img.sprite = sprite;
    return img;
}

HoldButton& holdButton(Object& parent, const char* name, const char* label, Vec2 anchor,
                       Vec2 position, Vec2 size, Color color, const char* sprite,
                       std::function<void()> down, std::function<void()> up) {
    ew::ui::Image& img = image(parent, name, at(anchor, position, size), color, sprite);
    makeLabel(img.object(), "Label", label, {0.5f, 0.5f}, {0, 0}, size, 30);
    auto& hold = img.object().addComponent<HoldButton>();
    hold.onDown = std::move(down);
    hold.onUp = std::move(up);
    return hold;
}

// Binds a method to an object for use as a callback. The reference is looked up at each call, so a
// click that comes after the target is gone does nothing.
template <class T>
std::function<void()> call(const ew::Ref<T>& target, void (T::*op)()) {
    return [target, op] {
        if (T* t = target.get())
            (t->*op)();
    };
}

void onClick(ew::ui::Button& b, std::function<void()> fn) {
    b.onClick.addListener(std::move(fn));
}

// Makes a hidden dialog that darkens the whole parent behind a centred frame. The title sits 60
// below the frame's top edge: for a height of 420 that is y = -150. Callers may go on adding
// children while it is hidden.
Object& panel(Object& root, const char* name, Vec2 size, const char* title) {
    Object& p = ew::ui::makeElement(root, name, stretch()).object();
    image(p, "Dim", stretch(), Color{0, 0, 0, 0.55f});
    image(p, "Frame", at({0.5f, 0.5f}, {0, 0}, size), kPanel, "rounded_rect");
    makeLabel(p, "Title", title, {0.5f, 0.5f}, {0, -size.y * 0.5f + 60}, {size.x, 70}, 46);
    p.setActive(false);
    return p;
}

void loadScene(ew::Engine& e, const char* name) {
    e.scenes().loadScene(name);
}

// The rev counter: a dial with ticks from 0 to 10,000 rpm, the needle turning about its
// centre (pointing right at 0 degrees), the speed and unit below, the gear in the middle.
void buildDial(Object& hud, GUIController& gui) {
    ew::ui::Image& dial = image(hud, "RpmDial", at({0, 0}, {150, kTop + 150}, {230, 230}),
                                Color{0.05f, 0.05f, 0.08f, 0.7f}, "circle");
    dial.raycastTarget = false;
    Object& d = dial.object();
    // Ticks: small dots along the 270-degree sweep, red past 7,000 rpm.
    for (int i = 0; i <= 10; ++i) {
        // The angle comes from the same function as the needle's scale, so ticks and needle agree.
        // It is read once here: a scale changed later would leave the ticks behind.
        const float deg = gui.needleAngle(static_cast<float>(i) * 1000.0f) * ew::mathf::kDeg2Rad;
        // The sine is negated because y grows downwards on screen while angles turn
        // counter-clockwise. At 90 degrees the tick lands at {0, -95}, straight above the centre.
        const Vec2 p{std::cos(deg) * 95, -std::sin(deg) * 95};
        image(d, "Tick", at({0.5f, 0.5f}, p, {14, 14}), i >= 7 ? kRed : Color::white(), "circle")
            .raycastTarget = false;
        makeLabel(d, "TickLabel", std::to_string(i).c_str(), {0.5f, 0.5f},
                  {p.x * 0.76f, p.y * 0.76f}, {30, 24}, 16);
    }
    // Pivot at its inner end, on the dial's centre, so it turns about that.
    ew::ui::Image& needleBar =
        image(d, "Needle", at({0.5f, 0.5f}, {0, 0}, {92, 8}, {0, 0.5f}), Color{1, 0.35f, 0.1f, 1});
    needleBar.raycastTarget = false;
    Object& needle = needleBar.object();
    // Created after the needle so that it covers the needle's inner end.
    image(d, "Cap", at({0.5f, 0.5f}, {0, 0}, {26, 26}), Color{0.8f, 0.8f, 0.82f, 1}, "circle")
        .raycastTarget = false;
    gui.rpmNeedle = needle;
    gui.gearUI = makeLabel(d, "Gear", "N", {0.5f, 0.5f}, {0, -42}, {60, 40}, 34);
    gui.speedUI = makeLabel(d, "Speed", "0", {0.5f, 0.5f}, {0, 42}, {120, 44}, 40);
    gui.unitUI = makeLabel(d, "Unit", "km/h", {0.5f, 0.5f}, {0, 74}, {100, 24}, 18);
    makeLabel(d, "RpmLabel", "x1000 rpm", {0.5f, 0.5f}, {0, 100}, {140, 20}, 13);
}

ew::Prefab axleButtonPrefab() {
    // The prefab holds a function that fills an empty root. It sets the size but no position,
    // which is left to the code that places the copies.
    return {"AxleButton", [](Object& root) {
                ew::ui::UIRect& rect = root.addComponent<ew::ui::UIRect>();
                rect.sizeDelta = {110, 38};
                auto& img = root.addComponent<ew::ui::Image>();
                img.color = kBlue;
                img.sprite = "rounded_rect";
                root.addComponent<ew::ui::Button>();
                makeLabel(root, "Text", "H", {0.5f, 0.5f}, {0, 0}, {110, 38}, 24);
            }};
}

}  // namespace

// Loads the levels and builds their tracks on first use, then returns the same catalog. levels[i]
// and tracks[i] belong together. References into it hold only until setDrivingLevelFolder is
// called.
const DrivingCatalog& drivingCatalog() {
    auto& slot = catalogSlot();
    if (!slot) {
        auto cat = std::make_unique<DrivingCatalog>();
        cat->levels = loadDrivingLevels(drivingFolder());
        for (const DrivingLevel& l : cat->levels)
            cat->tracks.emplace_back(l);
        // The slot is filled only once everything has worked. If a level file throws, it stays
        // empty and the next call tries again.
        slot = std::move(cat);
        // meshesOf compares only the number of levels, so without this a new catalog of the same
        // size would be shown with the old meshes.
        meshCache().clear();
    }
    return *slot;
}

// Drops the catalog and meshes, so the next use reads from the new folder. Nothing is loaded here,
// so a wrong folder shows up only at that next use.
void setDrivingLevelFolder(const std::string& folder) {
    drivingFolder() = folder;
    catalogSlot().reset();
    meshCache().clear();
}

void buildDrivingScene(ew::Engine& e) {
    const DrivingCatalog& cat = drivingCatalog();
    const int level = GameConstantLocal::Level;
    // Clamped so that sky, camera settings and level name have valid data even when no proper
    // level is chosen: with five levels, 0 gives index 0 and 9 gives index 4. The catalog must not
    // be empty.
    const std::size_t shown =
        static_cast<std::size_t>(std::clamp(level, 1, static_cast<int>(cat.levels.size())) - 1);
    const DrivingLevel& shownData = cat.levels[shown];

    Object& sun = e.createObject("Sun");
    sun.transform().setRotation(Quat::euler(50, -40, 0));
    sun.addComponent<ew::Light>();

    // The display comes first: the layouts and cars point at its fuel gauge.
    ew::ui::Canvas& canvas = ew::ui::makeCanvas(e, "DrivingHUD", 0);
    Object& hud = canvas.object();
    image(hud, "FuelBack", at({0.5f, 0}, {30, kTop + 40}, {330, 34}), Color{0, 0, 0, 0.55f},
          "rounded_rect")
        .raycastTarget = false;
    ew::ui::Image& gauge =
        image(hud, "FuelGauge", at({0.5f, 0}, {30, kTop + 40}, {320, 24}), kGold, "rounded_rect");
    gauge.fillMethod = ew::ui::FillMethod::Horizontal;
    gauge.raycastTarget = false;
    makeLabel(hud, "FuelLabel", "FUEL", {0.5f, 0}, {-180, kTop + 40}, {80, 30}, 22);

    // The level layouts and the cars, one child each, all switched off until the level starts.
    Object& layouts = e.createObject("LevelManager");
    Object& vehicles = e.createObject("Vehicles");
    // Layout and car of level i + 1 sit at child index i of their parents. GamePlay receives both
    // parents, so keep the two in the same order.
    for (std::size_t i = 0; i < cat.levels.size(); ++i) {
        Object& layout = e.createObject("Level" + std::to_string(i + 1), &layouts);
        // Switched off before it is filled, so nothing in it is active while it is being built.
        // The same goes for the car slot below.
        layout.setActive(false);
        buildLayout(layout, i, gauge);
        Object& carSlot = e.createObject("Vehicle" + std::to_string(i + 1), &vehicles);
        carSlot.setActive(false);
        const DrivingLevel& data = cat.levels[i];
        buildDrivingCar(carSlot, data.car,
                        onTrack(cat.tracks[i], data.start, carRestHeight(data.car)), data.startYaw,
                        &gauge);
    }

    Object& camObject = e.createObject("Main Camera");
    camObject.setTag(ew::Camera::kMainCameraTag);
    auto& cam = camObject.addComponent<ew::Camera>();
    cam.fieldOfView = 60;
    // Lies beyond the end of the fog at 520, so distant tiles have faded into the fog colour
    // before they are cut off.
    cam.farClip = 700;
    cam.clearColor = shownData.terrain.sky;
    cam.fogColor = shownData.terrain.fog;
    cam.fogStart = 120;
    cam.fogEnd = 520;
    auto& follow = camObject.addComponent<ew::FollowCamera>();
    follow.distance = shownData.cameraDistance;
    follow.height = shownData.cameraHeight;
    follow.lookAtHeight = 1.0f;
    follow.rotationDamping = 3;
    follow.heightDamping = 3;
    // Tests the unclamped number: with a level out of range, no car is followed. Otherwise the
    // camera starts behind and above the car, so it does not have to sweep in from the origin.
    if (level >= 1 && level <= static_cast<int>(cat.levels.size())) {
        // The car must remain the first child of its slot for this lookup.
        Object& car = vehicles.child(shown).child(0);
        follow.setTarget(&car);
        camObject.transform().setPosition(car.transform().position() -
                                          car.transform().forward() * follow.distance +
                                          Vec3{0, follow.height, 0});
        camObject.transform().setRotation(car.transform().rotation());
    }

    // The level controller.
    Object& gpObject = e.createObject("GamePlay");
    auto& gp = gpObject.addComponent<GamePlay>();
    gp.Camera = camObject;
    gp.FuelImage = gauge;
    gp.LevelManager = layouts;
    gp.Vehicles = vehicles;
    ew::Ref<GamePlay> g(gp);

    auto& gui = hud.addComponent<GUIController>();
    gui.canvas = hud;
    gui.transaxleButtonPrefab = axleButtonPrefab();
    // Needs the GUIController to exist: it asks it for the tick angles and hands it the needle and
    // text labels.
    buildDial(hud, gui);

    // Drive mode: the button shows D or H.
    ew::ui::Button& mode =
        makeButton(hud, "DriveModeButton", "", {1, 0}, {-80, kTop + 60}, {96, 76}, kGreen);
    gp.Dtext = makeLabel(mode.object(), "Dtext", "D", {0.5f, 0.5f}, {0, 0}, {96, 76}, 44).object();
    gp.Htext = makeLabel(mode.object(), "Htext", "H", {0.5f, 0.5f}, {0, 0}, {96, 76}, 44).object();
    // Both letters lie on top of each other in the button. Only D shows at first, and GamePlay
    // holds both objects so it can swap them.
    gp.Htext->setActive(false);
    onClick(mode, call(g, &GamePlay::HighSpeed));
    ew::ui::Button& reset =
        makeButton(hud, "ResetButton", "Reset", {1, 0}, {-210, kTop + 60}, {130, 60}, kBlue);

    // Pedals and steering.
    holdButton(hud, "ForwardPedal", "GO", {1, 1}, {-110, -140}, {130, 200}, kGreen, "rounded_rect",
               call(g, &GamePlay::ForwardDown), call(g, &GamePlay::ForwardUp));
    holdButton(hud, "ReversePedal", "R", {1, 1}, {-270, -110}, {120, 140}, kRed, "rounded_rect",
               call(g, &GamePlay::ReverseDown), call(g, &GamePlay::ReverseUp));
    holdButton(hud, "SteerLeft", "<", {0, 1}, {110, -110}, {140, 140}, kGrey, "circle",
               call(g, &GamePlay::SteerLeftDown), call(g, &GamePlay::SteerLeftUp));
    holdButton(hud, "SteerRight", ">", {0, 1}, {280, -110}, {140, 140}, kGrey, "circle",
               call(g, &GamePlay::SteerRightDown), call(g, &GamePlay::SteerRightUp));

    // Level complete.
    Object& complete = panel(hud, "LevelCompleteScreen", {620, 420}, "LEVEL COMPLETE");
    makeLabel(complete, "Name", shownData.name.c_str(), {0.5f, 0.5f}, {0, -60}, {560, 40}, 28);
    gp.LevelCompleteScreen = complete;
    ew::ui::Button& next =
        makeButton(complete, "NextButton", "Next level", {0.5f, 0.5f}, {0, 20}, {300, 70}, kGreen);
    ew::ui::Button& levels =
        makeButton(complete, "LevelsButton", "Levels", {0.5f, 0.5f}, {-160, 115}, {260, 64}, kBlue);
    ew::ui::Button& menu =
        makeButton(complete, "MenuButton", "Menu", {0.5f, 0.5f}, {160, 115}, {260, 64}, kGrey);
    // The level number is captured as it was when the scene was built. After level 2 this stores 3
    // and loads the driving scene again, which reads the number while building. After the fifth
    // there is no next level, so it goes to the selection.
    onClick(next, [&e, level] {
        if (level >= 5) {
            loadScene(e, scene_names::kDrivingSelection);
            return;
        }
        GameConstantLocal::Level = level + 1;
        loadScene(e, scene_names::kDriving);
    });
    onClick(levels, [&e] { loadScene(e, scene_names::kDrivingSelection); });
    onClick(menu, call(g, &GamePlay::Restart));

    // The fade after a crash: retry or back to the selection.
    ew::ui::Canvas& fadeCanvas = ew::ui::makeCanvas(e, "FadeCanvas", 50);
    Object& fade = ew::ui::makeElement(fadeCanvas.object(), "Fade", stretch()).object();
    image(fade, "Black", stretch(), Color{0, 0, 0, 0.85f});
    makeLabel(fade, "Title", "CRASHED", {0.5f, 0.5f}, {0, -90}, {600, 80}, 56);
    ew::ui::Button& retry =
        makeButton(fade, "RetryButton", "Retry", {0.5f, 0.5f}, {-150, 40}, {260, 72}, kGreen);
    ew::ui::Button& back =
        makeButton(fade, "BackButton", "Levels", {0.5f, 0.5f}, {150, 40}, {260, 72}, kBlue);
    // GameConstantLocal::Level is left alone, so the same level is built again.
    onClick(retry, [&e] { loadScene(e, scene_names::kDriving); });
    onClick(back, [&e] { loadScene(e, scene_names::kDrivingSelection); });
    auto& fadeGroup = fade.addComponent<ew::ui::CanvasGroup>();
    auto& fadeIn = fade.addComponent<FadeIn>();
    fadeIn.group = fadeGroup;
    // Hidden until GamePlay, which gets the object on the next line, switches it on.
    fade.setActive(false);
    gp.fade = fade;

    Object& fuelObject = e.createObject("FuelController");
    fuelObject.addComponent<fuelController>().fuelImage = gauge;
    Object& inputObject = e.createObject("DummyInput");
    auto& dummy = inputObject.addComponent<DummyInput>();
    auto& keys = inputObject.addComponent<DrivingKeys>();
    keys.gamePlay = gp;
    keys.dummy = dummy;
    inputObject.addComponent<UIGameController>();
    // The button was made earlier, but its action is added here. It does nothing if GamePlay is
    // gone or has no Controller set.
    onClick(reset, [g] {
        if (GamePlay* gg = g.get(); gg != nullptr && gg->Controller)
            gg->Controller->ResetVehicle();
    });
}

// Builds the screen with five level buttons. A click on one records the choice and moves the gold
// highlight, and the Drive button then calls Select. The catalog must hold at least five levels,
// as the loop reads their names by index.
void buildCarLevelSelection(ew::Engine& e) {
    const DrivingCatalog& cat = drivingCatalog();
    ew::Object& camObject = e.createObject("Main Camera");
    camObject.setTag(ew::Camera::kMainCameraTag);
    camObject.addComponent<ew::Camera>().clearColor = Color{0.16f, 0.2f, 0.3f, 1};

    ew::ui::Canvas& canvas = ew::ui::makeCanvas(e, "SelectionCanvas", 0);
    Object& root = canvas.object();
    makeLabel(root, "Title", "DRIVE", {0.5f, 0}, {0, kTop + 50}, {600, 90}, 64);
    makeLabel(root, "Hint", "Pick a road, then drive", {0.5f, 0}, {0, kTop + 110}, {600, 40}, 26);
    auto& sel = root.addComponent<LevelSelection>();
    ew::Ref<LevelSelection> s(sel);
    using Op = void (LevelSelection::*)();
    // Entry i belongs to the button labelled i + 1.
    const Op ops[] = {&LevelSelection::Level1, &LevelSelection::Level2, &LevelSelection::Level3,
                      &LevelSelection::Level4, &LevelSelection::Level5};
    // Made before the buttons so that it lies behind them. At 224 by 264 against their 210 by 250,
    // it shows as a rim 7 wide on each side.
    ew::ui::Image& highlight =
        image(root, "Picked", at({0.5f, 0.5f}, {0, 0}, {224, 264}), kGold, "rounded_rect");
    highlight.raycastTarget = false;
    highlight.object().setActive(false);
    ew::Ref<Object> pick = highlight.object();
    for (int i = 0; i < 5; ++i) {
        // Centres the row on the screen: the buttons stand at -472, -236, 0, 236 and 472, with
        // gaps of 236 - 210 = 26 between them.
        const float x = (static_cast<float>(i) - 2) * 236;
        const std::string label = std::to_string(i + 1);
        ew::ui::Button& b = makeButton(root, ("Level" + label).c_str(), label.c_str(), {0.5f, 0.5f},
                                       {x, 0}, {210, 250}, kBlue);
        const std::string& name = cat.levels[static_cast<std::size_t>(i)].name;
        makeLabel(b.object(), "Name", name.c_str(), {0.5f, 0.5f}, {0, 80}, {200, 40}, 20);
        // A gold star, covered by a grey one until that many levels are completed.
        image(b.object(), "Star", at({0.5f, 0.5f}, {0, -80}, {56, 56}), kGold, "star")
            .raycastTarget = false;
        ew::ui::Image& veil = image(b.object(), "NotYet", at({0.5f, 0.5f}, {0, -80}, {56, 56}),
                                    Color{0.3f, 0.3f, 0.34f, 1}, "star");
        veil.raycastTarget = false;
        // Added in level order, so index 0 is the grey star of level 1.
        sel.LevelComplete.emplace_back(&veil);
        const Op op = ops[i];
        // Captures op and x by value because both are gone when the loop moves on. The selection
        // and the highlight are checked separately, since either may no longer exist.
        onClick(b, [s, op, pick, x] {
            if (LevelSelection* l = s.get())
                (l->*op)();
            if (Object* p = pick.get()) {
                p->setActive(true);
                if (auto* r = p->getComponent<ew::ui::UIRect>())
                    r->anchoredPosition = {x, 0};
            }
        });
    }
    ew::ui::Button& go =
        makeButton(root, "SelectButton", "Drive", {0.5f, 1}, {140, -90}, {260, 80}, kGreen);
    onClick(go, call(s, &LevelSelection::Select));
    ew::ui::Button& menu =
        makeButton(root, "MenuButton", "Menu", {0.5f, 1}, {-140, -90}, {220, 80}, kGrey);
    onClick(menu, [&e] { e.scenes().loadScene(scene_names::kMainMenu); });
}

}  // namespace game
