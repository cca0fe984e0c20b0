#pragma once
// The driving scenes: "Gameplay", holding all five driving levels and their cars (the picked
// one shown), and the driving level selection "CarLevelSelection".
#include <string>
#include <vector>

#include "scenes/DrivingLevelData.h"
#include "scenes/DrivingTrack.h"

namespace ew {
class Engine;
class Object;
namespace ui {
class Image;
}
}  // namespace ew

namespace game {

struct DrivingCatalog {
    std::vector<DrivingLevel> levels;
    std::vector<DrivingTrack> tracks;  // one per level
};

// Loaded on first use from the driving level folder; throws DataError for bad data.
const DrivingCatalog& drivingCatalog();
void setDrivingLevelFolder(const std::string& folder);

// A drivable car built from `carData` under `parent`: body, wheels, lamps, smoke, sounds, and the
// car's components (CarController and the crate and fuel triggers). `gauge` is its petrol gauge.
ew::Object& buildDrivingCar(ew::Object& parent, const CarSpec& carData, Vec3 position, float yaw,
                            ew::ui::Image* gauge);
// Height of the body's centre above flat ground for a car that settles from there.
float carRestHeight(const CarSpec& carData);

void buildDrivingScene(ew::Engine& engine);
void buildCarLevelSelection(ew::Engine& engine);

}  // namespace game
