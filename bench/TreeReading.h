#ifndef TOLV_DATA_BENCH_TREEREADING_H
#define TOLV_DATA_BENCH_TREEREADING_H

#include <tinyxml.h>

#include <cstddef>
#include <string>

#include <tolv/data/dom/INode.h>

namespace tolv {
namespace bench {

/// What a client that reads a whole tree does: every node's name, every attribute's name and
/// value, every child, depth first. Returns the bytes read, for the caller to keep.
inline std::size_t readTree(const data::dom::INode& node) {
  std::size_t read = node.getName().size();
  for (const auto& entry : node.getAttributes()) {
    const std::string* const value = boost::get<std::string>(&entry.second);
    read += entry.first.size() + (value != nullptr ? value->size() : 0);
  }
  for (const data::dom::NodePtr& child : node.getNodes()) read += readTree(*child);
  return read;
}

/// The same walk over TinyXML's elements and their attributes.
inline std::size_t readTree(const TiXmlElement& element) {
  std::size_t read = element.ValueStr().size();
  for (const TiXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    read += a->NameTStr().size() + a->ValueStr().size();
  }
  for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    read += readTree(*child);
  }
  return read;
}

}  // namespace bench
}  // namespace tolv

#endif  // TOLV_DATA_BENCH_TREEREADING_H
