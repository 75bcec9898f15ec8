# Runs MirrorCheck.cmake on small trees made in SCRATCH, each with the result it must give.
#   cmake -DCHECK=.../MirrorCheck.cmake -DSCRATCH=... -P MirrorCheckTest.cmake
set(clean_tree
  "src/dom/xml/tinyxml/Walk.h=#include <cstddef>"
  "src/dom/xml/tinyxml/Walk.cpp=#include \"Walk.h\"\n#include \"FastPaths.h\""
  "src/dom/xml/tinyxml/TinyXmlReading.h=#include \"PreparedText.h\"\n#include \"Walk.h\""
  "src/dom/xml/PreparedText.h=#include <memory>"
  "src/dom/xml/XmlSerializer.cpp=#include \"tinyxml/TinyXmlReading.h\"")

include("${CMAKE_CURRENT_LIST_DIR}/ExpectCheck.cmake")

expect_check(CleanTree passes "" ${clean_tree})
expect_check(EmptyTree fails "tinyxml holds no header or source")
expect_check(NoBackEndFiles fails "src/dom/xml holds no header or source"
  "src/dom/xml/tinyxml/Walk.h=#include <cstddef>")
expect_check(MirrorIncludesTheSerializerSide fails "tinyxml/Walk.cpp: #include \"LoadReporting.h\""
  ${clean_tree} "src/dom/xml/tinyxml/Walk.cpp=#include \"LoadReporting.h\"")
expect_check(MirrorIncludesAPublicHeader fails "tinyxml/Walk.h:"
  ${clean_tree} "src/dom/xml/tinyxml/Walk.h=#include <tolv/data/dom/xml/XmlSerializer.h>")
expect_check(BufferIncludesTheMirror fails "src/dom/xml/PreparedText.h:"
  ${clean_tree} "src/dom/xml/PreparedText.h=  # include \"tinyxml/Walk.h\"")
