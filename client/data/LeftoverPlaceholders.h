#pragma once
// An add posts a nameless placeholder employee row at once and holds the master lock until it ends; a
// client that dies during the add leaves the row behind. So a placeholder that a client finds while it
// holds the master lock itself belongs to no open add: it is a leftover.

namespace zt::db {
class TDatabase;
}

// To be called under the master lock. Deletes every placeholder row with its phones and memberships, each
// leftover in one transaction; one whose row another client holds (an edit of it) is left as it is.
// Returns how many were removed. Any other failure rolls that leftover back and travels on.
int RemoveLeftoverPlaceholders(zt::db::TDatabase &database);
