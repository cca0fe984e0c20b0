#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderRegistry.h"

namespace ew {

namespace {
std::size_t gLiveCopies = 0;
}

MeshRenderer::~MeshRenderer() {
    RenderRegistry::renderers().remove(slot_, [](MeshRenderer& r) -> int& { return r.slot_; });
}

void MeshRenderer::buildMesh() const {
    if (build_) {
        // Taken out first: a builder that asks for this renderer's mesh sees it empty, not
        // itself.
        made_ = std::move(build_);
        build_ = nullptr;
        mesh_ = made_();
        watch_ = mesh_ != nullptr;
        uploadSeen_ = kNotSeen;
        return;
    }
    if (mesh_ == nullptr) {
        watch_ = false;
        return;
    }
    if (mesh_->hollow()) {
        if (!mesh_->gpu.wanted)
            return;
        // Another renderer needs the arrays: made again, and kept from now on.
        watch_ = false;
        mesh_.reset();
        mesh_ = made_();
        return;
    }
    if (mesh_->gpu.handle == nullptr)
        return;
    // A renderer holds the buffers. Hollowed in a later frame than the one that saw them, so
    // nothing drawn in that frame still points at the arrays.
    const std::uint64_t frame = engine().time().frameCount;
    if (uploadSeen_ == kNotSeen) {
        uploadSeen_ = frame;
        return;
    }
    if (frame != uploadSeen_)
        mesh_ = mesh_->hollowed();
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
