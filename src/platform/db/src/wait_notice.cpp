#include "db/wait_notice.h"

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

}  // namespace

WaitNotice SetWaitNotice(WaitNotice notice) { return std::exchange(Installed(), std::move(notice)); }

WaitOverNotice SetWaitOverNotice(WaitOverNotice over) { return std::exchange(InstalledOver(), std::move(over)); }

bool WaitNoticeInstalled() { return static_cast<bool>(Installed()); }

bool NoticeWait(std::chrono::milliseconds waited) {
    const WaitNotice& notice = Installed();
    if (!notice) return true;
    if (callsUnderWay > 0) told = true;
    return notice(waited);
}

WaitingCall::WaitingCall() { ++callsUnderWay; }

WaitingCall::~WaitingCall() {
    if (--callsUnderWay > 0 || !told) return;
    told = false;
    if (const WaitOverNotice& over = InstalledOver()) over();
}

}  // namespace adodb
