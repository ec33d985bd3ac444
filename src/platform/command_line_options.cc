#include "platform/command_line_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>

#include "platform/command_line.h"
#include "platform/printable_text.h"

namespace platform {
namespace {

constexpr std::array<OptionSpec, 2> kCommonOptions = {{
    {"-h,--help", "", "show this help and exit"},
    {"-V,--version", "", "show the version and exit"},
}};

constexpr std::size_t kWidth = 79;
constexpr std::size_t kHelpColumnLimit = 24;

// Argument strings never hold a NUL byte, so one marks the empty value of
// "--opt=": the parser reads "--opt=" as "--opt" with its value still to
// come, and "--opt=\0" keeps it the empty value it was written as. The
// mark is taken out of every value and operand again.
constexpr char kEmptyValueMark = '\0';

std::string withoutMarks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), kEmptyValueMark), text.end());
  return text;
}

std::vector<std::string_view> namesOf(const OptionSpec& option) {
  std::vector<std::string_view> names;
  std::string_view rest = option.names;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    names.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return names;
}

// Thrown from -h or -V the moment the parser reaches it.
struct Reached {
  ParsedOptions::Outcome outcome;
};

// The unknown options the parser has met so far: what it could not place,
// less the "--" that ended the options.
std::vector<std::string> unknownOptions(const CLI::App& app) {
  std::vector<std::string> unknown;
  for (const std::string& argument : app.remaining())
    if (argument != "--") unknown.push_back(withoutMarks(argument));
  return unknown;
}

std::string unknownOptionError(const std::string& argument) { return "unknown option '" + argument + "'"; }

std::string optionLabel(const OptionSpec& option) {
  std::string label;
  for (const std::string_view name : namesOf(option)) {
    if (!label.empty()) label += ", ";
    label += name;
  }
  if (!option.value.empty()) label += " " + std::string(option.value);
  return label;
}

}  // namespace

std::span<const OptionSpec> commonOptions() { return kCommonOptions; }

std::string_view longName(const OptionSpec& option) {
  const std::vector<std::string_view> names = namesOf(option);
  for (const std::string_view name : names)
    if (name.starts_with("--")) return name;
  return names.empty() ? std::string_view() : names.front();
}

bool ParsedOptions::has(std::string_view name) const {
  return std::any_of(given.begin(), given.end(), [name](const Given& g) { return longName(*g.option) == name; });
}

std::optional<std::string> ParsedOptions::last(std::string_view name) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (longName(*g->option) == name) return g->value;
  return std::nullopt;
}

std::vector<std::string> ParsedOptions::all(std::string_view name) const {
  std::vector<std::string> values;
  for (const Given& g : given)
    if (longName(*g.option) == name) values.push_back(g.value);
  return values;
}

ParsedOptions parseOptions(const OptionTable& table, const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  CLI::App app;
  app.set_help_flag();  // the table's -h, answered like -V
  app.allow_extras();   // an unknown option is named here, in our words
  app.allow_windows_style_options(false);

  std::vector<std::pair<CLI::Option*, const OptionSpec*>> bound;
  for (const OptionSpec& option : table.options) {
    CLI::Option* added = option.value.empty() ? app.add_flag(std::string(option.names))
                                              : app.add_option(std::string(option.names))->expected(1);
    added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    bound.emplace_back(added, &option);
  }
  app.add_flag_callback(std::string(kCommonOptions[0].names), [] { throw Reached{ParsedOptions::Outcome::Help}; })
      ->trigger_on_parse();
  app.add_flag_callback(std::string(kCommonOptions[1].names), [] { throw Reached{ParsedOptions::Outcome::Version}; })
      ->trigger_on_parse();
  CLI::Option* operands = app.add_option("operands")
                              ->expected(0, CLI::detail::expected_max_vector_size)
                              ->allow_extra_args()
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Before "--", an argument that begins with a dash is an option even when
  // it looks like a number ("-5"): refused as an operand, it is left over
  // as an unknown option. The check runs as each operand is met, when the
  // "--" already passed is among what was left over.
  app.validate_positionals();
  operands->check(CLI::Validator(
      [&app](std::string& value) {
        if (value.size() < 2 || value[0] != '-') return std::string();
        const std::vector<std::string> leftOver = app.remaining();
        const bool optionsEnded = std::find(leftOver.begin(), leftOver.end(), "--") != leftOver.end();
        return optionsEnded ? std::string() : std::string("an option");
      },
      "", "operand"));

  // The parser takes its arguments last first.
  std::vector<std::string> reversed;
  reversed.reserve(arguments.size());
  for (auto a = arguments.rbegin(); a != arguments.rend(); ++a)
    reversed.push_back(a->starts_with("--") && a->size() > 3 && a->ends_with('=') ? *a + kEmptyValueMark : *a);

  const auto fail = [&parsed](std::string error) {
    parsed.outcome = ParsedOptions::Outcome::Error;
    parsed.error = std::move(error);
    return parsed;
  };
  try {
    app.parse(reversed);
  } catch (const Reached& reached) {
    const std::vector<std::string> unknown = unknownOptions(app);
    if (!unknown.empty()) return fail(unknownOptionError(unknown.front()));
    parsed.outcome = reached.outcome;
    return parsed;
  } catch (const CLI::ArgumentMismatch&) {
    // Raised when the arguments end before an option's value.
    return fail("missing value after '" + withoutMarks(arguments.back()) + "'");
  } catch (const CLI::ParseError& error) {
    return fail(error.what());
  }
  if (const std::vector<std::string> unknown = unknownOptions(app); !unknown.empty())
    return fail(unknownOptionError(unknown.front()));
  for (const auto& [added, option] : bound)
    if (option->required && added->count() == 0) return fail("no " + std::string(longName(*option)) + " given");

  // Each entry of the parse order is one value taken, in the order given.
  std::vector<std::pair<CLI::Option*, std::size_t>> taken;
  for (CLI::Option* option : app.parse_order()) {
    std::size_t index = 0;
    for (const auto& [o, n] : taken)
      if (o == option) index = n + 1;
    taken.emplace_back(option, index);
    const std::string value = withoutMarks(option->results().at(index));
    if (option == operands) {
      parsed.operands.push_back(value);
      continue;
    }
    const auto found = std::find_if(bound.begin(), bound.end(), [option](const auto& b) { return b.first == option; });
    if (found == bound.end()) continue;
    const OptionSpec& declared = *found->second;
    // A flag's value is "true" unless one was written to it.
    if (declared.value.empty() && value != "true")
      return fail("'" + std::string(longName(declared)) + "' takes no value");
    parsed.given.push_back({&declared, declared.value.empty() ? std::string() : value});
  }
  return parsed;
}

std::string commandUsage(const OptionTable& table) {
  std::vector<std::string> items;
  for (const OptionSpec& option : table.options) {
    std::string item = "[" + std::string(namesOf(option).front());
    if (!option.value.empty()) item += " " + std::string(option.value);
    item += "]";
    if (option.required) item = item.substr(1, item.size() - 2);
    if (option.repeatable) item += "...";
    items.push_back(std::move(item));
  }
  if (!table.operands.empty()) items.emplace_back(table.operands);

  const std::string head = "usage: " + std::string(table.command);
  const std::string indent(head.size(), ' ');
  std::string text = head;
  std::size_t lineLength = head.size();
  for (const std::string& item : items) {
    if (lineLength + 1 + item.size() > kWidth && lineLength > head.size()) {
      text += "\n" + indent;
      lineLength = indent.size();
    }
    text += " " + item;
    lineLength += 1 + item.size();
  }
  return text + "\n";
}

std::string optionsHelp(const OptionTable& table) {
  std::vector<const OptionSpec*> options;
  for (const OptionSpec& option : table.options) options.push_back(&option);
  for (const OptionSpec& option : kCommonOptions) options.push_back(&option);
  std::size_t column = 0;
  for (const OptionSpec* option : options) {
    const std::size_t width = 2 + optionLabel(*option).size() + 2;
    if (width <= kHelpColumnLimit) column = std::max(column, width);
  }

  // Each line of help is wrapped at the words to the width, in its column.
  std::string text = "Options:\n";
  for (const OptionSpec* option : options) {
    std::string line = "  " + optionLabel(*option);
    if (line.size() + 2 > column) {
      text += line + "\n";
      line.clear();
    }
    line.resize(column, ' ');
    std::string_view help = option->help;
    bool lineHasWords = false;
    while (!help.empty()) {
      if (help.front() == '\n' || help.front() == ' ') {
        if (help.front() == '\n') {
          text += line + "\n";
          line.assign(column, ' ');
          lineHasWords = false;
        }
        help.remove_prefix(1);
        continue;
      }
      const std::string_view word = help.substr(0, help.find_first_of(" \n"));
      if (lineHasWords && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line.assign(column, ' ');
        lineHasWords = false;
      }
      if (lineHasWords) line += ' ';
      line += word;
      lineHasWords = true;
      help.remove_prefix(word.size());
    }
    text += line + "\n";
  }
  return text;
}

std::string commandHelp(const OptionTable& table) {
  std::string text = commandUsage(table);
  if (!table.summary.empty()) text += "\n" + std::string(table.summary);
  text += "\n" + optionsHelp(table);
  if (!table.epilogue.empty()) text += "\n" + std::string(table.epilogue);
  return text;
}

std::optional<int> answerWithoutRunning(const OptionTable& table, const ParsedOptions& parsed, std::ostream& out,
                                        std::ostream& err) {
  switch (parsed.outcome) {
    case ParsedOptions::Outcome::Run:
      return std::nullopt;
    case ParsedOptions::Outcome::Help:
      out << commandHelp(table);
      return 0;
    case ParsedOptions::Outcome::Version:
      out << versionText();
      return 0;
    case ParsedOptions::Outcome::Error:
      break;
  }
  return usageError(table, parsed.error, err);
}

int usageError(const OptionTable& table, std::string_view problem, std::ostream& err) {
  // The problem may quote an argument, and an argument may hold anything.
  err << table.command << ": " << printableText(problem) << "\n" << commandUsage(table);
  return kUsageErrorStatus;
}

}  // namespace platform
