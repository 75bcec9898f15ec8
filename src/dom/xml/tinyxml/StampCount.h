#ifndef TOLV_DATA_SRC_DOM_XML_TINYXML_STAMPCOUNT_H
#define TOLV_DATA_SRC_DOM_XML_TINYXML_STAMPCOUNT_H

#include <algorithm>
#include <cstddef>

namespace tolv {
namespace data {
namespace dom {
namespace xml {

/**
 * TinyXML's count of lines and columns (TiXmlParsingData::Stamp) with a tab size of 1, both
 * 0-based as TinyXML keeps them: LF, CR, CR LF and LF CR each end a line; every other byte is
 * a column, except that from `utf8From` on, where TinyXML reads UTF-8, a sequence is one
 * column and the three byte-order marks it skips are none. The text must be followed by at
 * least 16 NUL bytes, as a PreparedText is.
 */
class StampCount {
 public:
  StampCount(const char* text, std::size_t utf8From) : text_(text), p_(text), utf8From_(utf8From) {}

  /// Counts up to `offset` or the first NUL, whichever comes first, as TinyXML stops there.
  void countTo(std::size_t offset);

  /// Counts up to the 0-based `line` and `column` or the first NUL; returns the offset there.
  std::size_t countToPlace(std::size_t line, std::size_t column);

  /**
   * Takes the count to `offset`, where it is `line` and `column`, as another count of the
   * same bytes found: the one who calls knows it, and widestColumn() then no longer holds.
   */
  void resumeAt(std::size_t offset, std::size_t line, std::size_t column) {
    p_ = text_ + offset;
    line_ = line;
    column_ = column;
  }

  /// The offset counted to: that of countTo() or past it, where a step ends past it.
  std::size_t offset() const { return static_cast<std::size_t>(p_ - text_); }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  std::size_t widestColumn() const { return std::max(widest_, column_); }

 private:
  void step();

  const char* text_;
  const char* p_;
  std::size_t utf8From_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
  std::size_t widest_ = 0;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace tolv

#endif  // TOLV_DATA_SRC_DOM_XML_TINYXML_STAMPCOUNT_H
