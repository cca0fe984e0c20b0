#pragma once
// The run loop of a bot without a window: the bot acts before each frame, as scripted input
// does, and the frames run until it is done or the game asks to quit.
#include "platform/core/Engine.h"

namespace app {

template <class Bot>
void runBot(ew::Engine& engine, Bot& bot, float dt) {
    while (!bot.finished() && !engine.quitRequested()) {
        bot.beforeFrame(engine);
        if (bot.finished())
            break;
        engine.frame(dt);
    }
}

}  // namespace app
