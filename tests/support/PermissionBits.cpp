/*
 * Reads the calling thread's capability sets with capget, clears CAP_DAC_OVERRIDE and
 * CAP_DAC_READ_SEARCH from the effective set with capset, and restores the saved sets at
 * destruction only when that lowering took effect.
 */
#include "PermissionBits.h"

#include <initializer_list>

#include <sys/syscall.h>
#include <unistd.h>

namespace zt::testing {

PermissionBitsCount::PermissionBitsCount() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Version 3 spreads capabilities over two 32-bit words: cap / 32 picks the word, cap % 32 the
    // bit within it.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
}

PermissionBitsCount::~PermissionBitsCount() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
}

}  // namespace zt::testing
