/*
 * Turns the state of the Linux process into what a DOS program expects: an environment block, a
 * current directory and a country record. The members of ProcessEnvironment gather the raw values
 * from environ, /proc/self/exe and the C locale, and the free functions convert them from their
 * arguments alone, so they can be called with made-up input. For the country record a strftime
 * format is split into pieces, from which the field order and the separators are read. The locale
 * is only queried here; until the program calls setlocale it is "C", and no record is given.
 */
#include "platform/posix/process_environment.h"

#include <langinfo.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>

extern char** environ;  // NOLINT: the process's environment, owned by the C library

namespace platform::posix {
namespace {

std::string toDosPath(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

enum class Field { None, Day, Month, Year, Hour, Minute, Second, Other };

Field fieldOf(char conversion) {
  switch (conversion) {
    case 'd': case 'e': return Field::Day;
    case 'm': case 'b': case 'B': case 'h': return Field::Month;
    case 'y': case 'Y': case 'C': case 'G': case 'g': return Field::Year;
    case 'H': case 'I': case 'k': case 'l': return Field::Hour;
    case 'M': return Field::Minute;
    case 'S': return Field::Second;
    default: return Field::Other;
  }
}

// Makes a single pass, which is enough because the expansions hold only simple conversions. "%%"
// is copied as a pair, so in "%%D" the D stays plain text; a lone "%" at the end is copied as it
// is.
std::string expandComposites(std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    switch (c) {
      case 'D': out += "%m/%d/%y"; break;
      case 'F': out += "%Y-%m-%d"; break;
      case 'T': out += "%H:%M:%S"; break;
      case 'R': out += "%H:%M"; break;
      case 'r': out += "%I:%M:%S %p"; break;
      default: out += format.substr(i, 2); break;
    }
    ++i;
  }
  return out;
}

// The conversions of a strftime format and the literal text before each.
struct Piece {
  std::string before;
  Field field;
};

// "%d.%m.%Y" gives Day with nothing before it, then Month and Year with "." before each. Text
// after the last conversion belongs to no piece and is dropped.
std::vector<Piece> piecesOf(std::string_view rawFormat) {
  const std::string format = expandComposites(rawFormat);
  std::vector<Piece> pieces;
  std::string literal;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    ++i;
    // glibc flags, width and the E/O modifiers come between "%" and the conversion.
    while (i < format.size() && std::string_view("_-0^#EO123456789").find(format[i]) != std::string_view::npos) ++i;
    if (i >= format.size()) break;
    // "%%" prints a percent sign, so it joins the literal text and can itself become a separator.
    if (format[i] == '%') {
      literal += '%';
      continue;
    }
    pieces.push_back({literal, fieldOf(format[i])});
    literal.clear();
  }
  return pieces;
}

// The bounds hold whether char is signed or not: a byte of a UTF-8 sequence is either negative or
// above 126.
bool isPrintableAscii(char c) { return c >= 32 && c <= 126; }

// The first character between the first two fields of the given kinds.
char separatorOf(const std::vector<Piece>& pieces, bool (*wanted)(Field), char fallback) {
  bool seenFirst = false;
  for (const auto& piece : pieces) {
    if (!wanted(piece.field)) continue;
    // Only the text directly before the second wanted field counts, and only its first character:
    // "%d. %m. %Y" gives ".", while "%d%m" gives the fallback.
    if (seenFirst) return !piece.before.empty() && isPrintableAscii(piece.before[0]) ? piece.before[0] : fallback;
    seenFirst = true;
  }
  return fallback;
}

bool isDateField(Field f) { return f == Field::Day || f == Field::Month || f == Field::Year; }
bool isTimeField(Field f) { return f == Field::Hour || f == Field::Minute || f == Field::Second; }

// The tests for the no-break spaces come first, since they are not printable ASCII and would
// otherwise end as a plain blank.
std::uint8_t thousandsIn437(std::string_view separator) {
  if (separator.empty()) return ',';
  if (separator == "\xC2\xA0" || separator == "\xE2\x80\xAF" || separator == "\xA0") return 255;
  if (separator.size() == 1 && isPrintableAscii(separator[0])) return static_cast<std::uint8_t>(separator[0]);
  return ' ';
}

bool isCLocale(const char* name) {
  if (name == nullptr) return true;
  const std::string_view n(name);
  return n == "C" || n == "POSIX" || n.starts_with("C.");
}

}  // namespace

std::optional<std::string> environmentVariable(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy. The
  // value is copied as well, because a later change to the environment may invalidate the pointer.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool pathExists(const std::string& path) {
  struct stat status {};
  // stat follows links, so a link to nothing counts as absent, as does a path that cannot be
  // reached for lack of permission.
  return ::stat(path.c_str(), &status) == 0;
}

// For the variable "A=1" and the path "/x" the bytes are "A=1", 0, 0, 1, 0, "\x", 0.
std::string dosEnvironmentBlock(const std::vector<std::string>& variables, std::string_view ownHostPath) {
  std::string block;
  for (const auto& variable : variables) {
    if (variable.starts_with("PATH=")) {
      std::string value = toDosPath(variable.substr(5));
      std::replace(value.begin(), value.end(), ':', ';');
      block += "PATH=" + value;
    } else {
      block += variable;
    }
    block += '\0';
  }
  if (variables.empty()) block += '\0';
  block += '\0';
  // The count word is stored low byte first, so 1 is the byte 1 followed by 0.
  block += '\x01';
  block += '\0';
  block += toDosPath(ownHostPath);
  block += '\0';
  return block;
}

// The formats "%d.%m.%Y" and "%H:%M:%S" with the separator "." give 1 at offset 0, "." at 7 and
// 11, and ":" at 13.
CountryRecord countryRecordFromLocale(std::string_view dateFormat, std::string_view timeFormat,
                                      std::string_view thousandsSeparator) {
  CountryRecord record{};
  const auto datePieces = piecesOf(dateFormat);
  std::uint16_t order = 0;
  // The first day, month or year decides the order; a weekday ahead of it is passed over.
  for (const auto& piece : datePieces) {
    if (piece.field == Field::Month) break;
    if (piece.field == Field::Day) {
      order = 1;
      break;
    }
    if (piece.field == Field::Year) {
      order = 2;
      break;
    }
  }
  record[0] = static_cast<std::uint8_t>(order & 0xFF);
  record[1] = static_cast<std::uint8_t>(order >> 8);
  record[7] = thousandsIn437(thousandsSeparator);
  record[9] = '.';
  record[11] = static_cast<std::uint8_t>(separatorOf(datePieces, isDateField, '-'));
  record[13] = static_cast<std::uint8_t>(separatorOf(piecesOf(timeFormat), isTimeField, ':'));
  return record;
}

std::string ProcessEnvironment::environmentBlock() {
  std::vector<std::string> variables;
  // environ itself can be null, for instance after clearenv, so it is tested before it is read.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) variables.emplace_back(*entry);
  char own[PATH_MAX];
  // readlink adds no terminating zero, so its length bounds the view; a failure gives -1 and an
  // empty path.
  const ssize_t length = ::readlink("/proc/self/exe", own, sizeof own);
  const std::string_view ownPath(own, length > 0 ? static_cast<std::size_t>(length) : 0);
  return dosEnvironmentBlock(variables, ownPath);
}

std::string ProcessEnvironment::currentDirectory() {
  char directory[PATH_MAX];
  if (::getcwd(directory, sizeof directory) == nullptr) return ".";
  return directory;
}

std::optional<CountryRecord> ProcessEnvironment::countryRecord() {
  // With a null second argument setlocale only asks. Each name is tested before the next call,
  // which may overwrite the returned string.
  if (isCLocale(std::setlocale(LC_TIME, nullptr)) && isCLocale(std::setlocale(LC_NUMERIC, nullptr))) {
    return std::nullopt;
  }
  const std::lconv* numeric = std::localeconv();
  return countryRecordFromLocale(::nl_langinfo(D_FMT), ::nl_langinfo(T_FMT),
                                 numeric != nullptr && numeric->thousands_sep != nullptr ? numeric->thousands_sep : "");
}

}  // namespace platform::posix
