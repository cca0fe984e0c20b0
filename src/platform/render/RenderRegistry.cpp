/*
 * Keeps each list as a function-local static, built on its first call, so a component that
 * registers during static initialisation still finds its list ready.
 */
#include "platform/render/RenderRegistry.h"

namespace ew {

ActiveList<MeshRenderer>& RenderRegistry::renderers() {
    static ActiveList<MeshRenderer> list;
    return list;
}
ActiveList<Camera>& RenderRegistry::cameras() {
    static ActiveList<Camera> list;
    return list;
}
ActiveList<Light>& RenderRegistry::lights() {
    static ActiveList<Light> list;
    return list;
}
ActiveList<ParticleSystem>& RenderRegistry::particleSystems() {
    static ActiveList<ParticleSystem> list;
    return list;
}

}  // namespace ew
