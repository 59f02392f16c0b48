#pragma once
// The rules of the Your Status and Return dialogs over plain values: what the Your Status dialog starts
// with and stores, its self-confirming countdown, and what the Return dialog offers and answers.

#include "datetime/DateTime.h"

#include <QString>
#include <cstdint>

// Seconds the Your Status dialog waits, untouched, before it confirms itself.
inline constexpr int kStatusCountdownSeconds = 10;

// What the Your Status dialog does before it opens.
struct TStatusDialogStart {
    bool applyStatus = false;     // the given status goes into the record with its defaults
    bool askReturnTime = false;   // the Return dialog runs first, and the remark box gets the focus
    bool focusReturnTime = false; // the Return dialog opens its time popup
};
TStatusDialogStart StatusDialogStart(bool applyFirst, const QString &status);

// The status OK stores: the box's, or the record's when the box has none selected (a record at Idle,
// opened without a status applied), since the status is required.
QString StatusToStore(const QString &boxText, const QString &recordStatus);
// The Your Status dialog's return button at opening.
bool ReturnButtonEnabledAtOpen(const QString &status);

// Whole seconds left of the countdown armed at startTick, by the 32-bit tick counter (differences taken
// modulo 2^32); 0 once it has run out.
int CountdownLeft(std::uint32_t startTick, std::uint32_t nowTick);
// Milliseconds from now to the countdown's next whole second.
unsigned CountdownNextTickMs(std::uint32_t startTick, std::uint32_t nowTick);
// "Your Status", with the seconds left in brackets while the countdown runs (secondsLeft above 0).
QString StatusDialogCaption(int secondsLeft);

// What the Return dialog shows at opening: No Return ticked for the no-return date, and then the next
// five-minute mark of now in the date and time edits.
struct TReturnDialogStart {
    bool noReturn = false;
    zt::datetime::TDateTime shown = 0;
};
TReturnDialogStart ReturnDialogStart(zt::datetime::TDateTime current, zt::datetime::TDateTime now);
// The Return dialog's answer: on OK the no-return date when ticked, else the date edit's day and the
// time edit's time of day; otherwise the current value.
zt::datetime::TDateTime ReturnDialogResult(bool ok, bool noReturn, zt::datetime::TDateTime date,
                                           zt::datetime::TDateTime time, zt::datetime::TDateTime current);
// The date Arrival Time sets: the next work day, unless the date shown is already later.
zt::datetime::TDateTime ArrivalDate(zt::datetime::TDateTime shownDate, zt::datetime::TDateTime nextWorkDay);
