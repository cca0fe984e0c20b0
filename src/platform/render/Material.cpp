/*
 * Stores a material's properties as a short unsorted list that each getter and setter scans by id.
 * Setters go through slot(), which creates or retypes the entry; getters go through find() and
 * fall back to a neutral value when the entry is missing or holds another type. Names become ids
 * through one table shared by all materials, so an id means the same in each of them.
 */
#include "platform/render/Material.h"

namespace ew {

namespace {

// A name's position here is its id, so the order must match the constants in props: "_RimPower"
// sits at index 3, which is kRimPower. Names added at run time follow, the first of them getting
// id 8.
std::vector<std::string>& names() {
    static std::vector<std::string> table = {"_Color",     "_MainTex",      "_RimColor",
                                             "_RimPower",  "_SliceAmount",  "_EdgeColor",
                                             "_EdgeWidth", "_EmissionColor"};
    return table;
}

}  // namespace

Material::Material(ShaderKind shader, Color color) : shader_(shader) {
    props_.reserve(4);
    setColor(props::kColor, color);
}

PropertyId Material::propertyId(std::string_view name) {
    auto& t = names();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == name)
            return static_cast<PropertyId>(i);
    }
    t.emplace_back(name);
    return static_cast<PropertyId>(t.size() - 1);
}

const std::string& Material::propertyName(PropertyId id) {
    // An unknown id needs something that outlives the call to refer to, hence the static empty
    // string.
    static const std::string none;
    const auto& t = names();
    return (id >= 0 && static_cast<std::size_t>(id) < t.size()) ? t[static_cast<std::size_t>(id)]
                                                                : none;
}

const Material::Property* Material::find(PropertyId id) const {
    for (const Property& p : props_) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

// The returned reference holds only until the next property is added, since growing the list can
// move its entries; the setters use it at once.
Material::Property& Material::slot(PropertyId id, Type type) {
    for (Property& p : props_) {
        if (p.id == id) {
            if (p.type != type) {
                // A name reused with another type takes the new type with neutral values.
                p = Property{id, type, textures::kWhite, {0, 0, 1, 1}};
            }
            return p;
        }
    }
    props_.push_back(Property{id, type, textures::kWhite, {0, 0, 1, 1}});
    return props_.back();
}

void Material::setColor(PropertyId id, Color c) {
    Property& p = slot(id, Type::Color);
    p.v[0] = c.r;
    p.v[1] = c.g;
    p.v[2] = c.b;
    p.v[3] = c.a;
}

Color Material::getColor(PropertyId id) const {
    const Property* p = find(id);
    if (p == nullptr || p->type != Type::Color)
        return Color::clear();
    return {p->v[0], p->v[1], p->v[2], p->v[3]};
}

void Material::setFloat(PropertyId id, float v) {
    slot(id, Type::Float).v[0] = v;
}

float Material::getFloat(PropertyId id) const {
    const Property* p = find(id);
    return (p != nullptr && p->type == Type::Float) ? p->v[0] : 0.0f;
}

float Material::getFloat(PropertyId id, float fallback) const {
    const Property* p = find(id);
    return (p != nullptr && p->type == Type::Float) ? p->v[0] : fallback;
}

void Material::setTexture(PropertyId id, TextureId texture) {
    slot(id, Type::Texture).texture = texture;
}

TextureId Material::getTexture(PropertyId id) const {
    const Property* p = find(id);
    return (p != nullptr && p->type == Type::Texture) ? p->texture : textures::kWhite;
}

// Works before setTexture too: slot() then creates the entry with the white texture and scale (1,
// 1), and a later setTexture changes only the image.
void Material::setTextureOffset(PropertyId id, Vec2 offset) {
    Property& p = slot(id, Type::Texture);
    p.v[0] = offset.x;
    p.v[1] = offset.y;
}

Vec2 Material::getTextureOffset(PropertyId id) const {
    const Property* p = find(id);
    return (p != nullptr && p->type == Type::Texture) ? Vec2{p->v[0], p->v[1]} : Vec2{};
}

void Material::setTextureScale(PropertyId id, Vec2 s) {
    Property& p = slot(id, Type::Texture);
    p.v[2] = s.x;
    p.v[3] = s.y;
}

Vec2 Material::getTextureScale(PropertyId id) const {
    const Property* p = find(id);
    return (p != nullptr && p->type == Type::Texture) ? Vec2{p->v[2], p->v[3]} : Vec2{1, 1};
}

}  // namespace ew
