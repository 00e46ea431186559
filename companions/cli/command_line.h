// The companions' command lines: options are declared with CLI11, with the
// relations between them and the checks of their values; every mistake CLI11
// finds comes back in our own words, so that both companions report a usage
// error in one shape:
//
//   PROGRAM: what is wrong
//   Try 'PROGRAM --help'.        (where the program gives this hint)
//
// The help texts are written by hand and printed as they are.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace cli {

// A mistake on the command line; what() says it whole.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Program {
  std::string_view name;
  bool hint_help = false;  // whether a usage error ends with "Try 'PROGRAM --help'."

  // "PROGRAM: message" on standard error.
  void say(const std::string& message) const;
  // The usage error `message` in the shape above; returns kExitUsage.
  int usage_error(const std::string& message) const;
};

// A relation that CLI11 enforces, and the text for it broken: `option` needs
// `other`, or excludes it.
struct Relation {
  CLI::Option* option = nullptr;
  CLI::Option* other = nullptr;
  bool excludes = false;
  std::string message;
};

// A value check whose text is ours: `problem` gives the whole message for a
// value that is wrong, "" for one that is right.
CLI::Validator checked(std::function<std::string(const std::string& value)> problem);

// A new App of our shape: our own help flag (-h, --help), no help of CLI11's,
// single values taken last, every argument that is no option's kept for
// parse() to name.
void prepare(CLI::App& app);

enum class Parsed { run, help };

// Parses `argv` with `app` (made ready by prepare()) and throws UsageError for
// every mistake: an unknown option ("unknown option --x"), an operand more
// than the app takes (`surplus` gives the text), an option without its value
// ("option --x needs a value"), a failed check (its own text), a broken
// relation (its message; the first of `relations` broken, in their order).
Parsed parse(CLI::App& app, int argc, char** argv, const std::vector<Relation>& relations,
             const std::function<std::string(const std::string& operand)>& surplus);

}  // namespace cli
