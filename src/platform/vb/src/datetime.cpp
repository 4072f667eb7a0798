/*
 * Converts between calendar dates with times of day and a serial day count whose day 0 is
 * 1899-12-30, with the time stored as a fraction of a day. FromParts and FromIso check the parts
 * (years 100 to 9999) and build a serial through DayNumber and SerialOf. Parts goes the other way:
 * it splits the serial into whole days and rounded seconds, then runs CivilFromDayNumber. IsoParts
 * parses "YYYY-MM-DD" with an optional time and fractional seconds. Now returns the clock
 * installed by SetClock, or the local system time when none is set.
 */
#include "vb/datetime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

#include "calendar.h"
#include "vb/error.h"

namespace vb {

namespace detail {

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    // The month is tested before DaysInMonth is called, and && stops at the first false test, so
    // the table is only indexed with months 1 to 12.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Seconds stop at 59, so there is no leap second here; Now clamps a system 60 to 59.
bool IsValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr long DaysFromCivil(long y, long m, long d) {
    // Counts years from March, so the leap day falls at a year's end. January and February go to
    // the previous year.
    y -= m <= 2;
    // Floor division, so negative years land in the earlier 400-year era.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of the March-based year; (153*mp+2)/5 sums the month lengths, e.g. March (mp 0) gives 0
    // and April (mp 1) gives 155/5 = 31.
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Days from 1970 to 1899-12-30; subtracting it makes that date day 0, so 1899-12-31 is day 1.
constexpr long kEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

long DayNumber(int year, int month, int day) { return DaysFromCivil(year, month, day) - kEpoch; }

void CivilFromDayNumber(long dayNumber, int& year, int& month, int& day) {
    // Adds back both offsets that DaysFromCivil subtracted, giving days from the start of the
    // March-based era.
    long z = dayNumber + kEpoch + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Subtracting doe/1460, doe/36524 and doe/146096 removes the leap days, so dividing by 365
    // gives the year within the era.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 belong to the next civil year, which undoes the shift at the top of
    // DaysFromCivil.
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

double SerialOf(long dayNumber, double secondsOfDay) {
    const double fraction = secondsOfDay / 86400.0;
    // Before day 0 the fraction is subtracted, so the integer part still names the day and the
    // fraction's magnitude is the time. For example, day -1 at 06:00 gives -1.25, and Parts reads
    // it back through trunc and fabs.
    return dayNumber >= 0 ? static_cast<double>(dayNumber) + fraction
                          : static_cast<double>(dayNumber) - fraction;
}

std::string ZeroPadded(long value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace detail

namespace {

// Serial range of the years 100 to 9999.
constexpr double kMinSerial = -657435.0;
constexpr double kMaxSerial = 2958466.0;

// ok is only ever cleared, so several reads share one flag that is checked once at the end.
// Reading past the end or a non-digit clears it and returns 0.
int ReadNumber(std::string_view text, std::size_t pos, std::size_t count, bool& ok) {
    int value = 0;
    if (pos + count > text.size()) {
        ok = false;
        return 0;
    }
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::function<Date()>& Clock() {
    // Empty until SetClock stores a function; an empty one means the system clock is used.
    static std::function<Date()> clock;
    return clock;
}

}  // namespace

Date Date::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (!detail::IsValidDate(year, month, day) || !detail::IsValidTime(hour, minute, second))
        RaiseStandard(kErrInvalidCall);
    // The time becomes seconds of the day, e.g. 12:30:15 gives 45015, about 0.521 of a day.
    return FromSerial(detail::SerialOf(detail::DayNumber(year, month, day),
                                       hour * 3600.0 + minute * 60.0 + second));
}

Date Date::FromParts(const DateParts& p) {
    return FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

// Accepts a date, then optionally ' ' or 'T' with "HH:MM", then ":SS", then '.' and at least one
// digit when fraction is non-null. Any other shape or out-of-range value gives nullopt.
std::optional<DateParts> IsoParts(std::string_view text, double* fraction) {
    bool ok = true;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    DateParts p;
    p.year = ReadNumber(text, 0, 4, ok);
    p.month = ReadNumber(text, 5, 2, ok);
    p.day = ReadNumber(text, 8, 2, ok);
    p.hour = p.minute = p.second = 0;
    if (fraction) *fraction = 0.0;
    if (text.size() > 10) {
        // The size is checked before text[13] is read, and || stops at the first true test, so
        // that index is never read past the end.
        if ((text[10] != ' ' && text[10] != 'T') || text.size() < 16 || text[13] != ':')
            return std::nullopt;
        p.hour = ReadNumber(text, 11, 2, ok);
        p.minute = ReadNumber(text, 14, 2, ok);
        std::size_t pos = 16;
        if (pos < text.size()) {
            if (text[pos] != ':') return std::nullopt;
            p.second = ReadNumber(text, pos + 1, 2, ok);
            pos += 3;
            if (pos < text.size()) {
                // Fractional seconds, as database drivers write them.
                if (!fraction || text[pos] != '.' || pos + 1 == text.size()) return std::nullopt;
                // The "0." prefix makes the digits parse as a fraction, so ".25" becomes 0.25.
                std::string digits = "0.";
                for (std::size_t i = pos + 1; i < text.size(); ++i) {
                    if (text[i] < '0' || text[i] > '9') return std::nullopt;
                    digits.push_back(text[i]);
                }
                std::from_chars(digits.data(), digits.data() + digits.size(), *fraction);
            }
        }
    }
    if (!ok || !detail::IsValidDate(p.year, p.month, p.day) || !detail::IsValidTime(p.hour, p.minute, p.second))
        return std::nullopt;
    return p;
}

std::optional<Date> Date::FromIso(std::string_view text) {
    double fraction = 0.0;
    const std::optional<DateParts> p = IsoParts(text, &fraction);
    if (!p) return std::nullopt;
    return FromSerial(detail::SerialOf(detail::DayNumber(p->year, p->month, p->day),
                                       p->hour * 3600.0 + p->minute * 60.0 + p->second + fraction));
}

DateParts Date::Parts() const {
    if (!std::isfinite(serial_) || serial_ < kMinSerial || serial_ > kMaxSerial)
        RaiseStandard(kErrOverflow);
    // Example: -1.25 gives days -1 and fraction 0.25, which is 21600 seconds, i.e. 06:00 on
    // 1899-12-29.
    long days = static_cast<long>(std::trunc(serial_));
    const double fraction = std::fabs(serial_ - static_cast<double>(days));
    // A fraction just under 1 rounds to 86400 seconds; the next step carries that into the next
    // day.
    long seconds = std::lround(fraction * 86400.0);
    if (seconds >= 86400) {  // rounds up into the next day
        seconds -= 86400;
        days += 1;
    }
    DateParts p;
    detail::CivilFromDayNumber(days, p.year, p.month, p.day);
    // The bounds themselves (and a time rounded past the last day) fall
    // outside the years 100 to 9999.
    if (!detail::IsValidDate(p.year, p.month, p.day)) RaiseStandard(kErrOverflow);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

std::string Date::ToIso() const {
    using detail::ZeroPadded;
    const DateParts p = Parts();
    return ZeroPadded(p.year, 4) + "-" + ZeroPadded(p.month, 2) + "-" + ZeroPadded(p.day, 2) + " " +
           ZeroPadded(p.hour, 2) + ":" + ZeroPadded(p.minute, 2) + ":" + ZeroPadded(p.second, 2);
}

Date Now() {
    if (Clock()) return Clock()();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0.
    return Date::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

// Passing an empty function restores the system clock.
void SetClock(std::function<Date()> clock) { Clock() = std::move(clock); }

}  // namespace vb
