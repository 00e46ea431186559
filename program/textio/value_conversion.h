// The conversion table: how one value of free-format input is
// stored into a 32-bit integer or 32-bit real item.
#pragma once

#include <cstdint>

#include "textio/free_read.h"
#include "textio/number_syntax.h"

namespace textio {

// One value as the scanner found it.
struct ListValue {
  enum class Kind {
    Null,             // the item keeps what it held
    Number,           // `number`
    Logical,          // `truth`
    QuotedText,       // a text in quotes: no number item takes it
    ComplexConstant,  // a "(": no item of this program takes one
  };
  Kind kind = Kind::Null;
  NumberText number;
  bool truth = false;
};

// Stores `value` into `item`. Returns 0, or 64 (kConversionError) when the
// item cannot take the value; the item is then left as it was.
std::int32_t store_value(const ListValue& value, const ReadItem& item);

}  // namespace textio
