/*
 * Builds the ads manager's object tree and the remote values' object. The manager's root gets a
 * child for each ad unit, then a canvas with the countdown panels, and the manager keeps a
 * reference to each unit and panel. Creation and field setting sit between beginBuild() and
 * endBuild(), so ids and references are in place when the build closes.
 */
#include "scenes/AdsObjects.h"

#include "ads/AdsManagerWrapper.h"
#include "ads/AppOpen.h"
#include "ads/BannerAd.h"
#include "ads/Interstitial.h"
#include "ads/RemoteValues.h"
#include "ads/Rewarded.h"
#include "ads/RewardedInterPanel.h"
#include "ads/RewardedInterstitial.h"
#include "ads/UnlockCharacterPanel.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiTree.h"
#include "scenes/LevelHud.h"

namespace game {

namespace {

using ew::Color;
using ew::Vec2;

// Unit has to be a component with an AdUnitID field. The two banners share one type and differ
// only in object name and ids.
template <class Unit>
ew::Ref<Unit> unit(ew::Engine& engine, ew::Object& root, const char* name,
                   const std::vector<std::string>& ids) {
    Unit& u = engine.createObject(name, &root).addComponent<Unit>();
    u.AdUnitID = ids;
    return ew::Ref<Unit>(u);
}

// Panel has to be a component with a msg label and a Nothanks() method. Children are made back to
// front: the dim image, the frame, then the texts and the button.
template <class Panel>
ew::Ref<Panel> countdownPanel(ew::Object& canvas, const char* name, const char* title) {
    ew::ui::UIRect& rect = ew::ui::makeElement(canvas, name, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
    ew::Object& panel = rect.object();
    auto& dim = ew::ui::makeElement(panel, "Dim", {{0, 0}, {1, 1}, {0.5f, 0.5f}})
                    .object()
                    .addComponent<ew::ui::Image>();
    dim.color = Color(0, 0, 0, 0.6f);  // takes the taps meant for what lies below
    auto& frame =
        ew::ui::makeElement(panel, "Frame",
                            {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {560, 300}})
            .object()
            .addComponent<ew::ui::Image>();
    frame.color = Color(0.10f, 0.08f, 0.14f, 0.95f);
    frame.sprite = "rounded_rect";
    // y grows downward from the centre, so -90 puts the title above the message at -20, and 90
    // puts the button below both; the frame, 300 high, reaches 150 either way.
    makeLabel(panel, "Title", title, {0.5f, 0.5f}, {0, -90}, {520, 60}, 30);
    auto& p = panel.addComponent<Panel>();
    p.msg = makeLabel(panel, "Message", "", {0.5f, 0.5f}, {0, -20}, {520, 60}, 34);
    ew::ui::Button& decline = makeButton(panel, "NoThanksButton", "No thanks", {0.5f, 0.5f},
                                         {0, 90}, {240, 72}, Color(0.45f, 0.45f, 0.50f, 1));
    ew::Ref<Panel> ref(p);
    // The callback looks the panel up through its Ref at each press, so a panel that is gone is
    // skipped.
    decline.onClick.addListener([ref] {
        if (Panel* q = ref.get())
            q->Nothanks();
    });
    panel.setActive(false);
    return ref;
}

}  // namespace

AdsManagerWrapper& buildAdsManager(ew::Engine& engine, const AdUnitIds& ids) {
    engine.beginBuild();
    ew::Object& root = engine.createObject("AdsManager");
    auto& manager = root.addComponent<AdsManagerWrapper>();
    manager._inter = unit<Interstitial>(engine, root, "Interstitial", ids.interstitial);
    manager._rewarded = unit<Rewarded>(engine, root, "Rewarded", ids.rewarded);
    manager._banner = unit<BannerAd>(engine, root, "Banner", ids.banner);
    manager._rectBanner = unit<BannerAd>(engine, root, "RectBanner", ids.rectBanner);
    manager._appOpen = unit<AppOpen>(engine, root, "AppOpen", ids.appOpen);
    manager._rewardInter =
        unit<RewardedInterstitial>(engine, root, "RewardedInterstitial", ids.rewardedInterstitial);

    ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine, "AdPanels", kAdPanelCanvasOrder);
    // makeCanvas() creates a root object, so it is moved into the manager's tree here. Its layout
    // does not depend on the new parent, since layoutOf() stops at a canvas.
    canvas.object().setParent(&root, false);
    manager.RewardPanel = countdownPanel<RewardedInterPanel>(canvas.object(), "RewardedInterPanel",
                                                             "A rewarded ad is on its way");
    manager.UnlockPanel = countdownPanel<UnlockCharacterPanel>(
        canvas.object(), "UnlockCharacterPanel", "A video is on its way");
    engine.endBuild();
    return manager;
}

RemoteValues& buildRemoteValues(ew::Engine& engine) {
    engine.beginBuild();
    auto& values = engine.createObject("RemoteValues").addComponent<RemoteValues>();
    values.AdIds = "";  // the id lists of the units stay as the scene sets them
    engine.endBuild();
    return values;
}

}  // namespace game
