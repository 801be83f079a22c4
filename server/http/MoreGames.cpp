// The more-games list the game downloads at start (XML), the promoted games' store-style pages
// and their icons (SVG, which the game's image download reads as it reads PNG).
#include <string_view>

#include "Context.h"
#include "Markup.h"
#include "ServiceSettings.h"

namespace tsrv::http {

namespace {

// The name and tagline are plain text, escaped when a handler writes them out. The slug is written
// into URLs and markup as it stands, so it must keep to lowercase letters, digits and hyphens;
// those are also the characters the two /games/ routes accept.
struct Game {
    const char* slug;
    const char* name;
    const char* tagline;
    // Sent byte for byte as the whole answer of the icon route, so it has to be a complete SVG
    // document on its own.
    const char* icon;  // 256x256 SVG of plain shapes
};

// One entry here gives a game its place in the XML list, its page and its icon; nothing else needs
// registering. The list keeps this order. Slugs must be unique, since FindGame stops at the first
// match. The ampersand in "Moss & Marrow" is stored raw: an entity written here would be escaped a
// second time on output.
constexpr Game kGames[] = {
    {"lantern-drift", "Lantern Drift", "Guide a paper lantern down a river of light, one ripple at a time.",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<rect width="256" height="256" fill="#1b2a4a"/>
<path d="M0 190 Q64 170 128 190 T256 190 V256 H0 Z" fill="#2d5b8a"/>
<path d="M0 215 Q64 200 128 215 T256 215 V256 H0 Z" fill="#3f7fb5"/>
<rect x="118" y="40" width="20" height="14" rx="4" fill="#6b3b1f"/>
<ellipse cx="128" cy="110" rx="52" ry="60" fill="#f4a340"/>
<ellipse cx="128" cy="110" rx="30" ry="60" fill="#ffc869"/>
<ellipse cx="128" cy="110" rx="10" ry="60" fill="#ffe2a1"/>
<rect x="110" y="166" width="36" height="12" rx="4" fill="#6b3b1f"/>
</svg>)"},
    {"orbit-orchard", "Orbit Orchard",
     "Grow tiny planets on a cosmic tree and harvest them before they drift away.",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<rect width="256" height="256" fill="#2a1840"/>
<circle cx="40" cy="50" r="3" fill="#ffffff"/><circle cx="210" cy="40" r="2" fill="#ffffff"/>
<circle cx="200" cy="200" r="3" fill="#ffffff"/>
<path d="M128 250 C120 190 130 150 90 110 M128 190 C140 150 170 130 190 100" stroke="#8a5a32"
 stroke-width="14" fill="none" stroke-linecap="round"/>
<circle cx="84" cy="92" r="30" fill="#5fd08a"/><ellipse cx="84" cy="92" rx="46" ry="10" fill="none"
 stroke="#c6f2d6" stroke-width="5"/>
<circle cx="192" cy="86" r="24" fill="#ff7a6b"/><circle cx="150" cy="60" r="16" fill="#ffd35c"/>
</svg>)"},
    {"kite-cartographer", "Kite Cartographer",
     "Fly a kite over unmapped islands and chart every coast you see.",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<rect width="256" height="256" fill="#8fd3f0"/>
<path d="M20 230 Q60 180 110 210 T230 200 L256 256 H0 Z" fill="#e8d29a"/>
<path d="M40 240 Q80 205 120 228 T220 222" stroke="#c2a25e" stroke-width="4" fill="none" stroke-dasharray="8 6"/>
<path d="M160 30 L210 80 L160 150 L110 80 Z" fill="#e94f64"/>
<path d="M160 30 L160 150 M110 80 L210 80" stroke="#fff3d6" stroke-width="5"/>
<path d="M160 150 Q140 180 150 200 Q160 220 140 240" stroke="#4a4a6a" stroke-width="3" fill="none"/>
</svg>)"},
    {"moss-and-marrow", "Moss & Marrow", "Tend a mushroom village through the seasons of a sleepy forest.",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<rect width="256" height="256" fill="#23412e"/>
<ellipse cx="128" cy="226" rx="110" ry="26" fill="#4f8a3c"/>
<rect x="104" y="120" width="48" height="100" rx="20" fill="#f2e6cc"/>
<path d="M40 130 Q128 20 216 130 Z" fill="#c8413a"/>
<circle cx="92" cy="100" r="12" fill="#ffffff"/><circle cx="140" cy="78" r="10" fill="#ffffff"/>
<circle cx="176" cy="108" r="9" fill="#ffffff"/>
<rect x="118" y="170" width="20" height="30" rx="10" fill="#6b4a2b"/>
</svg>)"},
};

// Compares the whole slug, case included. The result points into the static table, so it stays
// valid for the life of the process and is not freed.
const Game* FindGame(std::string_view slug) {
    for (const Game& g : kGames)
        if (slug == g.slug) return &g;
    // Both /games/ handlers turn this null into a 404 before they touch the answer.
    return nullptr;
}

// Where the links point: the configured public address, else the host the client asked for
// (only a plain host[:port] is taken from the header).
std::string BaseUrl(const ServiceSettings& s, const httplib::Request& req) {
    // Returned exactly as configured, without the check below. The callers append "/games/", so a
    // configured address that ends in a slash gives a double slash in the links.
    if (!s.publicUrl.empty()) return s.publicUrl;
    const std::string host = req.get_header_value("Host");
    // A missing header and one of more than 255 bytes both count as not plain. The loop can clear
    // the flag but cannot set it again, so one bad character decides. Colon and brackets are let
    // through for ports and IPv6 literals such as [::1]:8470; a slash, a space or a quote is not.
    bool plain = !host.empty() && host.size() <= 255;
    for (char c : host)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
                          c == '[' || c == ']');
    // The header is taken whole or dropped whole. "my_host:80" contains an underscore, so the
    // links name localhost, without the port.
    return "http://" + (plain ? host : std::string("localhost"));
}

}  // namespace

void RegisterMoreGames(Routes& routes, Context& ctx) {
    // Falls back to default settings, so the handler can dereference the pointer without a check
    // and the list works when no services are configured. The handler's copy of the shared pointer
    // keeps the settings alive.
    auto settings = ctx.options.services ? ctx.options.services : std::make_shared<const ServiceSettings>();
    routes.Get("/moregames.xml", "/moregames.xml",
               [settings](const httplib::Request& req, httplib::Response& res) {
                   // Escaped once here because it is pasted into each link and icon element below.
                   // The configured address can contain an ampersand, which would break the XML.
                   const std::string base = MarkupEscape(BaseUrl(*settings, req));
                   std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<moregames>\n";
                   for (const Game& g : kGames) {
                       xml += "  <app>\n    <name>" + MarkupEscape(g.name) + "</name>\n";
                       // Links are absolute because the game reads this list as data and has no
                       // page address to resolve them against.
                       xml += "    <link>" + base + "/games/" + g.slug + "</link>\n";
                       xml += "    <icon>" + base + "/games/" + g.slug + "/icon.svg</icon>\n  </app>\n";
                   }
                   xml += "</moregames>\n";
                   res.set_content(xml, "application/xml; charset=utf-8");
               });
    // The label stands for every slug, so the access log groups all icons under one route. The
    // slug group cannot match a slash, so this pattern and the page pattern below do not overlap
    // and their order is free.
    routes.Get(R"(/games/([a-z0-9-]+)/icon\.svg)", "/games/{game}/icon.svg",
               [](const httplib::Request& req, httplib::Response& res) {
                   const Game* g = FindGame(req.matches[1].str());
                   if (!g) {
                       Refuse(res, 404, "No such game");
                       return;
                   }
                   // 86400 seconds is one day: after an icon changes, clients may show the old one
                   // for that long. The header is set after the lookup, so a 404 does not carry
                   // it.
                   res.set_header("Cache-Control", "public, max-age=86400");
                   res.set_content(g->icon, "image/svg+xml");
               });
    routes.Get(
        R"(/games/([a-z0-9-]+))", "/games/{game}", [](const httplib::Request& req, httplib::Response& res) {
            const Game* g = FindGame(req.matches[1].str());
            if (!g) {
                Refuse(res, 404, "No such game");
                return;
            }
            // The page is put together by appending to one string. Its image address starts at the
            // root without a host, so unlike the XML list it needs no BaseUrl.
            std::string page =
                "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>";
            page += MarkupEscape(g->name);
            page +=
                "</title><style>body{font-family:sans-serif;background:#f3f1ec;color:#222;margin:0}"
                "main{max-width:560px;margin:40px auto;padding:24px;background:#fff;border-radius:16px}"
                "header{display:flex;gap:20px;align-items:center}img{width:112px;height:112px;border-radius:"
                "24px}"
                "h1{margin:0 0 6px}.get{display:inline-block;margin-top:18px;padding:10px "
                "28px;background:#2f7d4a;"
                "color:#fff;border-radius:20px;text-decoration:none}</style></head><body><main><header><img "
                "src=\"/games/";
            page += g->slug;
            page += "/icon.svg\" alt=\"\"><div><h1>" + MarkupEscape(g->name) +
                    "</h1><div>Tessaloom Studio</div></div></header><p>";
            page += MarkupEscape(g->tagline);
            page += "</p><a class=\"get\" href=\"#\">Install</a></main></body></html>";
            res.set_content(page, "text/html; charset=utf-8");
        });
}

}  // namespace tsrv::http
