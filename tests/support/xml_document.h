// A small, strict reader of XML documents for the tests of the SVG output: it
// checks that a document is well-formed (one root element, matched tags,
// quoted and unique attributes, known entity references, UTF-8 text without
// forbidden control characters) and hands back its elements in document
// order. It knows no DTD and no namespaces beyond taking "a:b" as a name.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xml_check {

// One element as the reader records it, named exactly as written, with attributes sorted by name
// through the map.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with entities decoded
  std::string text;                               // the element's own character data, decoded
};

// Thrown for every fault found, with a message ending in the byte offset where reading stopped.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

inline bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
inline bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the whole document before any parsing, so an encoding fault is reported ahead of any
// structural one.
inline void check_characters(std::string_view doc) {
  for (std::size_t k = 0; k < doc.size();) {
    const auto byte = static_cast<unsigned char>(doc[k]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      throw Malformed("control character at byte " + std::to_string(k));
    }
    // Sequence length from the lead byte: 0xC0, 0xC1, 0xF5 and up, and stray continuation bytes
    // (0x80–0xBF) give 0 and are rejected.
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || k + length > doc.size()) throw Malformed("bad UTF-8 at byte " + std::to_string(k));
    // Each following byte must have the form 10xxxxxx; a truncated sequence at the end was already
    // caught by the size check.
    for (std::size_t c = 1; c < length; ++c) {
      if ((static_cast<unsigned char>(doc[k + c]) & 0xC0) != 0x80) {
        throw Malformed("bad UTF-8 at byte " + std::to_string(k));
      }
    }
    k += length;
  }
}

// A recursive-descent parser over the string view: `at_` is the only cursor, and each method
// leaves it just past what it consumed.
class Reader {
 public:
  explicit Reader(std::string_view doc) : doc_(doc) {}

  std::vector<Element> read() {
    check_characters(doc_);
    // A declaration is recognised only at byte 0 and skipped unparsed up to its "?>".
    if (doc_.starts_with("<?xml")) skip_past("?>");
    skip_misc();
    if (at_ >= doc_.size() || doc_[at_] != '<') fail("no root element");
    element();
    skip_misc();
    if (at_ != doc_.size()) fail("content after the root element");
    return std::move(elements_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { throw Malformed(what + " at byte " + std::to_string(at_)); }

  void skip_past(std::string_view end) {
    const std::size_t found = doc_.find(end, at_);
    if (found == std::string_view::npos) fail("unterminated construct");
    at_ = found + end.size();
  }

  void skip_spaces() {
    while (at_ < doc_.size() && is_space(doc_[at_])) ++at_;
  }

  // Blanks and comments between the top-level parts.
  void skip_misc() {
    for (;;) {
      skip_spaces();
      // Called at the very end too, where substr(at_) is empty and the loop simply returns.
      if (doc_.substr(at_).starts_with("<!--")) {
        skip_past("-->");
      } else {
        return;
      }
    }
  }

  std::string name() {
    if (at_ >= doc_.size() || !is_name_start(doc_[at_])) fail("expected a name");
    const std::size_t start = at_;
    while (at_ < doc_.size() && is_name_char(doc_[at_])) ++at_;
    return std::string(doc_.substr(start, at_ - start));
  }

  // Decodes character data up to (not including) one of `stops`.
  std::string character_data(std::string_view stops) {
    std::string out;
    while (at_ < doc_.size() && stops.find(doc_[at_]) == std::string_view::npos) {
      const char c = doc_[at_];
      if (c == '<') fail("'<' in character data");
      if (c != '&') {
        out += c;
        ++at_;
        continue;
      }
      // The reference runs to the next ';', so "&amp;" yields the entity "amp"; a '&' with no
      // later ';' anywhere fails.
      const std::size_t end = doc_.find(';', at_);
      if (end == std::string_view::npos) fail("unterminated entity reference");
      const std::string_view entity = doc_.substr(at_ + 1, end - at_ - 1);
      static const std::map<std::string_view, char> named = {
          {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
      if (const auto found = named.find(entity); found != named.end()) {
        out += found->second;
      } else if (entity.size() > 1 && entity[0] == '#') {
        // A lowercase 'x' only selects hex digits, so "#x1F" is accepted while "#X1F" fails the
        // decimal digit check.
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        if (digits.empty() ||
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string_view::npos) {
          fail("bad character reference");
        }
        out += '?';  // the tests never look at referenced characters
      } else {
        fail("unknown entity &" + std::string(entity) + ";");
      }
      at_ = end + 1;
    }
    return out;
  }

  void element() {
    ++at_;  // '<'
    Element current;
    current.name = name();
    for (;;) {
      // Remembering the position lets an attribute written directly after the name or the previous
      // value, with no blank, be rejected.
      const std::size_t before = at_;
      skip_spaces();
      if (at_ >= doc_.size()) fail("unterminated start tag");
      // The loop leaves `at_` on the '/' or '>' so the branch below can tell an empty-element tag
      // from a start tag.
      if (doc_[at_] == '/' || doc_[at_] == '>') break;
      if (at_ == before) fail("attributes must be separated by blanks");
      std::string attribute = name();
      skip_spaces();
      if (at_ >= doc_.size() || doc_[at_] != '=') fail("expected '=' after attribute " + attribute);
      ++at_;
      skip_spaces();
      if (at_ >= doc_.size() || (doc_[at_] != '"' && doc_[at_] != '\'')) fail("unquoted attribute value");
      const char quote = doc_[at_++];
      std::string value = character_data(std::string_view(&quote, 1));
      // Reaching the end here means the closing quote never came; otherwise `at_` sits on it and
      // the next line steps past it.
      if (at_ >= doc_.size()) fail("unterminated attribute value");
      ++at_;
      if (!current.attributes.emplace(attribute, value).second) fail("repeated attribute " + attribute);
    }
    // The parent is stored before its children so the vector is in document order; the index is
    // kept because the children's push_back calls may move the vector.
    const std::size_t index = elements_.size();
    elements_.push_back(current);
    if (doc_[at_] == '/') {
      ++at_;
      if (at_ >= doc_.size() || doc_[at_] != '>') fail("expected '>' after '/'");
      ++at_;
      return;
    }
    ++at_;  // '>'
    for (;;) {
      // Text is accumulated across child elements and comments, so the text of a>x<b/>y is "xy".
      elements_[index].text += character_data("<");
      if (at_ >= doc_.size()) fail("element <" + current.name + "> is not closed");
      if (doc_.substr(at_).starts_with("</")) {
        at_ += 2;
        // A mismatched or missing end-tag name fails here, and the blank-skip allows "</a >" but
        // not "< /a>".
        if (name() != current.name) fail("end tag does not match <" + current.name + ">");
        skip_spaces();
        if (at_ >= doc_.size() || doc_[at_] != '>') fail("expected '>' in end tag");
        ++at_;
        return;
      }
      // Any other '<' starts a child; a CDATA section or processing instruction there fails inside
      // name().
      if (doc_.substr(at_).starts_with("<!--")) {
        skip_past("-->");
      } else {
        element();
      }
    }
  }

  std::string_view doc_;
  std::size_t at_ = 0;
  std::vector<Element> elements_;
};

}  // namespace detail

// The elements of a well-formed document in document order; throws Malformed
// with the byte offset of the first fault otherwise.
inline std::vector<Element> read_elements(std::string_view document) { return detail::Reader(document).read(); }

}  // namespace xml_check
