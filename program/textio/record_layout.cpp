#include "textio/record_layout.h"

namespace textio {

RecordLayout::RecordLayout(int line_width, void (*emit)(void*, std::string_view), void* context)
    : line_width_(line_width), emit_(emit), context_(context) {
  record_.reserve(static_cast<std::size_t>(line_width) + 2);
  begin_record();
}

void RecordLayout::begin_record() {
  record_.clear();
  record_start_ = true;
  previous_ = Previous::None;
}

void RecordLayout::emit_record() {
  record_ += "\r\n";
  emit_(context_, record_);
  begin_record();
}

static int room_left(const std::string& record, int line_width) { return line_width - static_cast<int>(record.size()); }

void RecordLayout::add_number(const char* field, int width) {
  if (room_left(record_, line_width_) < width) emit_record();
  record_.append(field, static_cast<std::size_t>(width));
  record_start_ = false;
  previous_ = Previous::Number;
}

// A text opening a record, or following a number, gets one blank before it;
// two texts in a row are joined. The program's texts always fit on the line.
void RecordLayout::add_text(std::string_view text) {
  if (record_start_ && static_cast<int>(text.size()) <= room_left(record_, line_width_)) {
    record_ += ' ';
    record_start_ = false;
  }
  if (previous_ == Previous::Number && room_left(record_, line_width_) >= 1) record_ += ' ';
  record_ += text;
  record_start_ = false;
  previous_ = Previous::Text;
}

void RecordLayout::add(const WriteItem& item) {
  if (const auto* text = std::get_if<std::string_view>(&item)) {
    add_text(*text);
  } else if (const auto* integer = std::get_if<std::int32_t>(&item)) {
    add_number(integer_field(*integer).data(), kIntegerFieldWidth);
  } else {
    add_number(real_field(std::get<float>(item)).data(), kRealFieldWidth);
  }
}

void RecordLayout::finish() {
  if (record_.empty() && record_start_) record_ += ' ';
  emit_record();
}

}  // namespace textio
