#pragma once

#include <functional>

namespace tarvel {

// Hands a piece of work to the user-interface thread, which runs the pieces in the order they
// were posted. The panel supplies it; every worker of this folder reports through it and never
// touches a widget itself. Callable from any thread; work posted after the panel has gone is
// dropped.
using PostToUi = std::function<void(std::function<void()>)>;

}  // namespace tarvel
