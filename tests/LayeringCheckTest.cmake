# Runs LayeringCheck.cmake on small trees made in SCRATCH, each with the result it must give,
# so that the check is seen to fail on a fault and on a tree with nothing to check.
#   cmake -DCHECK=.../LayeringCheck.cmake -DSCRATCH=... -P LayeringCheckTest.cmake
set(clean_model
  "include/base/Vector.h=#include <vector>"
  "include/data/dom/INode.h=#include <tolv/base/Vector.h>"
  "src/dom/ISerializer.cpp=#include <tolv/data/dom/ISerializer.h>")

include("${CMAKE_CURRENT_LIST_DIR}/ExpectCheck.cmake")

expect_check(CleanModel passes "" ${clean_model})
expect_check(EmptyTree fails "holds no header or source")
expect_check(NoModelSources fails "src/dom holds no header or source"
  "include/base/Vector.h=#include <vector>"
  "include/data/dom/INode.h=#include <tolv/base/Vector.h>")
expect_check(ModelHeaderIncludesTinyXml fails "include/data/dom/INode.h: #include <tinyxml.h>"
  ${clean_model} "include/data/dom/INode.h=#include <tinyxml.h>")
expect_check(ModelSourceIncludesTheBackEnd fails "src/dom/ISerializer.cpp:"
  ${clean_model} "src/dom/ISerializer.cpp=  #  include \"xml/XmlNode.h\"")
expect_check(BaseIncludesAnXmlHeader fails "include/base/Vector.h:"
  ${clean_model} "include/base/Vector.h=#include <tolv/data/dom/xml/XmlNode.h>")
expect_check(NestedModelFolderIncludesTinyXml fails "include/data/dom/query/Find.h:"
  ${clean_model} "include/data/dom/query/Find.h=#include <tinyxml.h>")
expect_check(BackEndFoldersAreNotTheModel passes ""
  ${clean_model} "include/data/dom/xml/XmlNode.h=#include <tinyxml.h>"
  "src/dom/xml/XmlNode.cpp=#include <tinyxml.h>")
