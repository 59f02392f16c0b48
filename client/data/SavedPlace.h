#pragma once
// Walks a table with its controls suspended and puts it back on its row afterwards.

#include "db/Table.h"

#include <exception>

class SavedPlace {
public:
    explicit SavedPlace(zt::db::TTable &table) : table_(table) {
        table_.DisableControls();
        bookmark_ = table_.GetBookmark();
    }
    ~SavedPlace() {
        try {
            if (bookmark_ && table_.BookmarkValid(bookmark_)) table_.GotoBookmark(bookmark_);
        } catch (const std::exception &) {
            // The row went meanwhile; the walk's end is as good a place as any.
        }
        table_.FreeBookmark(bookmark_);
        table_.EnableControls();
    }
    SavedPlace(const SavedPlace &) = delete;
    SavedPlace &operator=(const SavedPlace &) = delete;

private:
    zt::db::TTable &table_;
    zt::db::TBookmark bookmark_;
};
