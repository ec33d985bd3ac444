// An environment with values a test gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace platform::testing {

// Answers environment queries from values held in memory, so a test does not depend on the machine
// it runs on. The constructor fixes variables, program path and directory; the country record
// stays empty until setCountryRecord gives one.
class FixedEnvironment final : public Environment {
 public:
  // variables: "NAME=value" strings; ownFileName: the program's own path in DOS form.
  FixedEnvironment(std::vector<std::string> variables = {}, std::string ownFileName = "C:\\QLB\\qlb",
                   std::string currentDirectory = ".")
      : variables_(std::move(variables)), ownFileName_(std::move(ownFileName)),
        currentDirectory_(std::move(currentDirectory)) {}

  std::string environmentBlock() override {
    std::string block;
    for (const auto& v : variables_) {
      block += v;
      block += '\0';
    }
    // With no variables the loop writes nothing, so this NUL stands in for the one that would end
    // the last string. The list closes with two NULs either way.
    if (variables_.empty()) block += '\0';
    block += '\0';
    // 01 00 is the low-byte-first word DOS puts before the program's path.
    block += '\x01';
    block += '\0';
    block += ownFileName_;
    block += '\0';
    return block;
  }
  std::string currentDirectory() override { return currentDirectory_; }
  std::optional<CountryRecord> countryRecord() override { return country_; }

  void setCountryRecord(std::optional<CountryRecord> record) { country_ = record; }

 private:
  std::vector<std::string> variables_;
  std::string ownFileName_;
  std::string currentDirectory_;
  std::optional<CountryRecord> country_;
};

}  // namespace platform::testing
