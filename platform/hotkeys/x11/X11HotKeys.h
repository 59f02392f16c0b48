#pragma once
// Hot keys as X11 key grabs on the root window, over a display connection of their own whose events
// are read on the GUI thread.

#include "hotkeys/HotKeys.h"

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
typedef struct _XDisplay Display;
union _XEvent;

namespace zt::hotkeys {

class TX11HotKeys : public THotKeys {
    Q_OBJECT
public:
    // None, with the cause in error, when the display cannot be opened.
    static std::unique_ptr<TX11HotKeys> Open(QObject *parent, QString *error);
    ~TX11HotKeys() override;

protected:
    std::optional<QString> grab(int id, const THotKeyCombo &combo) override;
    void release(int id) override;
    bool sameKey(const THotKeyCombo &a, const THotKeyCombo &b) const override;

private:
    // One grabbed key: its code and modifiers, and every modifier set it was grabbed with (one per
    // combination of the lock modifiers), for the ungrab.
    struct Grab {
        unsigned code = 0;
        unsigned modifiers = 0;
        std::vector<unsigned> grabbed;
    };

    TX11HotKeys(QObject *parent, Display *display);
    void readModifierMasks();
    // The key code and modifier mask of a combination, or why it has none on this keyboard.
    std::optional<QString> resolve(const THotKeyCombo &combo, Grab &grab) const;
    void ungrab(const Grab &grab);
    void readEvents();
    void readQueuedLater();
    void handle(_XEvent &event);
    void regrabAll();

    Display *display_;
    QSocketNotifier *notifier_ = nullptr;
    unsigned altMask_ = 0;
    unsigned lockMasks_ = 0;              // Caps Lock, Num Lock and Scroll Lock together
    std::vector<unsigned> lockCombos_;    // every combination of those, the empty one first
    std::map<int, Grab> grabs_;
};

}  // namespace zt::hotkeys
