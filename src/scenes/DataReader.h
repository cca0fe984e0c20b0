#pragma once
// Typed reads from JSON level data with errors that name the file and the entry
// ("assets/levels/level2.json: enemies[3].settings.alertRange: expected a number from 0 to 100").
#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"

namespace game {

using ew::Color;
using ew::Vec3;

// m: no level reaches farther than this from its origin. Points are checked against it before
// they become floats, where a huge value would turn into infinity.
constexpr double kWorldLimit = 5000;

class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class DataReader {
  public:
    DataReader(const nlohmann::json& node, std::string file, std::string path)
        : node_(&node), file_(std::move(file)), path_(std::move(path)) {}

    const nlohmann::json& node() const { return *node_; }
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    bool has(const char* key) const { return node_->is_object() && node_->contains(key); }

    DataReader child(const char* key) const;  // required object member
    std::optional<DataReader> optionalChild(const char* key) const;
    std::vector<DataReader> array(const char* key, bool required = true) const;

    float number(const char* key, float min, float max) const;  // required
    float number(const char* key, float fallback, float min, float max) const;
    int integer(const char* key, int min, int max) const;
    int integer(const char* key, int fallback, int min, int max) const;
    bool boolean(const char* key, bool fallback) const;
    std::string text(const char* key) const;
    std::string text(const char* key, const std::string& fallback) const;
    Vec3 vec3(const char* key) const;
    // [x, z] on the ground (y = NaN, filled in by the caller) or [x, y, z], each within
    // kWorldLimit.
    Vec3 point(const char* key) const;
    Vec3 pointOf(const nlohmann::json& value, const std::string& where) const;

    // Every member must be one of `known`; catches typos in hand-written data.
    void onlyKeys(std::initializer_list<const char*> known) const;
    void onlyKeys(std::span<const char* const> known) const;

    [[noreturn]] void fail(const std::string& where, const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const { fail(path_, what); }

  private:
    std::string at(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
    const nlohmann::json& member(const char* key) const;

    const nlohmann::json* node_;
    std::string file_;
    std::string path_;
};

// Reads and parses a JSON file; a missing, unreadable or malformed file (or a folder) is a
// DataError naming it.
nlohmann::json readJsonFile(const std::string& file);
// The same for text already read; `file` names it in errors.
nlohmann::json parseJsonText(std::string_view text, const std::string& file);

}  // namespace game
