/*
 * Maps numeric error codes to Spanish descriptions and builds the exceptions raised with them.
 * ErrorDescription looks a number up in the table and falls back to a generic text for unknown
 * numbers. RaiseStandard appends optional detail and hands the result to Raise, which throws
 * InvalidCall for kErrInvalidCall and Error for every other number. CurrentError, called while an
 * exception is being handled, turns whatever is in flight into an Error, so standard library
 * exceptions also get a number.
 */
#include "vb/error.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace vb {

namespace {

struct Described {
    long number;
    const char* text;
};

// In increasing order of number.
constexpr Described kDescriptions[] = {
    {kErrInvalidCall, "Llamada a procedimiento o argumento no válido"},
    {kErrOverflow, "Desbordamiento"},
    {kErrOutOfMemory, "Memoria insuficiente"},
    {kErrSubscript, "Subíndice fuera del intervalo"},
    {11, "División por cero"},
    {kErrTypeMismatch, "No coinciden los tipos"},
    {kErrInternal, "Error interno"},
    {kErrFileNotFound, "No se encontró el archivo"},
    {kErrBadFileMode, "Modo de archivo incorrecto"},
    {kErrFileExists, "El archivo ya existe"},
    {kErrDiskFull, "Disco lleno"},
    {kErrPermissionDenied, "Permiso denegado"},
    {kErrPathFileAccess, "Error de acceso a la ruta o el archivo"},
    {kErrPathNotFound, "No se encontró la ruta de acceso"},
    {kErrObjectNotSet, "Variable de objeto o bloque With no establecido"},
    {kErrInvalidUseOfNull, "Uso no válido de Null"},
    {kErrInvalidPropertyValue, "El valor de la propiedad no es válido"},
    // The grid's index of a column out of its columns.
    {381, "Subíndice fuera del intervalo"},
    {kErrNoSuchProperty, "El objeto no acepta esta propiedad o método"},
    // The data layer's.
    {3021, "BOF o EOF es True, o el registro actual se eliminó; la operación solicitada requiere un registro "
           "actual."},
    {3251, "El objeto o el proveedor no puede realizar la operación solicitada."},
    {3265, "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado."},
    {3704, "La operación no está permitida si el objeto está cerrado."},
    {3705, "La operación no está permitida si el objeto está abierto."},
    // The grid's and the lists' controls.
    {30009, "Valor de fila no válido"},
    {30010, "Valor de columna no válido"},
    {35600, "Índice fuera de los límites"},
    {35601, "No se encontró el elemento"},
    {35602, "La clave no es única en la colección"},
};

}  // namespace

std::string ErrorDescription(long number) {
    // Linear scan; if a number appeared twice, the first entry would win.
    const auto* found = std::find_if(std::begin(kDescriptions), std::end(kDescriptions),
                                     [number](const Described& d) { return d.number == number; });
    return found != std::end(kDescriptions) ? found->text : "Error definido por la aplicación o el objeto";
}

const std::vector<long>& DescribedErrorNumbers() {
    // Built once, on the first call; C++ makes this initialization of a function-local static run
    // once, even across threads. The numbers keep the table's order.
    static const std::vector<long> numbers = [] {
        std::vector<long> all;
        for (const Described& d : kDescriptions) all.push_back(d.number);
        return all;
    }();
    return numbers;
}

// Base classes are built before members, so runtime_error copies description before it is moved
// into description_; what() returns the same text.
Error::Error(long number, std::string description, std::string source, long nativeError,
             std::string sqlState, std::string logDetail)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)),
      nativeError_(nativeError),
      sqlState_(std::move(sqlState)),
      logDetail_(std::move(logDetail)) {}

InvalidCall::InvalidCall(std::string description, std::string source)
    : Error(kErrInvalidCall, std::move(description), std::move(source)) {}

void Raise(long number, std::string description, std::string source) {
    // A distinct type, so callers can catch invalid calls alone.
    if (number == kErrInvalidCall) throw InvalidCall(std::move(description), std::move(source));
    // cppcheck-suppress accessMoved ; the throw above leaves, nothing was moved
    throw Error(number, std::move(description), std::move(source));
}

void RaiseStandard(long number, std::string_view about, std::string source) {
    std::string description = ErrorDescription(number);
    // Detail follows ": ", e.g. "Desbordamiento: x" for about "x".
    if (!about.empty()) description += ": " + std::string(about);
    Raise(number, std::move(description), std::move(source));
}

Error CurrentError() {
    // A bare throw; with no exception in flight calls std::terminate, so this case returns an
    // internal error instead.
    if (!std::current_exception()) return Error(kErrInternal, ErrorDescription(kErrInternal));
    try {
        // Rethrows to dispatch on the exception's type. Order matters: Error, out_of_range and
        // bad_alloc all derive from std::exception, so each must come before that clause or it
        // would be caught there.
        throw;  // cppcheck-suppress rethrowNoCurrentException ; checked just above
    } catch (const Error& e) {
        // Returned by value as a plain Error, so an InvalidCall loses its derived type.
        return e;
    } catch (const std::out_of_range&) {
        return Error(kErrSubscript, ErrorDescription(kErrSubscript));
    } catch (const std::bad_alloc&) {
        return Error(kErrOutOfMemory, ErrorDescription(kErrOutOfMemory));
    } catch (const std::exception& e) {
        // The standard exception's own message follows in parentheses.
        return Error(kErrInternal, ErrorDescription(kErrInternal) + " (" + e.what() + ")");
    } catch (...) {
        return Error(kErrInternal, ErrorDescription(kErrInternal));
    }
}

}  // namespace vb
