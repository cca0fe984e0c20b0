#pragma once
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/XPManagerScript.h"
#include "platform/input/InputSystem.h"
#include "platform/services/ScratchDir.h"
#include "platform/store/RawDb.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTree.h"
#include "support/TestEngine.h"

namespace game::test {

// A settings file installed over the test engine's store while it lives, to count the commits
// that one action makes.
struct FileSettings {
    ew::test::ScratchDir dir;
    std::unique_ptr<ew::SettingsStore> store = ew::SettingsStore::open(dir.path());
    ew::ScopedSettings use{*store};

    // Commits since the last call.
    int commits() {
        const int n = ew::test::walCommits(store->filePath());
        store->flush();
        return n;
    }
};

// A test engine with input, the UI event system, a canvas and a keeper, and the shared state
// reset around each test.
class MenuTest : public ::testing::Test {
  public:
    MenuTest()
        : input(t->addSystem<ew::InputSystem>()),
          events(t->addSystem<ew::ui::EventSystem>(t.engine())),
          canvas(ew::ui::makeCanvas(t.engine(), "Canvas")),
          canvasRef_(&canvas) {
        GameConstants::reset();
        keeper = &t.make("XPManager").addComponent<XPManagerScript>();
    }
    ~MenuTest() override { GameConstants::reset(); }

    ew::Object& element(const std::string& name, ew::Object* parent = nullptr) {
        return ew::ui::makeElement(parent != nullptr ? *parent : root(), name).object();
    }
    // An image with a button, the way a level or upgrade button is made.
    ew::Object& button(const std::string& name, ew::Object* parent = nullptr) {
        ew::Object& o = element(name, parent);
        o.addComponent<ew::ui::Image>();
        o.addComponent<ew::ui::Button>();
        return o;
    }
    ew::Object& text(const std::string& name, ew::Object* parent = nullptr) {
        ew::Object& o = element(name, parent);
        o.addComponent<ew::ui::Text>();
        return o;
    }
    int saved(const char* key, int fallback = -99) { return t.settings().getInt(key, fallback); }

    ew::test::TestEngine t;
    ew::InputSystem& input;
    ew::ui::EventSystem& events;
    ew::ui::Canvas& canvas;
    XPManagerScript* keeper = nullptr;

  private:
    // A scene load takes the first canvas with it; a test that builds again gets a new one.
    ew::Object& root() {
        if (!canvasRef_)
            canvasRef_ = &ew::ui::makeCanvas(t.engine(), "Canvas");
        return canvasRef_->object();
    }
    ew::Ref<ew::ui::Canvas> canvasRef_;
};

}  // namespace game::test
