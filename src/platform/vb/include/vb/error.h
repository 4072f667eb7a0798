// Run-time errors.
//
// A run-time error is a C++ exception carrying the number, description and
// source the error routines show; errors raised by the database layer also
// carry the engine's native error and SQL state, and may carry what the error
// log adds to a description told in plain words (the files behind it, which
// the person is not shown). Number 5 ("invalid procedure
// call or argument") has its own type because start-up skips a step on it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// Numbers of the run-time errors the system raises itself.
inline constexpr long kErrInvalidCall = 5;
inline constexpr long kErrOverflow = 6;
inline constexpr long kErrOutOfMemory = 7;
inline constexpr long kErrSubscript = 9;
inline constexpr long kErrTypeMismatch = 13;
inline constexpr long kErrFileNotFound = 53;
inline constexpr long kErrInternal = 51;
inline constexpr long kErrBadFileMode = 54;
inline constexpr long kErrFileExists = 58;
inline constexpr long kErrDiskFull = 61;
inline constexpr long kErrPathNotFound = 76;
inline constexpr long kErrPermissionDenied = 70;
inline constexpr long kErrPathFileAccess = 75;
inline constexpr long kErrObjectNotSet = 91;
inline constexpr long kErrInvalidUseOfNull = 94;
inline constexpr long kErrInvalidPropertyValue = 380;
inline constexpr long kErrNoSuchProperty = 438;

// Source given to errors that name none.
inline constexpr const char* kDefaultSource = "Tarvolin";

// What the runtime says of error `number`, as it says it on a Spanish system
// ("Desbordamiento" for 6, "Subíndice fuera del intervalo" for 9): the one
// table of the reasons the program's own layers give by number (the
// runtime's, the data layer's, the controls'). A number it lacks gives
// "Error definido por la aplicación o el objeto".
std::string ErrorDescription(long number);

// The numbers ErrorDescription knows, in increasing order.
const std::vector<long>& DescribedErrorNumbers();

class Error : public std::runtime_error {
public:
    Error(long number, std::string description, std::string source = kDefaultSource,
          long nativeError = 0, std::string sqlState = {}, std::string logDetail = {});

    long Number() const { return number_; }
    const std::string& Description() const { return description_; }
    const std::string& Source() const { return source_; }
    long NativeError() const { return nativeError_; }
    const std::string& SQLState() const { return sqlState_; }
    const std::string& LogDetail() const { return logDetail_; }

    // A failure already told to the person, with the answer given then
    // (nullopt until it is): the error routines tell it no second time and
    // take that answer.
    const std::optional<int>& Answer() const { return answer_; }
    Error& Answered(int answer) {
        answer_ = answer;
        return *this;
    }

private:
    long number_;
    std::string description_;
    std::string source_;
    long nativeError_;
    std::string sqlState_;
    std::string logDetail_;
    std::optional<int> answer_;
};

// Error 5, invalid procedure call or argument.
class InvalidCall : public Error {
public:
    explicit InvalidCall(std::string description = ErrorDescription(kErrInvalidCall),
                         std::string source = kDefaultSource);
};

[[noreturn]] void Raise(long number, std::string description, std::string source = kDefaultSource);

// Raises error `number` told in the runtime's words (ErrorDescription),
// followed by ": " and what it is about when that is given ("No se encontró
// la ruta de acceso: /srv/x"). Error 5 is raised as InvalidCall.
[[noreturn]] void RaiseStandard(long number, std::string_view about = {}, std::string source = kDefaultSource);

// Turns any exception in flight into an Error (std::out_of_range becomes
// error 9, std::bad_alloc error 7, other standard exceptions error 51 with
// the library's words in parentheses). Call only inside a catch block.
Error CurrentError();

}  // namespace vb
