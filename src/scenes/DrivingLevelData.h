#pragma once
// The content of one driving level, as read from assets/levels/driveN.json: the landscape, the
// road, the way the car should take, crates, fuel pickups, the goal, fans, and the car.
#include <string>
#include <vector>

#include "scenes/DataReader.h"
#include "scenes/LevelData.h"

namespace game {

struct AxleSpec {
    float z = 0;              // m from the body's centre, forward positive
    float halfTrack = 0.8f;   // m from the centre line to each wheel
    float radius = 0.35f;     // m
    float suspension = 0.3f;  // m of travel
    float spring = 35000;     // N/m per wheel
    float damper = 4500;      // N*s/m per wheel
    float grip = 1.5f;
    bool motor = true;
    bool steering = false;
    float steerCoeff = 0;
};

struct CarSpec {
    float mass = 1400;                // kg
    Vec3 bodySize{1.8f, 0.7f, 4.2f};  // m, the collider box
    float drag = 0.12f;               // 1/s, sets the top speed
    Color color{0.8f, 0.1f, 0.1f, 1};
    bool headlights = false;
    float maxBrakeTorque = 30000;  // N*m
    float maxSteeringAngle = 42;   // degrees
    std::vector<AxleSpec> axles;
    // Engine.
    float maxRpm = 4200;
    float minRpm = 700;
    std::vector<float> powerArray{0, 30, 60, 80, 95, 105, 100};
    bool hasTurbine = false;
    float turbineMaxRpm = 100000;
    float turbineStartRpm = 0;
    float turbineSpinup = 0.5f;
    float turbinePower = 0.3f;
    // Gearbox.
    std::vector<float> gearRatios{-6, 0, 7, 5, 3.7f, 3, 2.6f};
    float finalGearRatio = 3.7f;
    int shiftUpRpm = 2700;
    int shiftDownRpm = 1400;
};

struct FanPlacement {
    bool side = true;  // turns about x (a windmill) or about y (a rotor)
    Vec3 position;     // y NaN: on the ground
    float yaw = 0;
    float rotatator = 100;  // degrees per second
    float size = 1;
};

struct DrivingLevel {
    std::string file;
    std::string name;
    TerrainShape terrain;
    float roadWidth = 9;     // m
    std::vector<Vec3> road;  // control points of the centre line, [x, z]
    std::vector<Vec3> waypoints;
    std::vector<Vec3> crates;
    std::vector<Vec3> fuel;
    Vec3 goal;
    float goalYaw = 0;
    std::vector<FanPlacement> fans;
    std::vector<DecorPlacement> decor;
    Vec3 start;
    float startYaw = 0;
    float cameraDistance = 9;
    float cameraHeight = 3.5f;
    CarSpec car;
};

// Throws DataError naming the file and the entry when the file is missing or wrong.
DrivingLevel loadDrivingLevel(const std::string& file);
// The five driving levels in order, drive1.json .. drive5.json of a folder.
std::vector<DrivingLevel> loadDrivingLevels(const std::string& folder);
// Checks a car's numbers; `r` names the entry in errors.
void validateCar(const CarSpec& car, const DataReader& r);

}  // namespace game
