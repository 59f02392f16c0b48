#pragma once
// Makes permission bits count for the calling thread while the object lives, also for root: the two
// capabilities that pass them by are dropped from the effective set, and raised again at the end.

#include <linux/capability.h>

namespace zt::testing {

class PermissionBitsCount {
public:
    PermissionBitsCount();
    ~PermissionBitsCount();
    PermissionBitsCount(const PermissionBitsCount &) = delete;
    PermissionBitsCount &operator=(const PermissionBitsCount &) = delete;
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace zt::testing
