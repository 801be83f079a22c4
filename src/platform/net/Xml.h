// XML through pugixml: parse from text and write back to text, without exceptions.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tl::XmlUtil {

// Null (and a logged warning with the offset) when the text is not well-formed.
std::unique_ptr<pugi::xml_document> Parse(std::string_view text);
// Compact text: no declaration, no indentation (what the game stores).
std::string ToString(const pugi::xml_node& node);
// Attribute as an integer; the fallback when absent or not a whole number.
long long AttributeInt(const pugi::xml_node& node, const char* name, long long fallback);

}  // namespace tl::XmlUtil
