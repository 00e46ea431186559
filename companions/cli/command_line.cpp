#include "cli/command_line.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace cli {

namespace {

// The first argument no option took, in our words. After "--" every
// argument is an operand, whatever it begins with.
void refuse_remaining(const CLI::App& app, const std::function<std::string(const std::string&)>& surplus) {
  bool operands_only = false;
  for (const std::string& argument : app.remaining()) {
    if (argument == "--" && !operands_only) {
      operands_only = true;
      continue;
    }
    if (!operands_only && argument.size() > 1 && argument.front() == '-')
      throw UsageError("unknown option " +
                       argument.substr(0, argument.starts_with("--") ? argument.find('=') : std::string::npos));
    throw UsageError(surplus(argument));
  }
}

void refuse_broken(const std::vector<Relation>& relations) {
  for (const Relation& relation : relations) {
    if (relation.option->count() == 0) continue;
    if (relation.excludes == (relation.other->count() > 0)) throw UsageError(relation.message);
  }
}

}  // namespace

void Program::say(const std::string& message) const { std::cerr << name << ": " << message << "\n"; }

int Program::usage_error(const std::string& message) const {
  say(message);
  if (hint_help) std::cerr << "Try '" << name << " --help'.\n";
  return kExitUsage;
}

CLI::Validator checked(std::function<std::string(const std::string& value)> problem) {
  return CLI::Validator(
      [problem = std::move(problem)](std::string& value) -> std::string {
        if (std::string message = problem(value); !message.empty()) throw UsageError(message);
        return {};
      },
      "");
}

void prepare(CLI::App& app) {
  app.set_help_flag("-h,--help");
  app.allow_extras();
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

Parsed parse(CLI::App& app, int argc, char** argv, const std::vector<Relation>& relations,
             const std::function<std::string(const std::string& operand)>& surplus) {
  for (const Relation& relation : relations) {
    if (relation.excludes)
      relation.option->excludes(relation.other);
    else
      relation.option->needs(relation.other);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    refuse_remaining(app, surplus);
    return Parsed::help;
  } catch (const CLI::ArgumentMismatch&) {
    // Only the last argument can lack its value: the option takes whatever
    // follows it.
    refuse_remaining(app, surplus);
    throw UsageError("option " + std::string(argv[argc - 1]) + " needs a value");
  } catch (const CLI::RequiresError&) {
    refuse_remaining(app, surplus);
    refuse_broken(relations);
    throw;
  } catch (const CLI::ExcludesError&) {
    refuse_remaining(app, surplus);
    refuse_broken(relations);
    throw;
  } catch (const UsageError&) {
    refuse_remaining(app, surplus);
    throw;
  } catch (const CLI::ParseError& error) {  // what no declaration above foresees: CLI11's words, our shape
    refuse_remaining(app, surplus);
    throw UsageError(error.what());
  }
  refuse_remaining(app, surplus);
  return Parsed::run;
}

}  // namespace cli
