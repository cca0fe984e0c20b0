#pragma once
// Draws a mesh with a material at its object's transform.
//
// Materials: sharedMaterial() is what the renderer draws, and changing it changes every
// renderer that shares it. material() gives this renderer its own copy the first time it is
// called (later calls return the same copy) and from then on the renderer draws that copy, so
// sharedMaterial() returns it too; the material that was shared stays as it was.
// setMaterial(m) puts a fresh copy of m on this renderer as its own; adoptMaterial puts one
// back without copying. Own copies are freed with the renderer unless someone else holds them.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace ew {

class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr mesh, MaterialPtr material)
        : mesh_(std::move(mesh)), material_(std::move(material)) {}
    ~MeshRenderer() override;

    const MeshPtr& mesh() const {
        if (build_ || watch_)
            buildMesh();
        return mesh_;
    }
    void setMesh(MeshPtr mesh) {
        mesh_ = std::move(mesh);
        build_ = nullptr;
        made_ = nullptr;
        watch_ = false;
    }
    // A mesh made the first time it is asked for: a big ground of which a scene holds several
    // and shows one, or none without a window, costs nothing until it is drawn. Once a renderer
    // holds its buffers the renderer keeps only a hollow copy (the arrays are made again if
    // another renderer asks).
    void setMeshBuilder(std::function<MeshPtr()> build) {
        mesh_.reset();
        build_ = std::move(build);
        made_ = nullptr;
        watch_ = false;
    }

    const MaterialPtr& sharedMaterial() const { return material_; }
    void setSharedMaterial(MaterialPtr material);
    // This renderer's own copy, made on first use (of the shared material, or a default lit
    // material when there is none).
    Material& material();
    // The same, as a handle that can be kept and put back later with setSharedMaterial.
    const MaterialPtr& materialPtr();
    void setMaterial(const Material& source);
    // Puts this very material on the renderer as its own, with no copy: for putting back an
    // own material taken earlier through materialPtr().
    void adoptMaterial(MaterialPtr material);
    bool hasOwnMaterial() const { return ownsMaterial_; }

    // A simpler mesh drawn when the renderer is farther than farDistance (world units) from the
    // camera, to keep the triangle budget; culling still uses the main mesh's bounds.
    MeshPtr farMesh;
    float farDistance = 0;

    bool castShadows = false;  // draws a soft shadow on the ground below
    // Drawn regardless of the camera's view (sky domes, very large grounds).
    bool skipCulling = false;

    // World-space box of the mesh at the current transform; empty without a mesh.
    Bounds worldBounds() const;

    // Own material copies alive in the process (for tests and leak checks).
    static std::size_t liveMaterialCopies();

    void onEnable() override;
    void onDisable() override;

  private:
    MaterialPtr makeOwnCopy(const Material& source);

    void buildMesh() const;

    mutable MeshPtr mesh_;
    mutable std::function<MeshPtr()> build_;
    mutable std::function<MeshPtr()> made_;        // what build_ was, kept to make the arrays again
    mutable bool watch_ = false;                   // made_'s mesh may be hollowed or wanted again
    mutable std::uint64_t uploadSeen_ = kNotSeen;  // the frame that first saw its buffers
    static constexpr std::uint64_t kNotSeen = ~std::uint64_t{0};
    MaterialPtr material_;
    bool ownsMaterial_ = false;
    int slot_ = -1;
};

}  // namespace ew
