#include "db/wait_notice.h"

#include <exception>
#include <utility>

namespace adodb {

namespace {

WaitNotice& Installed() {
    static WaitNotice notice;
    return notice;
}

WaitOverNotice& InstalledOver() {
    static WaitOverNotice over;
    return over;
}

// The calls of connections under way on this thread, and whether the
// notice was told of a wait within them.
thread_local int callsUnderWay = 0;
thread_local bool told = false;

// The user gave up a wait under the notice installed; the error the call
// that waited ended with, once it ended.
thread_local bool givenUp = false;
thread_local std::optional<vb::Error> givenUpError;

// A refusal before the given-up call ended (a call within it).
constexpr long kErrFail = -2147467259;
constexpr const char* kGivenUp = "se dejó de esperar a otra estación que tenía la base bloqueada";

}  // namespace

WaitNotice SetWaitNotice(WaitNotice notice) {
    ResumeAfterGiveUp();
    return std::exchange(Installed(), std::move(notice));
}

WaitOverNotice SetWaitOverNotice(WaitOverNotice over) { return std::exchange(InstalledOver(), std::move(over)); }

bool WaitNoticeInstalled() { return static_cast<bool>(Installed()); }

bool NoticeWait(std::chrono::milliseconds waited) {
    const WaitNotice& notice = Installed();
    if (!notice) return true;
    if (givenUp) return false;
    if (callsUnderWay > 0) told = true;
    givenUp = !notice(waited);
    return !givenUp;
}

bool WaitGivenUp() { return givenUp; }

void ResumeAfterGiveUp() {
    givenUp = false;
    givenUpError.reset();
}

std::optional<vb::Error> GivenUpRefusal() {
    if (!givenUp) return std::nullopt;
    return givenUpError.value_or(vb::Error(kErrFail, kGivenUp, "ADODB.Connection"));
}

void KeepGivenUpError(const vb::Error& error) {
    if (givenUp && !givenUpError) givenUpError = error;
}

WaitingCall::WaitingCall() : exceptions_(std::uncaught_exceptions()) { ++callsUnderWay; }

WaitingCall::~WaitingCall() {
    if (--callsUnderWay > 0 || !told) return;
    told = false;
    const WaitEnd end = std::uncaught_exceptions() > exceptions_ ? WaitEnd::Failed : WaitEnd::WentOn;
    if (const WaitOverNotice& over = InstalledOver()) over(end);
}

}  // namespace adodb
