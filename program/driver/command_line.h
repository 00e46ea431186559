// The program's options. Without any, the program is exactly the dialogue
// and the sweep; the options only choose how the questions are shown, fix the
// restart seed, and set how many searches run side by side.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace driver {

enum class PromptChoice {
  Auto,  // code page 949, or UTF-8 on a terminal whose locale is UTF-8
  Cp949,
  Utf8,
  English,
};

struct RunOptions {
  PromptChoice prompts = PromptChoice::Auto;
  // Every search seeded as if the clock stood at this second after local
  // midnight (0 to 86399) instead of reading the time of day.
  std::optional<std::int32_t> seed;
  // Searches run side by side; 0 means every processor this process may run on.
  std::int32_t threads = 0;
};

enum class CommandAction { Run, Help, Version, UsageError };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  RunOptions options;
  std::string error;  // for UsageError: one line, no program name, no newline
};

// Reads the arguments after the program's name.
CommandLine parse_command_line(std::span<const char* const> arguments);

// The text of --help and of --version.
std::string_view usage_text();
std::string_view version_text();

}  // namespace driver
