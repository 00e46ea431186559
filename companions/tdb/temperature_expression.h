// The expressions of FUNCTION and PARAMETER records: "Tlow expr; Thigh Y
// expr; ... Thigh N [reference]", each expr arithmetic in T, P, R and the
// names of functions, read into a flat tree (operands before operations)
// that the function table expands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tdb {

struct WrittenExpression {
  enum class Op { number, T, name, add, subtract, multiply, divide, power, negate, ln, exp, sqrt };
  struct Node {
    Op op = Op::number;
    int a = -1, b = -1;  // operands, earlier nodes
    double number = 0.0;
    std::string name;  // a function, or P or R unless a function takes the name
  };
  std::vector<Node> nodes;  // the last is the value
};

struct WrittenPiece {
  double upper = 0.0;
  WrittenExpression expression;
};

struct WrittenFunction {
  double lower = 0.0;
  std::vector<WrittenPiece> pieces;
  int line = 0;
};

// The limits a record leaves empty (",,"): the file's TEMPERATURE_LIMITS.
struct DefaultLimits {
  double lower = 298.15;
  double upper = 6000.0;
};

// Where a fault lies in the text handed to parse_ranges: an offset into it.
struct ExpressionFault {
  std::size_t offset = 0;
  std::string message;
};

// Reads `text`, all line breaks already folded into spaces. Throws
// ExpressionFault naming what was expected; `what` ("function F") opens its
// message.
WrittenFunction parse_ranges(std::string_view text, const std::string& what, const DefaultLimits& limits);

// The names an expression refers to, in order of appearance.
std::vector<std::string> referenced_names(const WrittenFunction& function);

}  // namespace tdb
