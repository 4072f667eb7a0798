// The notice of a wait for other stations: while an SQLite file is opened
// (or, at a station that may not write it, read) and another station holds
// it, the engine tells the notice installed here, before each new try, how
// long it has waited; the notice may show it and answers whether to go on
// waiting. So does a statement waiting on another station within the
// command timeout while a notice is installed. A wait the notice ends fails
// as one whose time ran out (the file busy). Once the connection's call that
// waited returns (it went on, or failed), the notice is told that the wait
// is over, and how it ended.
//
// A wait the user gave up ends the user's action that waited: from then on
// no wait asks the notice (each gives up at once), and every call of a
// connection but a rollback fails at once with the error the given-up call
// ended with, running nothing, until a notice is installed or removed, or
// the user asks to try again (ResumeAfterGiveUp). User-interface thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "vb/error.h"

namespace adodb {

// True: go on waiting; false: the user gave up.
using WaitNotice = std::function<bool(std::chrono::milliseconds waited)>;
// How the call that waited ended: it went on, or it failed (its time ran
// out, the user gave up, or it failed otherwise once the wait was over).
enum class WaitEnd { WentOn, Failed };
// The wait the notice was last told of is over. Must not throw.
using WaitOverNotice = std::function<void(WaitEnd)>;

// Installs `notice` (an empty one: none) and returns the one it replaces;
// a wait given up under the one replaced no longer holds.
WaitNotice SetWaitNotice(WaitNotice notice);
// Installs what hears that a wait is over (an empty one: nothing) and
// returns the one it replaces.
WaitOverNotice SetWaitOverNotice(WaitOverNotice over);

bool WaitNoticeInstalled();

// What the installed notice answers for a wait of `waited`; true when none
// is installed, false at once once a wait was given up.
bool NoticeWait(std::chrono::milliseconds waited);

// Whether the user gave up a wait under the notice installed.
bool WaitGivenUp();
// The user asks to try again what he gave up: calls run, and waits ask the
// notice, again.
void ResumeAfterGiveUp();

// One call of a connection, for its scope: a wait the notice is told of
// within it is over when the outermost such call ends; the notice is told
// so then.
class WaitingCall {
public:
    WaitingCall();
    ~WaitingCall();
    WaitingCall(const WaitingCall&) = delete;
    WaitingCall& operator=(const WaitingCall&) = delete;

private:
    int exceptions_;  // unwinding under way when the call began
};

// For the connections: the error a call is refused with once the user gave
// up a wait (nullopt while he has not), and the error the given-up call
// ended with, kept for the refusals.
std::optional<vb::Error> GivenUpRefusal();
void KeepGivenUpError(const vb::Error& error);

}  // namespace adodb
