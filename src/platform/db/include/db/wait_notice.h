// The notice of a wait for other stations: while an SQLite file is opened
// (or, at a station that may not write it, read) and another station holds
// it, the engine tells the notice installed here, before each new try, how
// long it has waited; the notice may show it and answers whether to go on
// waiting. So does a statement waiting on another station within the
// command timeout while a notice is installed. A wait the notice ends fails
// as one whose time ran out (the file busy). Once the connection's call that
// waited returns (it went on, or failed), the notice is told that the wait
// is over. User-interface thread only.
#pragma once

#include <chrono>
#include <functional>

namespace adodb {

// True: go on waiting; false: the user gave up.
using WaitNotice = std::function<bool(std::chrono::milliseconds waited)>;
// The wait the notice was last told of is over. Must not throw.
using WaitOverNotice = std::function<void()>;

// Installs `notice` (an empty one: none) and returns the one it replaces.
WaitNotice SetWaitNotice(WaitNotice notice);
// Installs what hears that a wait is over (an empty one: nothing) and
// returns the one it replaces.
WaitOverNotice SetWaitOverNotice(WaitOverNotice over);

bool WaitNoticeInstalled();

// What the installed notice answers for a wait of `waited`; true when none is installed.
bool NoticeWait(std::chrono::milliseconds waited);

// One call of a connection, for its scope: a wait the notice is told of
// within it is over when the outermost such call ends; the notice is told
// so then.
class WaitingCall {
public:
    WaitingCall();
    ~WaitingCall();
    WaitingCall(const WaitingCall&) = delete;
    WaitingCall& operator=(const WaitingCall&) = delete;
};

}  // namespace adodb
