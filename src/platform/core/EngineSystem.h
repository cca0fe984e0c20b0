#pragma once
// A subsystem plugged into the frame loop (physics, input and UI, audio, drawing). The engine
// calls each system at fixed points of the frame; see Engine::frame().
namespace ew {

class Engine;
class Object;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void frameBegin(Engine&) {}          // input, before anything else
    virtual void physicsStep(Engine&, float) {}  // after the components' fixedUpdate
    virtual void lateFrame(Engine&) {}           // after the components' lateUpdate
    virtual void draw(Engine&) {}
    virtual void endOfFrame(Engine&) {}     // after destruction and scene loads
    virtual void objectRemoved(Object&) {}  // an object is about to be deleted
    // The app went to the background (true) or came back (false); sent before the components
    // hear of it.
    virtual void appNotice(Engine&, bool /*background*/) {}
};

}  // namespace ew
