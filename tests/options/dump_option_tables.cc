// Writes the options tables of qlb and of each subcommand, for the check
// that the manual page and the bash completion follow them
// (check_option_docs.py). One line a fact, fields split by tabs:
//   subcommand NAME OPERANDS    a subcommand and its operands as the program lists it
//   command NAME OPERANDS       a command's table ("qlb" the interactive program)
//   option NAME NAMES VALUE     an option of its table (VALUE empty for a flag)
//   common NAMES                an option every command takes
#include <iostream>
#include <map>
#include <string>

#include "commands/catalog_command.h"
#include "commands/label_options.h"
#include "platform/command_line.h"
#include "platform/command_line_options.h"
#include "render/render_command_options.h"

int main() {
  const std::map<std::string, const platform::OptionTable*> tables = {
      {"qlb", &platform::interactiveOptions()},
      {"label", &commands::labelOptionTable()},
      {"catalog", &commands::catalogOptionTable()},
      {"render", &render::renderOptionTable()},
  };
  for (const platform::Subcommand& subcommand : platform::kSubcommands) {
    std::cout << "subcommand\t" << subcommand.name << "\t" << subcommand.operands << "\n";
    if (tables.count(std::string(subcommand.name)) == 0) {
      std::cerr << "dump_option_tables: no options table for the subcommand " << subcommand.name << "\n";
      return 1;
    }
  }
  for (const auto& [name, table] : tables) {
    std::cout << "command\t" << name << "\t" << table->operands << "\n";
    for (const platform::OptionSpec& option : table->options)
      std::cout << "option\t" << name << "\t" << option.names << "\t" << option.value << "\n";
  }
  for (const platform::OptionSpec& option : platform::commonOptions()) std::cout << "common\t" << option.names << "\n";
  return 0;
}
