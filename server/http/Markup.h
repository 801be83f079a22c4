// Text put into HTML or XML (the public page, the operator page, the more-games list): the five
// characters markup reads as its own.
#pragma once

#include <string>
#include <string_view>

namespace tsrv {

inline std::string MarkupEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace tsrv
