/*
 * Registers the renderer while it is enabled, builds a deferred mesh on first request and manages
 * material ownership. ownsMaterial_ decides whether material() may hand out material_ as it stands
 * or must first replace it with a private copy; setSharedMaterial() clears it, so the next
 * material() call copies again.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/RenderRegistry.h"

namespace ew {

namespace {
std::size_t gLiveCopies = 0;
}

MeshRenderer::~MeshRenderer() {
    RenderRegistry::renderers().remove(slot_, [](MeshRenderer& r) -> int& { return r.slot_; });
}

void MeshRenderer::buildMesh() const {
    // Taken out first: a builder that asks for this renderer's mesh sees it empty, not itself.
    const std::function<MeshPtr()> build = std::move(build_);
    // A moved-from std::function has an unspecified state, so only this reset guarantees that
    // mesh() won't build again.
    build_ = nullptr;
    mesh_ = build();
}

std::size_t MeshRenderer::liveMaterialCopies() {
    return gLiveCopies;
}

MaterialPtr MeshRenderer::makeOwnCopy(const Material& source) {
    ++gLiveCopies;
    // The deleter lowers the count when the last handle goes, which may be after the renderer's
    // death.
    return MaterialPtr(new Material(source), [](Material* m) {
        --gLiveCopies;
        delete m;
    });
}

void MeshRenderer::setSharedMaterial(MaterialPtr material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

Material& MeshRenderer::material() {
    return *materialPtr();
}

const MaterialPtr& MeshRenderer::materialPtr() {
    if (!ownsMaterial_) {
        material_ = material_ ? makeOwnCopy(*material_) : makeOwnCopy(Material{});
        ownsMaterial_ = true;
    }
    return material_;
}

void MeshRenderer::setMaterial(const Material& source) {
    material_ = makeOwnCopy(source);
    ownsMaterial_ = true;
}

void MeshRenderer::adoptMaterial(MaterialPtr material) {
    material_ = std::move(material);
    // Adopting null leaves nothing owned, so material() would then make a default copy.
    ownsMaterial_ = material_ != nullptr;
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh_)
        return {};
    return mesh_->bounds().transformed(transform().localToWorldMatrix());
}

void MeshRenderer::onEnable() {
    RenderRegistry::renderers().add(this, slot_);
}

void MeshRenderer::onDisable() {
    RenderRegistry::renderers().remove(slot_, [](MeshRenderer& r) -> int& { return r.slot_; });
}

}  // namespace ew
