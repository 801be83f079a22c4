/*
 * Wraps pugixml so that unreadable text comes back as a null document and an unusable attribute as
 * the caller's fallback.
 */
#include "platform/net/Xml.h"

#include <charconv>
#include <sstream>

#include "platform/core/Log.h"

namespace tl::XmlUtil {

std::unique_ptr<pugi::xml_document> Parse(std::string_view text) {
    // Nodes are light handles into the document, so the caller must keep it alive while using
    // them.
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
    if (!result) {
        Debug::LogWarning("XML: {0} at offset {1}", result.description(), result.offset);
        return nullptr;
    }
    return doc;
}

std::string ToString(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

long long AttributeInt(const pugi::xml_node& node, const char* name, long long fallback) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    std::string_view s = a.value();
    long long v = 0;
    // The whole text must be used up: "-7" gives -7, while "7.5", "+7" and a number too large for
    // long long give the fallback.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : fallback;
}

}  // namespace tl::XmlUtil
