#pragma once
// Materials: a shader kind and named properties the shaders read ("_Color", "_RimColor",
// "_SliceAmount", "_MainTex" with its offset and scale...). Properties live in a small flat
// list; names resolve once to ids (Material::propertyId) so per-frame code passes ints.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec.h"
#include "platform/render/Texture.h"

namespace ew {

enum class ShaderKind : std::uint8_t {
    Lit,       // directional light, ambient, fog, rim
    Unlit,     // colour x texture x vertex colour, fogged
    Dissolve,  // lit, cut away where the noise mask is below "_SliceAmount", glowing edge
    Particle,  // billboards (used by particle systems)
    Sky,       // unlit, unfogged, behind everything
};

enum class BlendMode : std::uint8_t { Opaque, Alpha, Additive };

using PropertyId = int;

// Property ids known to the shaders; Material::propertyId returns these for their names.
namespace props {
constexpr PropertyId kColor = 0;          // "_Color": tint, white
constexpr PropertyId kMainTex = 1;        // "_MainTex": texture id, offset, scale
constexpr PropertyId kRimColor = 2;       // "_RimColor": added at grazing angles, black
constexpr PropertyId kRimPower = 3;       // "_RimPower": sharpness of the rim, 2
constexpr PropertyId kSliceAmount = 4;    // "_SliceAmount": 0 intact .. 1 gone
constexpr PropertyId kEdgeColor = 5;      // "_EdgeColor": glow at the dissolve edge
constexpr PropertyId kEdgeWidth = 6;      // "_EdgeWidth": width of that glow in noise units
constexpr PropertyId kEmissionColor = 7;  // "_EmissionColor": added unlit, black
constexpr PropertyId kBuiltinCount = 8;
}  // namespace props

class Material {
  public:
    explicit Material(ShaderKind shader = ShaderKind::Lit, Color color = Color::white());

    // The id of a property name, interned for the process. A scan: resolve at start-up.
    static PropertyId propertyId(std::string_view name);
    static const std::string& propertyName(PropertyId id);

    std::string name;

    ShaderKind shader() const { return shader_; }
    void setShader(ShaderKind kind) { shader_ = kind; }
    BlendMode blend() const { return blend_; }
    void setBlend(BlendMode mode) { blend_ = mode; }
    // Drawn on both sides (leaves, flags, flat wings).
    bool doubleSided = false;

    // Colours; a colour never set reads as (0, 0, 0, 0) unless the shader has a default.
    void setColor(PropertyId id, Color c);
    void setColor(std::string_view name, Color c) { setColor(propertyId(name), c); }
    Color getColor(PropertyId id) const;
    Color getColor(std::string_view name) const { return getColor(propertyId(name)); }
    Color color() const { return getColor(props::kColor); }
    void setColor(Color c) { setColor(props::kColor, c); }

    void setFloat(PropertyId id, float v);
    void setFloat(std::string_view name, float v) { setFloat(propertyId(name), v); }
    float getFloat(PropertyId id) const;  // 0 when never set
    float getFloat(PropertyId id, float fallback) const;
    float getFloat(std::string_view name) const { return getFloat(propertyId(name)); }

    // Texture properties: an image id with an offset and scale applied to the uvs.
    void setTexture(PropertyId id, TextureId texture);
    void setTexture(std::string_view name, TextureId t) { setTexture(propertyId(name), t); }
    TextureId getTexture(PropertyId id) const;  // textures::kWhite when never set
    void setTextureOffset(PropertyId id, Vec2 offset);
    void setTextureOffset(std::string_view name, Vec2 o) { setTextureOffset(propertyId(name), o); }
    Vec2 getTextureOffset(PropertyId id) const;
    Vec2 getTextureOffset(std::string_view name) const {
        return getTextureOffset(propertyId(name));
    }
    void setTextureScale(PropertyId id, Vec2 scale);
    void setTextureScale(std::string_view name, Vec2 s) { setTextureScale(propertyId(name), s); }
    Vec2 getTextureScale(PropertyId id) const;  // (1, 1) when never set
    TextureId mainTexture() const { return getTexture(props::kMainTex); }
    void setMainTexture(TextureId t) { setTexture(props::kMainTex, t); }
    Vec2 mainTextureOffset() const { return getTextureOffset(props::kMainTex); }
    void setMainTextureOffset(Vec2 o) { setTextureOffset(props::kMainTex, o); }

    bool hasProperty(PropertyId id) const { return find(id) != nullptr; }
    std::size_t propertyCount() const { return props_.size(); }

  private:
    enum class Type : std::uint8_t { Color, Float, Texture };
    struct Property {
        PropertyId id;
        Type type;
        TextureId texture;
        float v[4];  // colour rgba, a float in v[0], or texture offset xy and scale zw
    };
    const Property* find(PropertyId id) const;
    Property& slot(PropertyId id, Type type);

    ShaderKind shader_;
    BlendMode blend_ = BlendMode::Opaque;
    std::vector<Property> props_;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(ShaderKind shader = ShaderKind::Lit, Color color = Color::white()) {
    return std::make_shared<Material>(shader, color);
}

}  // namespace ew
