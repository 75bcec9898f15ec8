#include "BenchInputs.h"

#include <cstdint>
#include <numeric>
#include <vector>

namespace tolv {
namespace bench {
namespace {

// A small generator of our own, so that the documents are the same with every standard
// library (the distributions of <random> are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

const char* const kWords[] = {"alpha", "river",  "stone",   "quiet",  "lantern", "orbit",
                              "maple", "cinder", "harbour", "velvet", "thistle", "ember",
                              "north", "copper", "meadow",  "signal", "drift",   "hollow"};
constexpr std::size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

void appendWord(Random* random, std::string* out) { *out += kWords[random->below(kWordCount)]; }

void appendNumber(Random* random, std::size_t bound, std::string* out) {
  *out += std::to_string(random->below(bound));
}

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace

std::string attributeHeavy(std::size_t bytes) {
  Random random(0xA77B);
  std::string out = kDeclaration;
  out += "<records>\n";
  for (std::size_t id = 0; out.size() < bytes; ++id) {
    // Names in a fixed order that is not sorted, as real schemas write them.
    out += "  <record id=\"" + std::to_string(id) + "\" name=\"";
    appendWord(&random, &out);
    out += "\" kind=\"k";
    appendNumber(&random, 10, &out);
    out += "\" price=\"";
    appendNumber(&random, 1000, &out);
    out += ".";
    appendNumber(&random, 100, &out);
    out += "\" qty=\"";
    appendNumber(&random, 50, &out);
    out += "\" code=\"C";
    appendNumber(&random, 100000000, &out);
    out += "\" date=\"2024-0";
    appendNumber(&random, 9, &out);
    out += "-1";
    appendNumber(&random, 9, &out);
    out += random.below(2) != 0 ? "\" active=\"true\"/>\n" : "\" active=\"false\"/>\n";
  }
  out += "</records>\n";
  return out;
}

std::string textHeavy(std::size_t bytes) {
  Random random(0x7E47);
  std::string out = kDeclaration;
  out += "<book>\n";
  while (out.size() < bytes) {
    out += "<chapter><title>";
    appendWord(&random, &out);
    out += "</title>\n";
    for (std::size_t para = 0, paras = 2 + random.below(6); para < paras; ++para) {
      out += "<para>";
      for (std::size_t word = 0, words = 80 + random.below(240); word < words; ++word) {
        appendWord(&random, &out);
        const std::size_t mark = random.below(100);
        if (mark == 0) out += " &amp;";
        if (mark == 1) out += " caf\xC3\xA9";
        out += mark < 8 ? ", " : " ";
      }
      out += "</para>\n";
    }
    out += "</chapter>\n";
  }
  out += "</book>\n";
  return out;
}

std::string nested(std::size_t bytes, int depth) {
  Random random(0x4E57);
  std::string out = kDeclaration;
  out += "<tree>\n";
  while (out.size() < bytes) {
    for (int level = 0; level < depth; ++level) {
      out += "<n level=\"" + std::to_string(level) + "\">";
      for (std::size_t leaf = 0, leaves = random.below(4); leaf < leaves; ++leaf) {
        out += "<leaf v=\"";
        appendWord(&random, &out);
        out += "\"/>";
      }
      if (random.below(4) == 0) appendWord(&random, &out);
    }
    for (int level = 0; level < depth; ++level) out += "</n>";
    out += "\n";
  }
  out += "</tree>\n";
  return out;
}

std::string manyAttributes(int count) {
  Random random(0xD1D);
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
  std::string out = "<element";
  for (const int index : order) {
    out += " ";
    appendWord(&random, &out);
    out += "_" + std::to_string(index) + "=\"";
    appendNumber(&random, 100000, &out);
    out += "\"";
  }
  out += "/>\n";
  return out;
}

std::string wideRoot(int count) {
  std::string out = "<root>";
  for (int i = 0; i < count; ++i) out += "<child" + std::to_string(i) + "/>";
  out += "</root>";
  return out;
}

}  // namespace bench
}  // namespace tolv
