#pragma once
// An undo step on the way out of a failure: the failure's own error is the one that travels on, so the
// step's own error is dropped.

#include <exception>
#include <utility>

template <typename Step>
void UndoStep(Step &&step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (const std::exception &) {
    }
}
