// Hands TinyXML a text that ends inside a UTF-8 sequence (a BOM, "<as>" and the byte 0xEF) in
// a buffer without the library's padding. TinyXML then reads past the buffer; scripts/valgrind
// runs this first and expects memcheck to report it, so that a clean memcheck run of the
// tests means something.
#include <tinyxml.h>

#include <cstring>
#include <memory>

int main() {
  const char text[] = "\xEF\xBB\xBF<as>\xEF";
  const std::unique_ptr<char[]> exact(new char[sizeof text]);
  std::memcpy(exact.get(), text, sizeof text);
  TiXmlDocument document;
  document.Parse(exact.get(), nullptr, TIXML_DEFAULT_ENCODING);
  return 0;
}
