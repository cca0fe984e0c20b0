#pragma once
// Handles that turn empty when their target is destroyed. Objects and components own a
// LifeToken; a Ref keeps the token alive (not the target) and checks it on every access.
// Debug and sanitizer builds stop at -> or * on an empty handle, naming what it pointed at;
// release builds do not check there (use get() or the bool test where a target may be gone).
#include <memory>
#ifndef NDEBUG
#include <string>
#endif

namespace ew {

struct LifeToken {
    bool alive = true;
#ifndef NDEBUG
    std::string what;  // what the target was, set when it goes
#endif
};

// Stops the program: -> or * on a handle whose target is gone (or that was never set).
[[noreturn]] void emptyRefAccess(const LifeToken* token);

// Base for anything a Ref can point at.
class Tracked {
  public:
    Tracked() : token_(std::make_shared<LifeToken>()) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { token_->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    bool alive() const { return token_->alive; }

  protected:
    void markDead() { token_->alive = false; }

  private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target != nullptr)
            token_ = target->lifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* checked() const {
#ifndef NDEBUG
        if (get() == nullptr)
            emptyRefAccess(token_.get());
#endif
        return get();
    }

    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace ew
