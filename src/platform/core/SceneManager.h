#pragma once
// Scenes are builders registered by name and build index. Loads happen at the end of the frame:
// every object of the active scene goes, objects kept across loads stay, the builder runs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

class Engine;

class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    // Registering a name or index twice replaces the earlier builder.
    void registerScene(std::string name, int buildIndex, Builder builder);
    bool hasScene(std::string_view name) const;
    std::optional<int> buildIndexOf(std::string_view name) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }

    // False (and a log line) for an unknown scene; otherwise the load happens at frame end.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads at once; for start-up and tests, never from inside a frame (debug and sanitizer
    // builds stop there, naming the scene).
    bool loadSceneNow(std::string_view name);

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneIndex() const { return activeIndex_; }
    bool loadPending() const { return pending_ >= 0; }
    std::uint64_t loadCount() const { return loadCount_; }

  private:
    friend class Engine;
    struct Entry {
        std::string name;
        int buildIndex;
        Builder builder;
    };
    const Entry* find(std::string_view name) const;
    const Entry* find(int buildIndex) const;
    void performPendingLoad();
    void perform(const Entry& entry);

    Engine& engine_;
    std::vector<Entry> scenes_;
    std::string activeName_;
    int activeIndex_ = -1;
    int pending_ = -1;  // index into scenes_
    std::uint64_t loadCount_ = 0;
};

}  // namespace ew
