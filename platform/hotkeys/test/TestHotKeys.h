#pragma once
// A hot-key backend for tests: keys are held in memory, "another program" can hold a key, and a press
// is reported as the system's would be, queued to the message loop.

#include "hotkeys/HotKeys.h"

#include <vector>

namespace zt::hotkeys {

class TTestHotKeys : public THotKeys {
    Q_OBJECT
public:
    using THotKeys::THotKeys;

    // From now on the key of this value is refused, as one that another program holds.
    void HoldElsewhere(std::uint16_t value);
    // Presses the key of a value: true when an id holds it, whose OnHotKey then follows.
    bool Press(std::uint16_t value);

protected:
    std::optional<QString> grab(int id, const THotKeyCombo &combo) override;
    void release(int) override {}

private:
    std::vector<THotKeyCombo> heldElsewhere_;
};

}  // namespace zt::hotkeys
