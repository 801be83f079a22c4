// The public leaderboard page: every mode's top rows rendered on the server (it reads without
// script), a search by name through ?q=, and a small script that switches modes and searches as
// the visitor types without reloading. Device identifiers never appear on the page.
#include <sstream>

#include "Context.h"
#include "Markup.h"
#include "Validation.h"
#include "store/Store.h"

namespace tsrv::http {

namespace {

// Applied twice, as the input's maxlength and as a cut on the server, because a request need not
// come from the form. The server's cut counts bytes.
constexpr size_t kMaxQueryChars = 40;

// "CLASSIC" becomes "Classic". The mode must not be empty, because substr(1) would then throw.
std::string Title(std::string_view mode) {
    std::string t(mode.substr(0, 1));
    for (char c : mode.substr(1))
        t += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return t;
}

// The rows a section shows: the top of the board, or the entries whose name contains the query.
std::vector<LeaderboardRow> RowsFor(Context& ctx, Store& store, size_t mode, const std::string& query) {
    std::string name(kModes[mode]);
    // A search queries the store directly for each mode, while the plain board comes through
    // TopOf. Both end in a vector of the caller's own.
    if (!query.empty()) return store.SearchName(name, query, kTopCount);
    return TopOf(ctx, store, mode)->rows;
}

// Two conventions tie this to the markup and the script: a .board section is hidden unless it has
// the "active" class, and --c, set inline on each tab and row, gives its accent colour. Ranks 1 to
// 3 get their medal look from the classes r1 to r3.
const char* kStyle = R"css(
:root{--bg:#140f3d;--bg2:#261c66;--card:#1d1650;--line:#3b2a8c;--text:#f3f1ff;--dim:#a9a3d9;
--gold:#ffc93c;--silver:#dfe3ff;--bronze:#ff8c32}
*{box-sizing:border-box}
body{margin:0;min-height:100vh;font-family:system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:var(--text);
background:radial-gradient(circle at 50% -20%,var(--bg2),var(--bg) 70%) fixed;}
.wrap{max-width:760px;margin:0 auto;padding:20px 14px 40px}
header{display:flex;align-items:center;gap:14px;margin:6px 0 18px}
.logo{display:grid;grid-template-columns:repeat(2,18px);gap:4px}
.logo i{width:18px;height:18px;border-radius:5px;box-shadow:inset 0 -3px 0 rgba(0,0,0,.25),inset 0 3px 0 rgba(255,255,255,.3)}
h1{margin:0;font-size:28px;letter-spacing:.5px}
header p{margin:2px 0 0;color:var(--dim);font-size:14px}
form{display:flex;gap:8px;margin-bottom:14px}
input[type=search]{flex:1;min-width:0;padding:12px 14px;border-radius:12px;border:2px solid var(--line);
background:var(--card);color:var(--text);font-size:16px;outline:none}
input[type=search]:focus{border-color:#2ec4f1}
button{padding:0 18px;border:0;border-radius:12px;background:#3ddc84;color:#0b2a17;font-weight:700;font-size:15px;cursor:pointer}
nav{display:grid;grid-template-columns:repeat(5,1fr);gap:5px;margin-bottom:14px}
nav a{padding:9px 0;text-align:center;border-radius:999px;background:var(--card);color:var(--dim);text-decoration:none;
font-weight:600;font-size:13px;border:2px solid transparent}
nav a.active{color:#fff;border-color:var(--c)}
.board{display:none}.board.active{display:block}
.note{color:var(--dim);font-size:14px;margin:0 0 10px 4px}
ol{list-style:none;margin:0;padding:0;display:flex;flex-direction:column;gap:6px}
.row{display:grid;grid-template-columns:44px 1fr auto;align-items:center;gap:10px;padding:10px 14px;border-radius:12px;
background:var(--card);border-left:6px solid var(--c)}
.rank{height:32px;line-height:32px;font-weight:800;font-size:16px;text-align:center;color:var(--dim)}
.r1 .rank,.r2 .rank,.r3 .rank{width:32px;border-radius:50%;color:#2a1f6b;justify-self:center}
.r1 .rank{background:var(--gold)}.r2 .rank{background:var(--silver)}.r3 .rank{background:var(--bronze)}
.name{font-size:16px;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.score{font-weight:800;font-size:17px;font-variant-numeric:tabular-nums}
.empty{color:var(--dim);text-align:center;padding:30px 0}
footer{color:var(--dim);font-size:12px;text-align:center;margin-top:24px}
@media (min-width:700px){h1{font-size:34px}nav a{font-size:14px}.row{padding:12px 18px}.name{font-size:17px}}
)css";

// The tabs index this by mode without a modulo, so it needs at least as many entries as kModes.
// The values also go into a single-quoted attribute, so they must not contain that quote.
const char* kBlockColours[] = {"#ff4d6d", "#ffc93c", "#3ddc84", "#2ec4f1",
                               "#a259ff", "#ff8c32", "#4f7bff", "#ff5fc8"};

// Works on the sections the server has already rendered: show() only moves the "active" class, and
// fill() rebuilds the rows from a search answer. Typing waits 200 ms before a search starts, and
// `asked` numbers the searches so that a late answer to an older query is dropped. Names go in
// through textContent, so they are not read as markup. The address bar is kept in step without
// adding history entries, and a "#q=" fragment starts a search on load.
const char* kScript = R"js(
(function(){
var modes=Array.prototype.map.call(document.querySelectorAll('nav a'),function(a){return a.dataset.mode;});
var input=document.querySelector('input[type=search]');var hidden=document.querySelector('input[name=mode]');
var colours=JSON.parse(document.body.dataset.colours);var current=hidden.value;var timer=0;var asked=0;
function url(){var u='/?mode='+encodeURIComponent(current);if(input.value)u+='&q='+encodeURIComponent(input.value);return u;}
function show(mode){current=mode;hidden.value=mode;
 document.querySelectorAll('.board').forEach(function(s){s.classList.toggle('active',s.dataset.mode===mode);});
 document.querySelectorAll('nav a').forEach(function(a){a.classList.toggle('active',a.dataset.mode===mode);});
 history.replaceState(null,'',url());}
function row(r,i){var li=document.createElement('li');li.className='row r'+r.rank;li.dataset.rank=r.rank;
 li.style.setProperty('--c',colours[i%colours.length]);
 [['rank',r.rank],['name',r.Name],['score',r.Score]].forEach(function(p){var s=document.createElement('span');
  s.className=p[0];s.textContent=String(p[1]);li.appendChild(s);});return li;}
function fill(mode,rows,q){var sec=document.querySelector('.board[data-mode="'+mode+'"]');var ol=sec.querySelector('ol');
 ol.textContent='';rows.forEach(function(r,i){ol.appendChild(row(r,i));});
 sec.querySelector('.note').textContent=q?(rows.length+' matching \u201c'+q+'\u201d'):'Top '+rows.length;
 sec.querySelector('.empty').hidden=rows.length>0;}
function search(){var q=input.value.trim();var n=++asked;
 fetch('/api/leaderboard/search?q='+encodeURIComponent(q)).then(function(r){return r.json();}).then(function(j){
  if(n!==asked||!j.isSuccess)return;modes.forEach(function(m){fill(m,j.modes[m]||[],q);});history.replaceState(null,'',url());});}
document.querySelectorAll('nav a').forEach(function(a){a.addEventListener('click',function(e){e.preventDefault();show(a.dataset.mode);});});
input.addEventListener('input',function(){clearTimeout(timer);timer=setTimeout(search,200);});
document.querySelector('form').addEventListener('submit',function(e){e.preventDefault();clearTimeout(timer);search();});
var h=location.hash.match(/^#q=(.*)$/);if(h){input.value=decodeURIComponent(h[1]);search();}
})();
)js";

// Builds the whole page as one string: the head with its inline style, the search form, the tabs,
// one section per mode and the script. Values from visitors and players pass through MarkupEscape;
// mode names and colours are constants and go in directly.
void Page(Context& ctx, const httplib::Request& req, httplib::Response& res) {
    Store* store = ctx.store.load();
    if (!store) {
        res.status = 503;
        res.set_content("The leaderboard is starting, try again shortly.", "text/plain; charset=utf-8");
        return;
    }
    // A missing or unknown mode selects index 0, CLASSIC, instead of an error.
    size_t selected = ModeIndex(req.get_param_value("mode")).value_or(0);
    std::string query = req.get_param_value("q").substr(0, kMaxQueryChars);

    std::ostringstream h;
    h << "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
         "<title>Tessaloom leaderboard</title><style>"
      << kStyle << "</style></head><body data-colours='[";
    // Writes the palette as a JSON array for the script to parse. Its strings need double quotes,
    // which is why the attribute around it uses single ones.
    for (size_t i = 0; i < std::size(kBlockColours); ++i)
        h << (i ? "," : "") << '"' << kBlockColours[i] << '"';
    h << "]'><div class=\"wrap\"><header><div class=\"logo\">";
    for (int i = 0; i < 4; ++i)
        h << "<i style=\"background:" << kBlockColours[i] << "\"></i>";
    h << "</div><div><h1>Tessaloom</h1><p>Leaderboard</p></div></header>"
         "<form action=\"/\" method=\"get\" role=\"search\"><input type=\"hidden\" name=\"mode\" value=\""
      << kModes[selected] << "\"><input type=\"search\" name=\"q\" maxlength=\"" << kMaxQueryChars
      << "\" placeholder=\"Search a player\" aria-label=\"Search a player\" value=\"" << MarkupEscape(query)
      << "\"><button type=\"submit\">Search</button></form><nav>";
    // The tabs are real links, so they work without script by loading the page again; the script
    // intercepts the click.
    for (size_t m = 0; m < std::size(kModes); ++m)
        h << "<a href=\"/?mode=" << kModes[m] << "\" data-mode=\"" << kModes[m]
          << "\" style=\"--c:" << kBlockColours[m] << "\"" << (m == selected ? " class=\"active\"" : "")
          << ">" << Title(kModes[m]) << "</a>";
    h << "</nav><main>";
    // All modes are rendered, not just the selected one, so the script can switch boards without a
    // request. Each page view therefore reads rows for every mode.
    for (size_t m = 0; m < std::size(kModes); ++m) {
        auto rows = RowsFor(ctx, *store, m, query);
        h << "<section class=\"board" << (m == selected ? " active" : "") << "\" data-mode=\"" << kModes[m]
          << "\"><p class=\"note\">";
        if (query.empty())
            h << "Top " << rows.size();
        else
            h << rows.size() << " matching \xe2\x80\x9c" << MarkupEscape(query) << "\xe2\x80\x9d";
        h << "</p><ol>";
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // Class and number use the row's own rank, while the colour goes by position and
            // repeats after eight rows: index 8 takes the first colour again.
            h << "<li class=\"row r" << r.rank << "\" data-rank=\"" << r.rank
              << "\" style=\"--c:" << kBlockColours[i % std::size(kBlockColours)]
              << "\"><span class=\"rank\">" << r.rank << "</span><span class=\"name\">"
              << MarkupEscape(r.name) << "</span><span class=\"score\">" << r.score << "</span></li>";
        }
        // The paragraph is written even when there are rows, only hidden, because the script looks
        // it up in the section and toggles that attribute.
        h << "</ol><p class=\"empty\"" << (rows.empty() ? "" : " hidden") << ">"
          << (query.empty() ? "No scores yet" : "No player of that name") << "</p></section>";
    }
    h << "</main><footer>Best score of each device, per mode</footer></div><script>" << kScript
      << "</script></body></html>";
    res.set_content(h.str(), "text/html; charset=utf-8");
}

// The search behind the page's script: rank, name and score per mode, no identifiers.
void Search(Context& ctx, const httplib::Request& req, httplib::Response& res) {
    Store* store = ctx.store.load();
    if (!store) {
        Refuse(res, 503, "The leaderboard is starting, try again shortly");
        return;
    }
    // An empty query is valid and returns the top boards, which is how clearing the search box
    // brings them back.
    std::string query = req.get_param_value("q").substr(0, kMaxQueryChars);
    nlohmann::ordered_json modes = nlohmann::ordered_json::object();
    for (size_t m = 0; m < std::size(kModes); ++m) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        // The script reads these exact names: "rank", "Name" and "Score". Rows are copied member
        // by member, so the device identifier stays out of the answer.
        for (const auto& r : RowsFor(ctx, *store, m, query))
            rows.push_back({{"rank", r.rank}, {"Name", r.name}, {"Score", r.score}});
        // A mode without matches still gets an empty list, which makes the script clear that
        // section.
        modes[std::string(kModes[m])] = std::move(rows);
    }
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", ""}, {"q", query}, {"modes", std::move(modes)}});
}

}  // namespace

// Both handlers capture the context by reference, so it must outlive the routes.
void RegisterWebPage(Routes& routes, Context& ctx) {
    routes.Get("/", "/",
               [&ctx](const httplib::Request& req, httplib::Response& res) { Page(ctx, req, res); });
    routes.Get("/api/leaderboard/search", "/api/leaderboard/search",
               [&ctx](const httplib::Request& req, httplib::Response& res) { Search(ctx, req, res); });
}

}  // namespace tsrv::http
