/*
 * Sets up an engine over in-memory settings and drives it frame by frame with a chosen frame time.
 */
#include "support/TestEngine.h"

namespace ew::test {

TestEngine::TestEngine()
    : settings_(SettingsStore::openInMemory()),
      scopedSettings_(*settings_),
      engine_(std::make_unique<Engine>()) {
    Log::setStderrEnabled(false);
}

TestEngine::~TestEngine() {
    // The engine goes first, while the settings and log its objects may use during teardown still
    // exist.
    engine_.reset();
}

void TestEngine::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        engine_->frame(dt);
}

void TestEngine::runSeconds(double seconds, float dt) {
    // The tiny slack keeps rounding in the summed frame times from costing an extra frame.
    const double end = engine_->time().unscaledTime + seconds - 1e-9;
    while (engine_->time().unscaledTime < end)
        engine_->frame(dt);
}

}  // namespace ew::test
