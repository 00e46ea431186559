/*
 * Turns the program's arguments into a CommandLine. Help and version end parsing at once.
 * --prompts, --seed and --threads take a value either as "--name=value" or as the next argument.
 * The first mistake returns a CommandLine whose action is UsageError with its message, and a
 * repeated option overwrites its earlier value.
 */
#include "driver/command_line.h"

#include <charconv>

namespace driver {

namespace {

// 24·3600 − 1: the last second of a day.
constexpr std::int32_t kLastSecondOfDay = 86399;
// More threads than this gains nothing on any machine the program runs on
// and only costs memory for the window of temperatures in flight.
constexpr std::int32_t kMostThreads = 1024;

std::optional<std::int32_t> whole_number(std::string_view text, std::int32_t low, std::int32_t high) {
  std::int32_t value = 0;
  // from_chars accepts no leading '+' or blanks, and the end check rejects trailing text such as
  // "12x". A value beyond the 32-bit range sets error, and "-5" parses but fails the low bound.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<PromptChoice> prompt_choice(std::string_view text) {
  // Names match exactly and case-sensitively.
  if (text == "auto") return PromptChoice::Auto;
  if (text == "cp949") return PromptChoice::Cp949;
  if (text == "utf-8" || text == "utf8") return PromptChoice::Utf8;
  if (text == "english") return PromptChoice::English;
  return std::nullopt;
}

CommandLine usage_error(std::string message) {
  CommandLine line;
  line.action = CommandAction::UsageError;
  line.error = std::move(message);
  return line;
}

}  // namespace

// The loop starts at index 0, so the caller must leave out the program name; otherwise it would be
// rejected as an unexpected argument.
CommandLine parse_command_line(std::span<const char* const> arguments) {
  CommandLine line;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    std::string_view argument = arguments[k];
    // An earlier bad argument still wins: "--bogus --help" is a usage error, while "--help
    // --bogus" prints help.
    if (argument == "-h" || argument == "--help") {
      line.action = CommandAction::Help;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandAction::Version;
      return line;
    }

    // --name=value or --name value
    std::string_view name = argument;
    std::optional<std::string_view> value;
    // Only "--" options are split at '='. "--seed=" gives an empty value, which whole_number then
    // rejects.
    if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const bool takes_value = name == "--prompts" || name == "--seed" || name == "--threads";
    if (!takes_value) {
      // Anything starting with "-" that is not a known option, including "-5", is reported as an
      // unknown option.
      if (argument.starts_with("-")) return usage_error("unknown option '" + std::string(argument) + "'");
      return usage_error("unexpected argument '" + std::string(argument) +
                         "' (the answers are read from standard input)");
    }
    if (!value) {
      if (k + 1 == arguments.size()) return usage_error("option '" + std::string(name) + "' needs a value");
      // The next argument is taken whole, even if it looks like an option, so "--seed --help"
      // rejects "--help" as a seed.
      value = arguments[++k];
    }

    if (name == "--prompts") {
      const auto choice = prompt_choice(*value);
      if (!choice)
        return usage_error("--prompts takes auto, cp949, utf-8 or english, not '" + std::string(*value) + "'");
      line.options.prompts = *choice;
    } else if (name == "--seed") {
      const auto seed = whole_number(*value, 0, kLastSecondOfDay);
      if (!seed) return usage_error("--seed takes a second of the day, 0 to 86399, not '" + std::string(*value) + "'");
      // An unset seed means the searches are seeded from the time of day, as the usage text says.
      line.options.seed = seed;
    } else {
      const auto threads = whole_number(*value, 1, kMostThreads);
      if (!threads) return usage_error("--threads takes a count from 1 to 1024, not '" + std::string(*value) + "'");
      line.options.threads = *threads;
    }
  }
  return line;
}

std::string_view usage_text() {
  return "Usage: phasediagram [OPTIONS] < ANSWERS\n"
         "\n"
         "Computes the phase boundaries of a binary system A-B over a range of whole\n"
         "temperatures. The answers come on standard input, typed or from a file, in\n"
         "this order: the number of phases; for each phase the Gibbs energy of pure A\n"
         "and of pure B, each as a pair 'a b' meaning a + b*T (J/mol); for each phase\n"
         "three interaction pairs L1, L2, L3 (Omega = L1 + L2*x + L3*x^2); the first\n"
         "and last temperature (K). One row per temperature (the temperature, then the\n"
         "boundary compositions, mole fractions of B) goes to standard output and to\n"
         "data.txt in the working folder, or to zuhl.20 when data.txt cannot be written.\n"
         "\n"
         "Options:\n"
         "  --prompts=auto|cp949|utf-8|english\n"
         "                   how the questions are written (default auto: code page\n"
         "                   949, or UTF-8 on a terminal with a UTF-8 locale)\n"
         "  --seed S         seed every search's restarts with S (0 to 86399) instead of\n"
         "                   the time of day, so that runs repeat exactly\n"
         "  --threads N      searches run side by side (default: every processor\n"
         "                   this process may use; 1 runs them one after another)\n"
         "  -h, --help       print this help and exit\n"
         "  --version        print the version and exit\n"
         "\n"
         "Exit status (Linux shows the low 8 bits of the 32-bit code):\n"
         "  0    normal end                      38   a write failed\n"
         "  2    a mistake on the command line   39   a read failed\n"
         "  3    logarithm of zero or below 0    41   not enough memory\n"
         "  9    fallback file access denied     43   file name too long or bad\n"
         "  22   input line too long             47   fallback file read-only\n"
         "  24   end of input too early          59   malformed answer\n"
         "  28   results file not closed         64   answer out of range\n"
         "  29   fallback folder not found       184  zero to a negative power\n"
         "  30   fallback file in use or not opened\n"
         "  42   no such device\n"
         "\n"
         "See phasediagram(1) for the answer and row formats.\n";
}

// PHASEDIAGRAM_VERSION must be a string literal, since it is joined to the surrounding text at
// compile time.
std::string_view version_text() { return "phasediagram " PHASEDIAGRAM_VERSION "\n"; }

}  // namespace driver
