// How a list of output items becomes records (lines): texts pass through as
// bytes, numbers take fixed-width fields, a record never exceeds the line
// width, and a number that does not fit starts the next record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "textio/number_fields.h"

namespace textio {

using WriteItem = std::variant<std::string_view, std::int32_t, float>;

// Builds the records of one write operation and hands each one, CR LF
// included, to `emit` the moment it is complete.
class RecordLayout {
 public:
  RecordLayout(int line_width, void (*emit)(void* context, std::string_view record), void* context);

  void add(const WriteItem& item);
  void finish();  // the end of the list: emits the last record

 private:
  enum class Previous { None, Text, Number };

  void begin_record();
  void emit_record();
  void add_number(const char* field, int width);
  void add_text(std::string_view text);

  int line_width_;
  void (*emit_)(void*, std::string_view);
  void* context_;
  std::string record_;
  bool record_start_ = true;
  Previous previous_ = Previous::None;
};

}  // namespace textio
