/*
 * Pure rules behind the two dialogs: what Your Status does before it opens, its countdown on the
 * wrapping millisecond tick, and how the Return dialog's start and answer map to a stored return
 * time.
 */
#include "status/StatusDialogRules.h"

#include "status/StatusRules.h"

using zt::datetime::TDateTime;

TStatusDialogStart StatusDialogStart(bool applyFirst, const QString &status) {
    TStatusDialogStart start;
    start.applyStatus = applyFirst;
    // Each flag needs the one before it: the Return dialog is asked only when the status is
    // applied first, and its time popup opens only for In.
    start.askReturnTime = applyFirst && StatusAsksReturnTime(status);
    start.focusReturnTime = start.askReturnTime && status == status::kIn;
    return start;
}

QString StatusToStore(const QString &boxText, const QString &recordStatus) {
    return boxText.isEmpty() ? recordStatus : boxText;
}

bool ReturnButtonEnabledAtOpen(const QString &status) { return status != status::kDesk; }

int CountdownLeft(std::uint32_t startTick, std::uint32_t nowTick) {
    // Unsigned subtraction stays right across a wrap. For example, a start of 4294967000 and a now
    // of 704 give an elapsed 1000, which is one second gone and 9 left.
    const std::uint32_t elapsed = nowTick - startTick;
    const std::uint32_t seconds = elapsed / 1000u;
    return seconds >= std::uint32_t(kStatusCountdownSeconds) ? 0 : kStatusCountdownSeconds - int(seconds);
}

unsigned CountdownNextTickMs(std::uint32_t startTick, std::uint32_t nowTick) {
    // An elapsed 2300 ms gives 700 ms to wait. Exactly on a second it gives 1000, never 0.
    return 1000u - (nowTick - startTick) % 1000u;
}

QString StatusDialogCaption(int secondsLeft) {
    const QString caption = QStringLiteral("Your Status");
    return secondsLeft > 0 ? caption + QStringLiteral(" (%1)").arg(secondsLeft) : caption;
}

TReturnDialogStart ReturnDialogStart(TDateTime current, TDateTime now) {
    if (current == zt::datetime::kNoReturnDate) return {true, RoundUpToFiveMinutes(now)};
    return {false, current};
}

TDateTime ReturnDialogResult(bool ok, bool noReturn, TDateTime date, TDateTime time, TDateTime current) {
    if (!ok) return current;
    if (noReturn) return zt::datetime::kNoReturnDate;
    return zt::datetime::DateOf(date) + zt::datetime::TimeOf(time);
}

TDateTime ArrivalDate(TDateTime shownDate, TDateTime nextWorkDay) {
    return nextWorkDay > shownDate ? nextWorkDay : shownDate;
}
