#pragma once
// Every kind of enemy a level file can place, in one table: its name in the files, the keys of
// its "settings", the builder of its prefab (scenes/enemies/, one file a kind, which also makes
// its model) and how the bot treats it. Level loading, the prefabs and the bot all read it, so
// a new kind is an enum entry, a row and a builder.
#include <span>

#include "platform/core/Object.h"
#include "scenes/LevelData.h"

namespace game {

namespace enemy_prefabs {
struct Settings;
}  // namespace enemy_prefabs

// How the bot deals with an enemy of the kind.
enum class BotApproach {
    Fight,      // attacks it, and passes it by when it holds the dragon up
    Break,      // it stands in the way, long across its front: breaks it, never passes it
    KeepClear,  // a hazard: never fought, steered wide of
};

struct EnemyKindInfo {
    EnemyKind kind;
    const char* name;                       // in the level files and the object's name
    std::span<const char* const> settings;  // the keys its builder reads
    void (*build)(ew::Object& o, const EnemyPlacement& placement, const enemy_prefabs::Settings& s,
                  ew::Object& target);
    BotApproach bot;
};

std::span<const EnemyKindInfo> enemyKinds();
const EnemyKindInfo& enemyKindInfo(EnemyKind kind);

}  // namespace game
