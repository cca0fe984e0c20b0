#pragma once
// Position, rotation and scale of an object relative to its parent, with world-space views.
// World values are computed from the parent chain on demand and kept until something on the
// chain changes (the same values, read again without the walk).
#include <bit>
#include <cstdint>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace ew {

class Object;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    Object& object() const { return *owner_; }
    Transform* parent() const { return parent_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        changed();
        plain_ = isPlain();
    }
    void setLocalRotation(const Quat& r) {
        localRotation_ = r;
        changed();
        plain_ = isPlain();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        changed();
        plain_ = isPlain();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    void setPositionAndRotation(const Vec3& world, const Quat& rotation);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDeg, Space space = Space::Self);
    void rotate(const Vec3& axis, float deg, Space space = Space::Self);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3::up());

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }
    Mat4 localToWorldMatrix() const;

    // Grows on every local change of this transform; physics uses it to spot moved objects.
    unsigned version() const { return version_; }
    // The engine's move clock (Engine::moveClock) at the latest change of this transform, of one
    // above it, or of its parent: never older than any of those changes.
    std::uint64_t movedAt() const { return movedAt_; }
    // Stamps this transform and all below it with the clock now; the object system calls it when
    // the object changes parent.
    void markMoved();

  private:
    friend class Object;
    enum Known : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    void changed() {
        ++version_;
        markMoved();
        forget();
    }
    // No move, turn or stretch of its own (a +0 position, a turn by nothing, a scale of 1): a
    // point passes through unchanged but for zeros, which the sum with the position makes +0.
    bool isPlain() const {
        const Quat& q = localRotation_;
        return std::bit_cast<std::uint32_t>(localPosition_.x) == 0 &&
               std::bit_cast<std::uint32_t>(localPosition_.y) == 0 &&
               std::bit_cast<std::uint32_t>(localPosition_.z) == 0 && q.x == 0 && q.y == 0 &&
               q.z == 0 && q.w == 1 && localScale_ == Vec3{1, 1, 1};
    }
    void stampSubtree(std::uint64_t now);
    // Drops the kept world values of this transform and of all below it.
    void forget() {
        if (keeps_)
            forgetSubtree();
    }
    void forgetSubtree();
    void keep(Known what) const;

    Object* owner_;
    Transform* parent_ = nullptr;  // the parent object's, kept by Object: one load up the chain
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    bool plain_ = true;
    unsigned version_ = 0;
    // Whenever this equals the clock now, so does the stamp of every transform below.
    std::uint64_t movedAt_ = 0;
    // Kept world values; known_ says which are current. keeps_ is set where this transform or
    // one below keeps a value, and then on its parent too.
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    mutable std::uint8_t known_ = 0;
    mutable bool keeps_ = false;
};

}  // namespace ew
