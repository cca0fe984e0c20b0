#pragma once
// A list of callbacks that a control calls (a button's onClick, a slider's onValueChanged).
// Listeners run in the order they were added. One added while the event runs waits for the next
// run; one removed while it runs is not called again, even later in the same run.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace ew::ui {

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = unsigned;

    ListenerId addListener(Listener listener) {
        const ListenerId id = nextId_++;
        // While running, the list must not move: the running listener lives in it.
        (depth_ == 0 ? entries_ : pending_).push_back({id, std::move(listener)});
        return id;
    }
    void removeListener(ListenerId id) {
        for (Entry& e : entries_) {
            if (e.id == id)
                e.id = 0;
        }
        for (Entry& e : pending_) {
            if (e.id == id)
                e.id = 0;
        }
        compactIfIdle();
    }
    void removeAllListeners() {
        for (Entry& e : entries_)
            e.id = 0;
        for (Entry& e : pending_)
            e.id = 0;
        compactIfIdle();
    }
    std::size_t listenerCount() const {
        const auto live = [](const Entry& e) { return e.id != 0; };
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), live) +
                                        std::count_if(pending_.begin(), pending_.end(), live));
    }

    void invoke(Args... args) {
        ++depth_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id != 0 && entries_[i].fn)
                entries_[i].fn(args...);
        }
        --depth_;
        compactIfIdle();
    }

  private:
    struct Entry {
        ListenerId id;  // 0 once removed
        Listener fn;
    };
    void compactIfIdle() {
        if (depth_ != 0)
            return;
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
        for (Entry& e : pending_) {
            if (e.id != 0)
                entries_.push_back(std::move(e));
        }
        pending_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;  // added while running
    ListenerId nextId_ = 1;
    int depth_ = 0;
};

}  // namespace ew::ui
