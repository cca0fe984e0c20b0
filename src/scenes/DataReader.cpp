/*
 * Reads JSON level data through small cursors, each holding a pointer to one node plus the file
 * name and the path walked so far. Required reads go through member(), which reports a missing
 * entry; optional ones ask has() first and return a fallback or an empty result. Every failed
 * check ends in fail(), which throws a DataError built from file, path and message. The cursors do
 * not own the JSON, so the parsed document must outlive them.
 */
#include "scenes/DataReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace game {

namespace {
std::string range(float min, float max) {
    std::ostringstream s;
    s << "a number from " << min << " to " << max;
    return s.str();
}
}  // namespace

// An empty path means the document's root and is shown as "(top level)", so the message still has
// its three parts.
void DataReader::fail(const std::string& where, const std::string& what) const {
    throw DataError(file_ + ": " + (where.empty() ? std::string("(top level)") : where) + ": " +
                    what);
}

// The object check comes first, since a lookup by key makes sense only on an object. The returned
// reference points into the document.
const nlohmann::json& DataReader::member(const char* key) const {
    if (!node_->is_object())
        fail("expected an object");
    auto it = node_->find(key);
    if (it == node_->end())
        fail(at(key), "missing");
    return *it;
}

DataReader DataReader::child(const char* key) const {
    const nlohmann::json& m = member(key);
    if (!m.is_object())
        fail(at(key), "expected an object");
    return DataReader(m, file_, at(key));
}

// Only absence gives nullopt: a member that is present but null or of another type still fails in
// child().
std::optional<DataReader> DataReader::optionalChild(const char* key) const {
    if (!has(key))
        return std::nullopt;
    return child(key);
}

std::vector<DataReader> DataReader::array(const char* key, bool required) const {
    std::vector<DataReader> out;
    if (!required && !has(key))
        return out;
    const nlohmann::json& m = member(key);
    if (!m.is_array())
        fail(at(key), "expected a list");
    for (std::size_t i = 0; i < m.size(); ++i) {
        // The index becomes part of the element's path, so an error inside the fourth entry of
        // "enemies" starts with "enemies[3]".
        out.emplace_back(m[i], file_, at(key) + "[" + std::to_string(i) + "]");
    }
    return out;
}

float DataReader::number(const char* key, float min, float max) const {
    const nlohmann::json& m = member(key);
    if (!m.is_number())
        fail(at(key), "expected " + range(min, max));
    // The range is checked as a double, before narrowing. A value such as 1e39 would become
    // infinity as a float, but here it is refused as out of range.
    const double v = m.get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        fail(at(key), "expected " + range(min, max));
    return static_cast<float>(v);
}

float DataReader::number(const char* key, float fallback, float min, float max) const {
    // The range applies to values from the file only; the fallback is returned unchecked.
    return has(key) ? number(key, min, max) : fallback;
}

int DataReader::integer(const char* key, int min, int max) const {
    const nlohmann::json& m = member(key);
    // The test is on the JSON type, so 3.0 is refused although its value is whole.
    if (!m.is_number_integer()) {
        fail(at(key),
             "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    // Read wider than int so that 3000000000 is compared with the limits as it is, instead of
    // being narrowed first.
    const long long v = m.get<long long>();
    if (v < min || v > max) {
        fail(at(key),
             "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<int>(v);
}

int DataReader::integer(const char* key, int fallback, int min, int max) const {
    return has(key) ? integer(key, min, max) : fallback;
}

bool DataReader::boolean(const char* key, bool fallback) const {
    if (!has(key))
        return fallback;
    const nlohmann::json& m = member(key);
    if (!m.is_boolean())
        fail(at(key), "expected true or false");
    return m.get<bool>();
}

std::string DataReader::text(const char* key) const {
    const nlohmann::json& m = member(key);
    if (!m.is_string())
        fail(at(key), "expected a text");
    return m.get<std::string>();
}

std::string DataReader::text(const char* key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

Vec3 DataReader::pointOf(const nlohmann::json& value, const std::string& where) const {
    // The size and the type of every element are settled here, so the indexed reads below cannot
    // miss.
    const bool ok = value.is_array() && (value.size() == 2 || value.size() == 3) &&
                    std::all_of(value.begin(), value.end(),
                                [](const nlohmann::json& v) { return v.is_number(); });
    if (!ok)
        fail(where, "expected [x, z] or [x, y, z]");
    for (const nlohmann::json& v : value) {
        const double d = v.get<double>();
        // The limit holds for all the coordinates given, height included, and its ends are
        // allowed: 5000 passes, 5000.5 fails.
        if (!std::isfinite(d) || std::fabs(d) > kWorldLimit)
            fail(where, "lies outside the world (coordinates from -5000 to 5000)");
    }
    if (value.size() == 2) {
        // With two numbers the second is z, not y: [3, 7] gives x = 3, z = 7 and a NaN height. NaN
        // never compares equal, so callers must test for it with isnan.
        return {value[0].get<float>(), std::numeric_limits<float>::quiet_NaN(),
                value[1].get<float>()};
    }
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

Vec3 DataReader::point(const char* key) const {
    return pointOf(member(key), at(key));
}

Vec3 DataReader::vec3(const char* key) const {
    const nlohmann::json& m = member(key);
    const Vec3 p = pointOf(m, at(key));
    // pointOf also accepts two numbers, which would leave y as NaN. This check makes sure a vec3
    // always has a real y.
    if (m.size() != 3)
        fail(at(key), "expected [x, y, z]");
    return p;
}

void DataReader::onlyKeys(std::initializer_list<const char*> known) const {
    onlyKeys(std::span<const char* const>(known.begin(), known.size()));
}

// Reports the first member that is not in the list. Missing members are not noticed here; the
// required reads find those.
void DataReader::onlyKeys(std::span<const char* const> known) const {
    if (!node_->is_object())
        fail("expected an object");
    for (auto it = node_->begin(); it != node_->end(); ++it) {
        bool found = false;
        for (const char* k : known)
            found = found || it.key() == k;
        if (!found)
            fail(at(it.key().c_str()), "unknown entry");
    }
}

nlohmann::json readJsonFile(const std::string& file) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing file passes this test and is reported
    // by the stream below. Folders are caught here because on some platforms a stream opens them
    // without complaint.
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status))
        throw DataError(file + ": is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DataError(file + ": cannot be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw DataError(file + ": cannot be read");
    return parseJsonText(text, file);
}

nlohmann::json parseJsonText(std::string_view text, const std::string& file) {
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file + ": not valid JSON: " + e.what());
    }
}

}  // namespace game
