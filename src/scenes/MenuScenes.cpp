/*
 * Builds the start-up scene and the main menu scene entirely in code. Small helpers each create
 * one piece (backdrop, consent prompt, a screen) and return a struct of plain pointers to the
 * parts that still need connecting. The two public builders call those helpers, give the pointers
 * to the components that run the menus, and attach the click and slider listeners, all between
 * beginBuild and endBuild. Position carries meaning throughout: the index of a level button or
 * upgrade card is the number passed on when it is clicked, and some parts are found again by child
 * order.
 */
#include "scenes/MenuScenes.h"

#include <array>

#include "ads/AdsManagerWrapper.h"
#include "ads/RemoteValues.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "menus/ChangeOffsetXY.h"
#include "menus/DailyRewardNew.h"
#include "menus/DragonUpgradeScript.h"
#include "menus/EnhanceBar.h"
#include "menus/HrefManager.h"
#include "menus/LevelSelectionScript.h"
#include "menus/MenuManager.h"
#include "menus/TransparencyScript.h"
#include "menus/UserConsentManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowEvents.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CardRow.h"
#include "platform/ui/RichText.h"
#include "scenes/AdsObjects.h"
#include "scenes/AudioSettings.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuUi.h"
#include "scenes/models/DragonModel.h"

namespace game {

namespace {

using ew::Color;
using ew::Object;
using ew::Vec2;
using ew::Vec3;
using ew::ui::TextAlignment;
using namespace menu_ui;

// The web pages of the menus: settings of the scenes.
constexpr const char* kTermsAddress = "https://emberwing.example/terms";
// Goes both into the consent text's link table and into MenuManager, so the prompt and the menu's
// policy button refer to the same page.
constexpr const char* kPrivacyAddress = "https://emberwing.example/privacy";

// The null check covers a pointer that was already null when a listener captured it. It cannot
// notice an object destroyed later, so a captured object has to live as long as the button whose
// listener holds it.
void setActive(Object* o, bool on) {
    if (o != nullptr)
        o->setActive(on);
}

// --- The backdrop: drifting clouds behind a dragon at rest ---

void buildBackdrop(ew::Engine& e, bool withDragon) {
    // Both scenes pass true for withDragon; false leaves just the light, camera, clouds and
    // meadow.
    Object& sun = e.createObject("Sun");
    sun.transform().setRotation(ew::Quat::euler(40, -30, 0));
    sun.addComponent<ew::Light>();

    Object& cam = e.createObject("MenuCamera");
    cam.setTag(ew::Camera::kMainCameraTag);
    // The view runs along +z and tips down slightly, 0.3 over a distance of 7, or about 2.5
    // degrees. The cloud wall at z 40 is therefore 47 in front of the camera, and the dragon at z
    // -1.8 is 5.2 in front.
    cam.transform().setPosition({0, 1.6f, -7});
    cam.transform().lookAt({0, 1.3f, 0});
    auto& camera = cam.addComponent<ew::Camera>();
    camera.fieldOfView = 50;
    camera.clearColor = Color{0.30f, 0.42f, 0.62f, 1};

    // The sky: a wall of clouds far behind, its texture scrolling diagonally.
    Object& sky = e.createObject("Clouds");
    sky.transform().setPosition({0, 6, 40});
    // A plane mesh lies flat, as the meadow below uses it; the quarter turn about x stands this
    // one upright as a wall.
    sky.transform().setRotation(ew::Quat::euler(-90, 0, 0));
    // Unlit, so the sun's angle does not shade the clouds; the meadow uses the Lit kind and does
    // react to it.
    auto cloudMat = std::make_shared<ew::Material>(ew::ShaderKind::Unlit, Color::white());
    cloudMat->setMainTexture(ew::textures::kClouds);
    cloudMat->setTextureScale(ew::props::kMainTex, {3, 2});
    sky.addComponent<ew::MeshRenderer>(
        std::make_shared<ew::Mesh>(ew::Mesh::plane({140, 80}, 1, 1, Color::white())), cloudMat);
    sky.addComponent<ChangeOffsetXY>().speed = 0.02f;

    Object& ground = e.createObject("Meadow");
    auto grass = std::make_shared<ew::Material>(ew::ShaderKind::Lit, Color::white());
    grass->setMainTexture(ew::textures::kGrass);
    grass->setTextureScale(ew::props::kMainTex, {12, 12});
    ground.addComponent<ew::MeshRenderer>(std::make_shared<ew::Mesh>(ew::Mesh::plane(
                                              {120, 120}, 4, 4, Color{0.45f, 0.62f, 0.32f, 1})),
                                          grass);

    if (withDragon) {
        Object& dragon = e.createObject("MenuDragon");
        dragon.transform().setPosition({-1.0f, 0, -1.8f});
        dragon.transform().setRotation(ew::Quat::euler(0, 215, 0));
        models::DragonLook look;
        look.wingspan = 3.4f;
        look.folded = true;
        models::buildDragon(dragon, look);
    }
}

// --- The consent prompt, shared by the start-up scene and the privacy button of the menu ---

struct ConsentUi {
    // Non-owning pointers, needed only until wireConsent has connected them.
    Object* prompt = nullptr;
    ew::ui::Button* yes = nullptr;
    ew::ui::Button* no = nullptr;
};

// Creates the prompt without any behaviour for its buttons: Yes and No do nothing until
// wireConsent has been called with the result. Each scene builds a prompt of its own.
ConsentUi buildConsentPrompt(Object& canvas) {
    ConsentUi ui;
    Panel p = panel(canvas, "TermsPanel", {820, 440}, "Before you fly");
    // A panel has two parts: root is the object that gets shown or hidden as a whole, while box is
    // the parent for the contents.
    ui.prompt = p.root;
    ew::ui::UIRect& textRect =
        ew::ui::makeElement(*p.box, "TermsText", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {-80, 170}});
    auto& text = textRect.object().addComponent<ew::ui::RichText>();
    text.fontSize = 26;
    text.color = colors::kSoftText;
    text.alignment = TextAlignment::UpperCenter;
    text.setMarkup(
        "Emberwing shows ads, which may use data about your device.\n"
        "Please read our <a href=\"terms\">Terms of Use</a> and "
        "<a href=\"privacy\">Privacy Policy</a>.\n"
        "Do you agree to personalised ads?");
    auto& links = textRect.object().addComponent<HrefManager>();
    // The keys must equal the href values in the markup above. When a link is added or renamed,
    // both places have to change together.
    links.hyperLinkDetails = {{"terms", kTermsAddress}, {"privacy", kPrivacyAddress}};
    ui.yes =
        &button(*p.box, "YesButton", "Yes", at({0.5f, 1}, {-150, -80}, {240, 84}), colors::kGreen);
    ui.no = &button(*p.box, "NoButton", "No", at({0.5f, 1}, {150, -80}, {240, 84}), colors::kGrey);
    return ui;
}

// Adds the consent component to the owner and routes both buttons to it. The component is returned
// because each scene still has one field of its own to set: Background at start-up, PrivacyButton
// in the main menu. The ui must come from buildConsentPrompt, since yes and no are dereferenced
// unchecked.
UserConsentManager& wireConsent(Object& owner, const ConsentUi& ui) {
    auto& consent = owner.addComponent<UserConsentManager>();
    consent.TermsPanel = ui.prompt;
    onClick(*ui.yes, consent, [](UserConsentManager& c) { c.OnClickYes(); });
    onClick(*ui.no, consent, [](UserConsentManager& c) { c.OnClickNo(); });
    return consent;
}

// --- Main menu pieces ---

ew::ui::Text& counter(Object& parent, const std::string& name, const char* sprite, Color tint,
                      const std::string& key, Vec2 anchor, Vec2 position) {
    // Makes a badge with an icon at the left and a number beside it. With a key, the label also
    // gets a SavedNumberText for that key. With an empty key the text stays "0" until someone else
    // writes it, so the caller has to pass the returned label on, as the upgrade screen does with
    // its store.
    ew::ui::Image& back = image(parent, name + "Badge", at(anchor, position, {190, 60}),
                                Color{0, 0, 0, 0.45f}, "pill");
    // Decorative images switch raycastTarget off so that they do not catch clicks meant for
    // something else.
    back.raycastTarget = false;
    image(back.object(), "Icon", at({0, 0.5f}, {34, 0}, {46, 46}), tint, sprite).raycastTarget =
        false;
    // The label stretches over the badge but is 60 narrower and shifted right by 24. In the 190
    // wide badge it runs from 54 to 184, which leaves the left end to the icon.
    ew::ui::Text& t =
        label(back.object(), name, "0", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {24, 0}, {-60, 0}}, 30,
              TextAlignment::MiddleCenter);
    if (!key.empty())
        t.object().addComponent<SavedNumberText>().key = key;
    return t;
}

// Pointers for the wiring step only. The struct owns nothing and is gone once the scene builder
// returns.
struct MainScreen {
    Object* root = nullptr;
    ew::ui::Button *play = nullptr, *upgrade = nullptr, *coins = nullptr, *settings = nullptr,
                   *moreApps = nullptr, *privacyPolicy = nullptr, *privacyChoices = nullptr;
    Object* buttons = nullptr;  // the column of big buttons
};

// Lays out the main screen and leaves its buttons unconnected, apart from Drive, which gets its
// listener here. The other buttons are wired in buildMainMenuScene, after the components they call
// exist.
MainScreen buildMainScreen(Object& canvas) {
    MainScreen m;
    m.root = &screen(canvas, "TTCScreen", "");
    Object& s = *m.root;
    // The title, the tagline and the coin badge all measure their y from kBannerStrip, which keeps
    // the strip at the top edge free. New items at the top need the same offset.
    ew::ui::Text& title =
        label(s, "GameTitle", "EMBERWING", at({0, 0}, {380, kBannerStrip + 90}, {640, 110}), 92);
    title.color = colors::kGold;
    image(s, "TaglineBack", at({0, 0}, {380, kBannerStrip + 165}, {560, 50}), Color{0, 0, 0, 0.35f},
          "pill")
        .raycastTarget = false;
    label(s, "Tagline", "Ride the fire. Burn the towers.",
          at({0, 0}, {380, kBannerStrip + 165}, {640, 50}), 28)
        .color = Color{1, 0.95f, 0.85f, 1};
    counter(s, "MenuCoins", "coin", colors::kGold, "coins", {0, 0}, {140, kBannerStrip + 250});

    // The column of big buttons. Another mode's button goes into this column too, below the
    // others (its rows are 104 px apart, starting at y 0).
    Object& column =
        ew::ui::makeElement(s, "MainButtons", at({1, 0.5f}, {-250, 10}, {380, 480})).object();
    m.buttons = &column;
    // Row 0 is placed at y 52 and row 3 at 52 + 312 = 364. Buttons are 88 high, so 16 stays free
    // between neighbours.
    auto row = [&column](int i) { return at({0.5f, 0}, {0, 52 + 104.0f * i}, {360, 88}); };
    m.play = &button(column, "PlayButton", "Play", row(0), colors::kGold);
    m.upgrade = &button(column, "UpgradeButton", "Upgrades", row(1), colors::kGreen);
    m.coins = &button(column, "FreeCoinsButton", "+50 coins (video)", row(2), colors::kBlue);
    // The driving mode.
    button(column, "DriveButton", "Drive", row(3), colors::kRed).onClick.addListener([&canvas] {
        // The canvas is captured by reference. It is an ancestor of this button, and the engine is
        // asked for through it only at the click.
        canvas.engine().scenes().loadScene(scene_names::kDrivingSelection);
    });

    // Small buttons along the bottom.
    auto small = [&s](const char* name, const char* text, float x) {
        return &button(s, name, text, at({0, 1}, {x, -60}, {230, 62}), colors::kGrey);
    };
    m.settings = small("SettingsButton", "Settings", 150);
    m.moreApps = small("MoreAppsButton", "More games", 400);
    m.privacyPolicy = small("PrivacyPolicyButton", "Privacy policy", 650);
    m.privacyChoices = small("PrivacyButton", "Ad choices", 900);
    // Starts hidden, and no code here shows it again. The object is handed to the consent
    // component as its PrivacyButton.
    m.privacyChoices->object().setActive(false);
    return m;
}

// The button at position i in levels belongs to entry i of the level catalog.
struct LevelScreen {
    Object* root = nullptr;
    LevelSelectionScript* script = nullptr;
    std::vector<ew::ui::Button*> levels;
    ew::ui::Button *back = nullptr, *unlock = nullptr, *watch = nullptr, *close = nullptr;
};

// Makes one button per catalog entry, so a new level in the catalog gets its button without a
// change here. The script's references are filled in along the way; the clicks are connected by
// buildMainMenuScene.
LevelScreen buildLevelScreen(Object& canvas) {
    LevelScreen l;
    l.root = &screen(canvas, "LevelSelection", "Choose your level");
    Object& s = *l.root;
    l.script = &s.addComponent<LevelSelectionScript>();
    l.back = &backButton(s, "LevelsBackButton");
    const std::vector<LevelData>& levels = levelCatalog();
    const auto count = static_cast<int>(levels.size());
    const std::array<Color, 5> tints = {
        Color{0.36f, 0.62f, 0.30f, 1}, Color{0.30f, 0.50f, 0.75f, 1}, Color{0.78f, 0.55f, 0.25f, 1},
        Color{0.55f, 0.62f, 0.72f, 1}, Color{0.70f, 0.28f, 0.22f, 1}};
    for (int i = 0; i < count; ++i) {
        // Centres the row for whatever number of levels there is. Five levels give x = -440, -220,
        // 0, 220 and 440, three give -220, 0 and 220. With buttons 190 wide, a step of 220 leaves
        // gaps of 30.
        const float x = (static_cast<float>(i) - (static_cast<float>(count) - 1) * 0.5f) * 220;
        const std::string n = std::to_string(i + 1);
        ew::ui::Button& b = button(s, "LevelButton" + n, "", at({0.5f, 0.5f}, {x, -10}, {190, 250}),
                                   Color::white(), "rounded_rect");
        // Child 0: the lock mark, between the level's number and its name.
        lockMark(b.object(), "Lock", 60).getComponent<ew::ui::UIRect>()->anchoredPosition = {0, 32};
        // The tints repeat after five levels, so a sixth would take the first colour again instead
        // of reading past the array.
        ew::ui::Image& art =
            image(b.object(), "Art", at({0.5f, 0}, {0, 70}, {150, 100}),
                  tints[static_cast<std::size_t>(i) % tints.size()], "rounded_rect");
        art.raycastTarget = false;
        label(art.object(), "Number", n, stretch(), 64);
        label(b.object(), "Name", levels[static_cast<std::size_t>(i)].name,
              {{0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-16, 40}}, 22)
            .color = Color{0.15f, 0.12f, 0.2f, 1};
        // Filled in the same pass as l.levels, so one index means the same level in both lists.
        l.script->LevelImages.emplace_back(&b.object());
        l.levels.push_back(&b);
    }
    l.unlock = &button(s, "UnlockLevelButton", "Unlock the next level",
                       at({0.5f, 1}, {0, -90}, {440, 80}), colors::kBlue);
    Panel offer = panel(s, "UnlockPanel", {640, 320}, "Unlock a level");
    label(*offer.box, "Offer", "Watch a short video to unlock the next level?",
          {{0, 0}, {1, 0}, {0.5f, 0}, {0, 110}, {-60, 80}}, 28)
        .color = colors::kSoftText;
    l.watch = &button(*offer.box, "WatchUnlockVideoButton", "Watch",
                      at({0.5f, 1}, {-130, -70}, {220, 80}), colors::kGold);
    l.close = &button(*offer.box, "CloseUnlockButton", "Not now",
                      at({0.5f, 1}, {130, -70}, {220, 80}), colors::kGrey);
    // The script keeps the offer panel, and buildMainMenuScene reads it back from there to connect
    // the "Not now" button.
    l.script->watchVideoToUnlockPanel = offer.root;
    ew::ui::Image& notice = image(s, "NoVideoText", at({0.5f, 1}, {0, -190}, {640, 70}),
                                  Color{0.1f, 0.08f, 0.12f, 0.9f}, "pill");
    notice.raycastTarget = false;
    label(notice.object(), "Text", "No video available right now. Try again later.", stretch(), 26);
    // Hidden from the start; the script receives the object as its noVideoText.
    notice.object().setActive(false);
    l.script->noVideoText = notice.object();
    return l;
}

struct CardSpec {
    const char* name;
    const char* sprite;
    const char* stat;
    // Fractions of the full bar, from 0 to 1. Keep before smaller than after: the before bar is
    // drawn on top and would otherwise hide the gain.
    float before, after;  // bar fills
};
// The order is significant. A card's position here selects its entry in the store's RequiredXP
// list and is the number passed to UpgradeDragon, so swapping two rows changes which upgrade a
// card buys. A new row also needs a coin cost and an experience requirement in the store.
constexpr CardSpec kCards[] = {
    {"Sharper Fangs", "fang", "Bite", 0.45f, 0.75f},
    {"Heavier Tail", "tail", "Tail whip", 0.40f, 0.70f},
    {"Hotter Flame", "flame", "Fire", 0.50f, 0.85f},
    {"Tougher Scales", "shield", "Defence", 0.35f, 0.80f},
};

struct UpgradeScreenUi {
    Object* root = nullptr;
    DragonUpgradeScript* store = nullptr;
    ew::ui::Button *back = nullptr, *forward = nullptr, *previous = nullptr;
};

// Builds one card per kCards entry and registers each with the store component. The store is added
// before the loop because the cards print its experience requirements.
UpgradeScreenUi buildUpgradeScreen(Object& canvas) {
    UpgradeScreenUi u;
    u.root = &screen(canvas, "UpgradeScreen", "Dragon upgrades");
    Object& s = *u.root;
    u.back = &backButton(s, "UpgradeBackButton");
    u.store = &s.addComponent<DragonUpgradeScript>();
    // The empty key leaves out SavedNumberText on both counters; the labels go to the store
    // instead.
    u.store->CoinText = counter(s, "CoinText", "coin", colors::kGold, "", {1, 0.5f}, {-130, -60});
    u.store->XpText =
        counter(s, "XpText", "star", Color{0.6f, 0.85f, 1, 1}, "", {1, 0.5f}, {-130, 20});

    Object& rowObject =
        ew::ui::makeElement(s, "Cards", at({0.5f, 0.5f}, {0, 40}, {480, 420})).object();
    auto& row = rowObject.addComponent<ew::ui::CardRow>();
    // All cards are created at the same centre point, so the spacing is left to the row. A pitch
    // of 560 is 80 more than the card width of 480.
    row.pitch = 560;
    for (std::size_t i = 0; i < std::size(kCards); ++i) {
        const CardSpec& cardSpec = kCards[i];
        const std::string n = std::to_string(i);
        ew::ui::Image& cardImage =
            image(rowObject, "Card" + n, at({0.5f, 0.5f}, {0, 0}, {480, 420}), colors::kPanel,
                  "rounded_rect");
        Object& card = cardImage.object();
        // Child 0: the upgrade button with its cost text; child 1: the experience lock.
        ew::ui::Button& buy = button(card, "UpgradeButton" + n, "",
                                     at({0.5f, 1}, {0, -56}, {300, 76}), colors::kGold);
        ew::ui::Text& costText = label(buy.object(), "CostText", "", stretch(), 28);
        ew::ui::Text& owned = label(buy.object(), "Owned", "Owned", stretch(), 28);
        owned.color = colors::kGold;
        // The cost and the "Owned" text both stretch over the whole button and would overlap if
        // shown together. OwnedMark is given both objects.
        auto& ownedMark = buy.object().addComponent<OwnedMark>();
        ownedMark.cost = costText.object();
        ownedMark.mark = owned.object();
        // Lies over the upgrade button at the same spot, and is wider, 420 against 300. Unlike the
        // decorative images its raycastTarget is not switched off, so while it is active it can
        // take the clicks aimed at the button beneath.
        Object& xpLock = image(card, "XPLock" + n, at({0.5f, 1}, {0, -56}, {420, 76}),
                               Color{0, 0, 0, 0.5f}, "pill")
                             .object();
        lockMark(xpLock, "Lock", 56).getComponent<ew::ui::UIRect>()->anchoredPosition = {-160, 0};
        // RequiredXP is read by card index, so it must hold an entry for each card by the time the
        // store component has been added.
        label(xpLock, "Needs", "Needs " + std::to_string(u.store->RequiredXP[i]) + " XP", stretch(),
              26);
        label(card, "Name", cardSpec.name, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 18}, {-30, 50}}, 34)
            .color = colors::kGold;
        image(card, "Art", at({0.5f, 0}, {0, 150}, {140, 140}), Color::white(), cardSpec.sprite)
            .raycastTarget = false;
        label(card, "Stat", cardSpec.stat, at({0, 0}, {110, 262}, {160, 36}), 24,
              TextAlignment::MiddleLeft);
        // The bar: green is the upgraded strength, red (child 0) the present one over it.
        ew::ui::Image& green =
            image(card, "StatBar", {{0, 0}, {0, 0}, {0, 0.5f}, {200, 262}, {240, 22}},
                  colors::kGreen, "pill");
        green.fillMethod = ew::ui::FillMethod::Horizontal;
        green.setFillAmount(cardSpec.after);
        green.raycastTarget = false;
        // Stretched over the green bar, so both fills measure against the same 240 width. For the
        // first card green reaches 0.75 * 240 = 180 and red 0.45 * 240 = 108; the 72 of green
        // still visible is the gain.
        ew::ui::Image& red = image(green.object(), "Base", stretch(), colors::kRed, "pill");
        red.fillMethod = ew::ui::FillMethod::Horizontal;
        red.setFillAmount(cardSpec.before);
        red.raycastTarget = false;
        green.object().addComponent<EnhanceBar>();
        // Appended in kCards order. Both the click wiring and checkStoreLists go by this list.
        u.store->UpdateObjects.emplace_back(&card);
    }
    u.previous = &button(s, "PreviousCardButton", "", at({0.5f, 0.5f}, {-340, 40}, {90, 90}),
                         colors::kGrey, "circle");
    image(u.previous->object(), "Arrow", at({0.5f, 0.5f}, {0, 0}, {48, 48}), colors::kText,
          "arrow_left")
        .raycastTarget = false;
    u.forward = &button(s, "NextCardButton", "", at({0.5f, 0.5f}, {340, 40}, {90, 90}),
                        colors::kGrey, "circle");
    image(u.forward->object(), "Arrow", at({0.5f, 0.5f}, {0, 0}, {48, 48}), colors::kText, "arrow")
        .raycastTarget = false;
    return u;
}

// Called by the main menu builder only; the start-up scene does not create this object.
void addKeeper(ew::Engine& e) {
    e.createObject("XPManager").addComponent<XPManagerScript>();
}

}  // namespace

// Compares lengths only, not the values in the lists. Returns nothing when all three agree,
// otherwise a message with all three counts: 4 cards with 3 coin costs and 4 requirements gives
// "the upgrade store has 4 cards, 3 coin costs and 4 experience requirements".
std::optional<std::string> checkStoreLists(const DragonUpgradeScript& store) {
    const std::size_t cards = store.UpdateObjects.size();
    if (store.RequiredCoins.size() != cards || store.RequiredXP.size() != cards) {
        return "the upgrade store has " + std::to_string(cards) + " cards, " +
               std::to_string(store.RequiredCoins.size()) + " coin costs and " +
               std::to_string(store.RequiredXP.size()) + " experience requirements";
    }
    return std::nullopt;
}

// Returns nothing when there is one button per level. The size is cast to int so that it is
// compared with the signed level count as the same type.
std::optional<std::string> checkLevelButtons(const LevelSelectionScript& selection, int levels) {
    if (static_cast<int>(selection.LevelImages.size()) != levels) {
        return "the level selection has " + std::to_string(selection.LevelImages.size()) +
               " buttons for " + std::to_string(levels) + " levels";
    }
    return std::nullopt;
}

// Builds the services that outlast this scene, then a title picture with the consent prompt over
// it. No listener here loads the next scene; the prompt's two buttons lead to UserConsentManager.
void buildStartupScene(ew::Engine& e) {
    e.beginBuild();
    // The ads manager and the remote values live here and survive every later scene.
    buildAdsManager(e);
    buildRemoteValues(e).iniliaze();
    buildBackdrop(e, true);

    ew::ui::Canvas& canvas = ew::ui::makeCanvas(e, "StartupCanvas");
    canvas.scaleMode = ew::ui::ScaleMode::Fit;  // the whole layout in any window shape
    // Title and loading text share this one parent, so the consent component can be given the
    // whole backdrop as a single object. It is created before the prompt, because later siblings
    // are drawn over earlier ones.
    Object& background = ew::ui::makeElement(canvas.object(), "Background", stretch()).object();
    image(background, "Shade", stretch(), Color{0.05f, 0.03f, 0.08f, 0.35f}).raycastTarget = false;
    label(background, "GameTitle", "EMBERWING", at({0.5f, 0.5f}, {0, -60}, {900, 140}), 110).color =
        colors::kGold;
    label(background, "Loading", "Getting the dragons ready...", at({0.5f, 1}, {0, -80}, {800, 50}),
          28)
        .color = colors::kSoftText;

    const ConsentUi ui = buildConsentPrompt(canvas.object());
    UserConsentManager& consent = wireConsent(canvas.object(), ui);
    consent.Background = background;
    e.endBuild();
}

// Works in three stages: create all screens and panels, add the components and fill in their
// references, then attach the listeners. The order matters because listeners need the components,
// and the components need the objects.
void buildMainMenuScene(ew::Engine& e) {
    e.beginBuild();
    addKeeper(e);
    buildBackdrop(e, true);

    ew::ui::Canvas& canvas = ew::ui::makeCanvas(e, "MenuCanvas");
    canvas.scaleMode = ew::ui::ScaleMode::Fit;
    Object& root = canvas.object();

    MainScreen main = buildMainScreen(root);
    LevelScreen levels = buildLevelScreen(root);
    UpgradeScreenUi upgrade = buildUpgradeScreen(root);
    // Each screen fades with the opacity slider.
    for (Object* s : {main.root, levels.root, upgrade.root})
        s->addComponent<ew::ui::CanvasGroup>();

    Object& loading = ew::ui::makeElement(root, "Loading", stretch()).object();
    // This shade keeps its raycastTarget, unlike the one in the start-up scene, so while Loading
    // is shown clicks stop here instead of reaching the screens below.
    image(loading, "Shade", stretch(), Color{0.04f, 0.03f, 0.07f, 0.96f});
    label(loading, "Text", "Loading...", at({0.5f, 0.5f}, {0, 0}, {600, 90}), 56).color =
        colors::kGold;

    Panel exit = panel(root, "ExitPanel", {600, 300}, "Leave Emberwing?");
    ew::ui::Button& exitYes = button(*exit.box, "ExitYesButton", "Yes",
                                     at({0.5f, 1}, {-130, -80}, {220, 84}), colors::kRed);
    ew::ui::Button& exitNo = button(*exit.box, "ExitNoButton", "No",
                                    at({0.5f, 1}, {130, -80}, {220, 84}), colors::kGrey);

    Panel firstStart = panel(root, "FirstStartPanel", {680, 340}, "Welcome, rider!");
    image(*firstStart.box, "Coin", at({0.5f, 0}, {-250, 150}, {72, 72}), colors::kGold, "coin")
        .raycastTarget = false;
    label(*firstStart.box, "Text", "50 coins for your first flight",
          at({0.5f, 0}, {50, 150}, {520, 60}), 30);
    ew::ui::Button& firstOk = button(*firstStart.box, "FirstStartOkButton", "Thanks!",
                                     at({0.5f, 1}, {0, -70}, {260, 84}), colors::kGreen);

    Panel daily = panel(root, "DailyRewardPanel", {680, 340}, "Daily gift");
    image(*daily.box, "Coin", at({0.5f, 0}, {-250, 150}, {72, 72}), colors::kGold, "coin")
        .raycastTarget = false;
    label(*daily.box, "Text", "+50 coins. Come back tomorrow!", at({0.5f, 0}, {50, 150}, {520, 60}),
          30);
    ew::ui::Button& dailyOk = button(*daily.box, "DailyOkButton", "Collect",
                                     at({0.5f, 1}, {0, -70}, {260, 84}), colors::kGreen);

    Panel settings = panel(root, "SettingsPanel", {760, 520}, "Settings");
    ew::ui::Slider& music = slider(*settings.box, "MusicSlider", "Music", {0, 130});
    ew::ui::Slider& effects = slider(*settings.box, "EffectsSlider", "Effects", {0, 210});
    ew::ui::Slider& opacity = slider(*settings.box, "OpacitySlider", "Menu opacity", {0, 290});
    ew::ui::Toggle& fullScreen = toggle(*settings.box, "FullScreenToggle", "Full screen", {0, 370});
    ew::ui::Button& settingsClose = button(*settings.box, "SettingsCloseButton", "Done",
                                           at({0.5f, 1}, {0, -56}, {240, 76}), colors::kGreen);

    // A second prompt, separate from the start-up one, so that the "Ad choices" button can open it
    // from the menu.
    const ConsentUi consentUi = buildConsentPrompt(root);

    // --- Components ---
    Object& menuObject = e.createObject("MenuManager");
    auto& menu = menuObject.addComponent<MenuManager>();
    menu.TTCScreen = main.root;
    menu.LevelSelection = levels.root;
    menu.UpgradeScreen = upgrade.root;
    menu.Loading = loading;
    menu.ExitPanel = exit.root;
    // The first-start panel goes to MenuManager under the name rewardPanel. The daily gift panel
    // is a different one and goes to DailyRewardNew below.
    menu.rewardPanel = firstStart.root;
    menu.PrivacyPolicyAddress = kPrivacyAddress;
    // Leaves the main screen as the one visible at first. The hidden screens can still be wired
    // below, because that goes through pointers kept from the build and not through a search.
    levels.root->setActive(false);
    upgrade.root->setActive(false);
    loading.setActive(false);

    auto& reward = e.createObject("DailyReward").addComponent<DailyRewardNew>();
    reward.DailyRwdPanel = daily.root;

    UserConsentManager& consent = wireConsent(menuObject, consentUi);
    consent.PrivacyButton = main.privacyChoices->object();

    // The opacity slider sits in the settings panel, which is a sibling of the three screens given
    // a CanvasGroup above, not a child of one.
    auto& transparency = root.addComponent<TransparencyScript>();
    transparency.slider = opacity;

    // A mismatch is logged and the build carries on, so the menu still appears.
    if (auto problem = checkStoreLists(*upgrade.store))
        ew::Log::error("MainMenu: " + *problem);
    if (auto problem = checkLevelButtons(*levels.script, static_cast<int>(levelCatalog().size())))
        ew::Log::error("MainMenu: " + *problem);

    // --- Wiring ---
    onClick(*main.play, menu, [](MenuManager& m) { m.ToLevelSelection(); });
    onClick(*main.upgrade, menu, [](MenuManager& m) { m.ToUpgradeScreen(); });
    onClick(*main.coins, menu, [](MenuManager& m) { m.WatchVideo(); });
    onClick(*main.moreApps, menu, [](MenuManager& m) { m.onMoreAppsLink(); });
    onClick(*main.privacyPolicy, menu, [](MenuManager& m) { m.OpenPrivacyPolicy(); });
    // Goes to the consent component of this scene, which opens the prompt built above.
    onClick(*main.privacyChoices, consent, [](UserConsentManager& c) { c.OpenTermsPanel(); });
    // A copy of the pointer is captured because the Panel struct is a local that no longer exists
    // when a click arrives.
    Object* settingsRoot = settings.root;
    main.settings->onClick.addListener([settingsRoot] { setActive(settingsRoot, true); });
    settingsClose.onClick.addListener([settingsRoot] { setActive(settingsRoot, false); });

    for (std::size_t i = 0; i < levels.levels.size(); ++i) {
        // Captured by value, so each button keeps its own number. It counts from 0: the button
        // named LevelButton1 calls ToGamePlay(0).
        const int index = static_cast<int>(i);
        onClick(*levels.levels[i], menu, [index](MenuManager& m) { m.ToGamePlay(index); });
    }
    onClick(*levels.back, menu, [](MenuManager& m) { m.ToMainMenu(); });
    onClick(*levels.unlock, *levels.script,
            [](LevelSelectionScript& s) { s.OpenLevelUnlockPanel(); });
    onClick(*levels.watch, *levels.script, [](LevelSelectionScript& s) { s.WatchVideo(); });
    Object* offerRoot = levels.script->watchVideoToUnlockPanel.get();
    levels.close->onClick.addListener([offerRoot] { setActive(offerRoot, false); });

    onClick(*upgrade.back, menu, [](MenuManager& m) { m.ToMainMenu(); });
    onClick(*upgrade.forward, *upgrade.store, [](DragonUpgradeScript& s) { s.onForward(); });
    onClick(*upgrade.previous, *upgrade.store, [](DragonUpgradeScript& s) { s.onBack(); });
    for (std::size_t i = 0; i < upgrade.store->UpdateObjects.size(); ++i) {
        Object& card = *upgrade.store->UpdateObjects[i];
        const int num = static_cast<int>(i);
        // Relies on the upgrade button being child 0 of its card. Anything created on a card
        // before that button would shift it, and the component lookup would no longer find a
        // Button to dereference. The number counts from 0, so the flame card passes 2.
        onClick(*card.child(0).getComponent<ew::ui::Button>(), *upgrade.store,
                [num](DragonUpgradeScript& s) { s.UpgradeDragon(num); });
    }

    onClick(exitYes, menu, [](MenuManager& m) { m.onExitYes(); });
    onClick(exitNo, menu, [](MenuManager& m) { m.onExitNo(); });
    Object* firstRoot = firstStart.root;
    firstOk.onClick.addListener([firstRoot] { setActive(firstRoot, false); });
    Object* dailyRoot = daily.root;
    // "Collect" only closes the panel; this listener adds no coins. The same holds for the
    // first-start button above.
    dailyOk.onClick.addListener([dailyRoot] { setActive(dailyRoot, false); });

    // Settings: the saved volumes and the window's full-screen switch.
    ew::AudioMixer* mixer = e.system<ew::AudioMixer>();
    // A volume never saved counts as 1, full. The sliders are set without notifying, so opening
    // the menu does not write the settings back.
    music.setValueWithoutNotify(ew::settings().getFloat(audio_settings::kMusicKey, 1));
    effects.setValueWithoutNotify(ew::settings().getFloat(audio_settings::kEffectsKey, 1));
    ew::Ref<ew::ui::Slider> musicRef(music), effectsRef(effects);
    // One handler serves both sliders. It ignores the value passed in and reads both, because save
    // takes the two volumes together. Without a mixer, or once a slider is gone, it does nothing,
    // and then nothing is saved either.
    auto saveVolumes = [mixer, musicRef, effectsRef](float) {
        if (mixer != nullptr && musicRef && effectsRef)
            audio_settings::save(*mixer, musicRef->value(), effectsRef->value());
    };
    music.onValueChanged.addListener(saveVolumes);
    effects.onValueChanged.addListener(saveVolumes);
    // Holds a Ref and checks it on each change, so a slider event after the component is gone has
    // no effect.
    opacity.onValueChanged.addListener([ref = ew::Ref<TransparencyScript>(transparency)](float) {
        if (TransparencyScript* t = ref.get())
            t->ChangeOpacity();
    });
    ew::WindowEvents* window = e.system<ew::WindowEvents>();
    // The toggle takes its state from the window itself, not from a saved setting. Without a
    // window system it shows off, and the listener below ignores changes.
    fullScreen.setIsOnWithoutNotify(window != nullptr && window->window().fullscreen());
    fullScreen.onValueChanged.addListener([window](bool on) {
        if (window != nullptr)
            window->window().setFullscreen(on);
    });
    e.endBuild();
}

}  // namespace game
