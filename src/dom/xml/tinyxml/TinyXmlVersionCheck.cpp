// The pre-parse walk beside this file (Walk.cpp) mirrors the reader of TinyXML 2.6 step by
// step: it must leave every construct exactly where TinyXML leaves it, or it counts depth and
// attributes wrongly. Another TinyXML release may step differently, so the build refuses it
// until the walk has been compared with that release's reader again.
#include <tinyxml.h>

static_assert(TIXML_MAJOR_VERSION == 2 && TIXML_MINOR_VERSION == 6,
              "tolv_data is verified against TinyXML 2.6 only: re-verify the pre-parse walk in "
              "src/dom/xml/tinyxml/Walk.cpp against this TinyXML's reader (TiXmlDocument::Parse, "
              "TiXmlElement::Parse, TiXmlAttribute::Parse, ReadText, GetChar, GetEntity), then "
              "widen this check and the version required in cmake/TolvDataDependencies.cmake");
