#pragma once
// States of a table component and the change notices it sends to its data sources.

namespace zt::db {

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

inline constexpr DataSetState dsInactive = DataSetState::Inactive;
inline constexpr DataSetState dsBrowse = DataSetState::Browse;
inline constexpr DataSetState dsEdit = DataSetState::Edit;
inline constexpr DataSetState dsInsert = DataSetState::Insert;
inline constexpr DataSetState dsCalcFields = DataSetState::CalcFields;

enum class DataEvent {
    ActiveChange,   // opened or closed
    DataSetChange,  // the rows changed (open, refresh, post, delete, EnableControls back to 0)
    RecordChange,   // another record became current (field null) or one field's value changed (field set)
    StateChange,    // State() changed
    UpdateRecord,   // post is coming: controls write what they hold into their fields now
};

}  // namespace zt::db
