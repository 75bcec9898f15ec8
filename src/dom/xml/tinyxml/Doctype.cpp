#include "Doctype.h"

#include <cstring>

#include "Markup.h"

namespace tolv {
namespace data {
namespace dom {
namespace xml {
namespace {

// The ']' that closes an internal subset; literals, comments and processing instructions
// inside it may hold a ']' of their own.
char* subsetEnd(char* p) {
  while (p != nullptr && *p != '\0' && *p != ']') {
    if (*p == '"' || *p == '\'') {
      p = after(std::strchr(p + 1, *p), 1);
    } else if (startsWith(p, kCommentStart)) {
      p = pastEnd(p + lengthOf(kCommentStart), kCommentEnd);
    } else if (startsWith(p, kInstructionStart)) {
      p = pastEnd(p + lengthOf(kInstructionStart), kInstructionEnd);
    } else {
      ++p;
    }
  }
  return p != nullptr && *p == ']' ? p : nullptr;
}

// Line breaks and tabs stay, so that TinyXML's line and column numbers stay true.
void blank(char* from, char* to) {
  for (; from != to; ++from) {
    if (*from != '\n' && *from != '\r' && *from != '\t') *from = ' ';
  }
}

void blankClosers(char* from, char* to) {
  for (; from != to; ++from) {
    if (*from == '>') *from = ' ';
  }
}

}  // namespace

DoctypeEnd readDoctype(char* start) {
  char* p = start + lengthOf(kDoctypeStart);
  while (*p != '\0' && *p != '>') {
    char* end = nullptr;
    if (*p == '"' || *p == '\'') {
      end = std::strchr(p + 1, *p);
      if (end != nullptr) blankClosers(p, end);
    } else if (*p == '[') {
      end = subsetEnd(p + 1);
      if (end != nullptr) blank(p, end + 1);
    } else {
      ++p;
      continue;
    }
    if (end == nullptr) return DoctypeEnd{nullptr, true};
    p = end + 1;
  }
  return DoctypeEnd{*p != '\0' ? p + 1 : nullptr, false};
}

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv
