#pragma once
// Typed messages sent to every component of one object, no receiver required. A component
// handles message type M by deriving from Receives<M>.
#include "platform/core/Object.h"

namespace ew {

template <class M>
class Receives {
  public:
    virtual ~Receives() = default;
    virtual void receive(const M& message) = 0;
};

// Delivered synchronously, in component order; a receiver added during delivery is skipped.
template <class M>
void sendMessage(Object& target, const M& message) {
    const std::size_t count = target.componentCount();
    for (std::size_t i = 0; i < count && i < target.componentCount(); ++i) {
        if (auto* receiver = dynamic_cast<Receives<M>*>(&target.componentAt(i))) {
            receiver->receive(message);
        }
    }
}

}  // namespace ew
