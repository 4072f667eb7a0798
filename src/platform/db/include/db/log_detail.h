// What the error log adds to an error the database layer tells in plain
// words: the files it is about, which the person at the station is not
// shown.
#pragma once

#include <string>

#include "vb/error.h"

namespace adodb {

// The files behind `error`, for the error log only; empty for an error that
// names what it is about, or any other.
std::string LogDetail(const vb::Error& error);

}  // namespace adodb
