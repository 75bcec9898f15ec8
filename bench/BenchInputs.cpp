/*
 * Builds the XML texts the benchmarks load, so that the same arguments give the same bytes on
 * every run. Four generators append whole records, chapters or spines until the text has reached
 * the requested size, then close the root, so the result runs somewhat past it. Two others take a
 * count instead, and the small documents are literals. A seeded generator draws from a single
 * sequence, so an added, removed or reordered draw changes the text after it.
 */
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
  // The seed must not be 0: shifts and XORs of 0 give 0, so the sequence would never leave it.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // An xorshift step: each line works on the result of the one before, so the order and the
    // shift widths belong together. The unsigned 64-bit type makes the left shifts drop the high
    // bits the same way everywhere.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to bound - 1, so below(6) gives 0 to 5. The bound must not be 0, as the remainder
  // would be undefined.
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
  // The size is tested only between records, so the last one is complete. A size below that of the
  // opening lines gives a root with no records.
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

std::string variedRecords(std::size_t bytes) {
  static const char* const kNames[] = {"id",   "name", "kind",  "price", "qty",
                                       "code", "date", "owner", "state", "note"};
  Random random(0x5A7B);
  std::string out = kDeclaration;
  out += "<records>\n";
  for (std::size_t id = 0; out.size() < bytes; ++id) {
    out += "  <record";
    // The count is drawn once, in the initializer; in the condition it would be drawn again at
    // each step. 5 + below(6) gives 5 to 10, and kNames has 10 entries, so a larger draw needs
    // more names. A count of 5 uses the names from id to qty.
    for (std::size_t a = 0, count = 5 + random.below(6); a < count; ++a) {
      out += ' ';
      out += kNames[a];
      out += "=\"";
      if (a % 2 == 0) {
        appendNumber(&random, 100000, &out);
      } else {
        appendWord(&random, &out);
      }
      out += '"';
    }
    out += "/>\n";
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
        // One draw decides all the marks: 0 adds an entity, 1 an accented word in UTF-8, and 0 to
        // 7 put a comma before the space. The remaining 92 of 100 values give a plain space.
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
    // Each n stays open while the next is written, so it becomes its parent; the closing tags come
    // after the loop. With a depth of 3, the leaves of the last level sit below the root and three
    // n elements.
    for (int level = 0; level < depth; ++level) {
      out += "<n level=\"" + std::to_string(level) + "\">";
      for (std::size_t leaf = 0, leaves = random.below(4); leaf < leaves; ++leaf) {
        out += "<leaf v=\"";
        appendWord(&random, &out);
        out += "\"/>";
      }
      // About one level in four also carries a word of text, after its leaves.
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
  // The count must not be negative, since the cast would turn it into a huge size.
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // A Fisher-Yates shuffle from the back: slot i - 1 swaps with a slot from 0 to i - 1, itself
  // included, and is then final. For three entries i is 3, then 2; at 1 nothing is left to choose.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
  std::string out = "<element";
  for (const int index : order) {
    out += " ";
    appendWord(&random, &out);
    // The words repeat but the index does not, so names such as river_7 and river_12 stay
    // distinct, as XML demands of one element's attributes.
    out += "_" + std::to_string(index) + "=\"";
    appendNumber(&random, 100000, &out);
    out += "\"";
  }
  out += "/>\n";
  return out;
}

std::string wideRoot(int count) {
  std::string out = "<root>";
  // Nothing is written between the children, so the root holds elements and no text. A count of 0
  // leaves it empty.
  for (int i = 0; i < count; ++i) out += "<child" + std::to_string(i) + "/>";
  out += "</root>";
  return out;
}

const std::vector<SmallDocument>& smallDocuments() {
  // Built on the first call and kept to the end of the program, so the returned reference stays
  // valid.
  static const std::vector<SmallDocument> documents = {
      {"status", "<status code=\"200\" state=\"ok\"><uptime>86400</uptime></status>"},
      {"config",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<config version=\"3\">\n"
       "  <server host=\"0.0.0.0\" port=\"8080\" workers=\"4\"/>\n"
       "  <database url=\"postgres://db.local/app\" pool=\"16\" timeout=\"30\"/>\n"
       "  <cache enabled=\"true\" size=\"256\"/>\n"
       "  <log level=\"info\" file=\"/var/log/app.log\"/>\n"
       "  <features>\n"
       "    <feature name=\"search\" enabled=\"true\"/>\n"
       "    <feature name=\"export\" enabled=\"false\"/>\n"
       "  </features>\n"
       "</config>\n"},
      {"icon",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
       "viewBox=\"0 0 24 24\">\n"
       "  <g fill=\"none\" stroke=\"#333\" stroke-width=\"2\" stroke-linecap=\"round\">\n"
       "    <circle cx=\"12\" cy=\"12\" r=\"9\"/>\n"
       "    <path d=\"M12 7v5l3 3\"/>\n"
       "    <path d=\"M4.5 4.5l2 2M19.5 4.5l-2 2\"/>\n"
       "    <rect x=\"10\" y=\"1\" width=\"4\" height=\"2\" rx=\"1\"/>\n"
       "  </g>\n"
       "</svg>\n"},
      {"message",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">\n"
       "  <env:Header>\n"
       "    <m:id xmlns:m=\"urn:example:msg\">5f2c9a41-7d0e-4b1a-9c3e-2a8b6d4f1e07</m:id>\n"
       "    <m:sent xmlns:m=\"urn:example:msg\">2026-12-22T09:30:00Z</m:sent>\n"
       "  </env:Header>\n"
       "  <env:Body>\n"
       "    <o:order xmlns:o=\"urn:example:orders\" number=\"10482\" currency=\"EUR\">\n"
       "      <o:line sku=\"A-1001\" qty=\"2\" price=\"19.90\"/>\n"
       "      <o:line sku=\"B-2040\" qty=\"1\" price=\"149.00\"/>\n"
       "      <o:note>Leave at the front desk &amp; ring twice.</o:note>\n"
       "    </o:order>\n"
       "  </env:Body>\n"
       "</env:Envelope>\n"},
      {"feeditem",
       "<item>\n"
       "  <title>Release 4.2 is out</title>\n"
       "  <link>https://example.org/news/release-4-2</link>\n"
       "  <guid isPermaLink=\"false\">example.org-news-2026-12-21-0042</guid>\n"
       "  <pubDate>Mon, 21 Dec 2026 16:00:00 GMT</pubDate>\n"
       "  <category>releases</category>\n"
       "  <description>Faster start-up, a smaller footprint and fixes for the import "
       "of large archives; see the notes for the full list.</description>\n"
       "  <enclosure url=\"https://example.org/media/4.2.mp3\" length=\"4812342\" "
       "type=\"audio/mpeg\"/>\n"
       "</item>\n"},
      {"policy",
       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
       "<busconfig>\n"
       "  <policy user=\"root\">\n"
       "    <allow own=\"org.example.Daemon\"/>\n"
       "    <allow send_destination=\"org.example.Daemon\"/>\n"
       "  </policy>\n"
       "  <policy context=\"default\">\n"
       "    <deny own=\"org.example.Daemon\"/>\n"
       "    <allow send_destination=\"org.example.Daemon\" "
       "send_interface=\"org.example.Daemon.Status\"/>\n"
       "  </policy>\n"
       "</busconfig>\n"},
      {"row",
       "<row id=\"1042\" name=\"lantern\" kind=\"k7\" price=\"318.25\" qty=\"12\" "
       "code=\"C48213377\" date=\"2024-05-17\" active=\"true\" owner=\"north\" "
       "region=\"eu-west\" weight=\"1.75\" tag=\"ember\"/>"},
  };
  return documents;
}

}  // namespace bench
}  // namespace tolv
