#include "os/stack_walk.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace os {

namespace {

std::string base_name(const char* path) {
  std::string name = path ? path : "";
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "ns::FREE_READ(int, ...)" -> "FREE_READ": the listing has room for a short name only.
std::string routine_name(const char* symbol) {
  if (symbol == nullptr) return "";
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : symbol;
  std::free(demangled);
  std::size_t paren = name.find('(');
  if (paren != std::string::npos) name.resize(paren);
  std::size_t scope = name.rfind("::");
  if (scope != std::string::npos) name = name.substr(scope + 2);
  return name;
}

}  // namespace

std::vector<Frame> walk_stack(int skip) {
  void* addresses[64];
  int depth = backtrace(addresses, 64);
  std::vector<Frame> frames;
  for (int k = skip + 1; k < depth; ++k) {
    Dl_info info{};
    Frame frame{"", 0, ""};
    auto pc = reinterpret_cast<std::uintptr_t>(addresses[k]);
    // A return address may lie just past the end of a routine that never
    // returns (the one that ended the run): look up the call instruction.
    if (dladdr(reinterpret_cast<void*>(pc - 1), &info) != 0) {
      frame.image = base_name(info.dli_fname);
      frame.pc = static_cast<std::uint32_t>(pc - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
      frame.routine = routine_name(info.dli_sname);
    } else {
      frame.pc = static_cast<std::uint32_t>(pc);
    }
    frames.push_back(frame);
  }
  return frames;
}

}  // namespace os
