/*
 * Splits UTF-8 text into paragraphs, cuts each into items of one level, face and script, breaks
 * them into lines and places the pieces as runs. LayoutText drives this; the two size searches
 * call it again for each size they try, and Rasterize later draws the runs it placed. Measuring
 * and drawing share one font setup, so a run is drawn as it was measured. Open fonts belong to the
 * shared FontLibrary and carry direction and script as mutable state, so this code must stay on
 * the library's thread.
 */
#include "platform/text/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/text/Bidi.h"

namespace tl::text {
namespace {

// Kana and ideographs shape alike; one run for a whole Japanese sentence.
Script RunScript(Script s) {
    return (s == Script::Hiragana || s == Script::Katakana) ? Script::Han : s;
}

// Direction and script live on the cached font, where the last run may have left others, so both
// are set again on each call. The pointer holds only until the next Open: use it before another
// call to Prepared or FaceMetrics.
TTF_Font* Prepared(FontLibrary& lib, int face, int px, int outline, bool rtl, Script script) {
    TTF_Font* f = lib.Open(face, px, outline);
    if (!f) return nullptr;
    TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, ScriptTag(script));
    return f;
}

bool AllSpaces(std::u32string_view s) {
    return std::all_of(s.begin(), s.end(), [](char32_t c) { return IsSpace(c); });
}

// A stretch [start, end) in logical order; an odd level runs right to left. Items cover their
// paragraph without gaps or overlaps.
struct Item {
    int start, end;
    uint8_t level;
    int face;
    Script script;
};

// One paragraph, itemised: characters with their level, face and script.
class Paragraph {
  public:
    // Keeps a reference to style, which must outlive the paragraph.
    Paragraph(std::u32string text, const TextStyle& style, int primary, bool preferRtl, std::string_view lang)
        : text_(std::move(text)), style_(style), lib_(FontLibrary::Get()) {
        BidiParagraph bidi = ResolveLevels(text_, preferRtl);
        // Without wrapping the table stays empty, which BreakAfter reads as a break everywhere.
        if (style.wrapWidth > 0) breaks_ = LineBreaks(text_, lang);
        const int n = static_cast<int>(text_.size());
        std::vector<Script> raw(text_.size()), scripts(text_.size());
        std::vector<int> faces(text_.size(), primary);
        for (int i = 0; i < n; ++i)
            raw[At(i)] = ScriptOf(text_[At(i)]);
        // Neutrals take the script before them (or after them at the start).
        Script last = Script::Common;
        for (int i = 0; i < n; ++i) {
            Script s = raw[At(i)];
            if (s == Script::Common || s == Script::Inherited) {
                scripts[At(i)] = last;
            } else {
                scripts[At(i)] = last = s;
            }
        }
        // Only neutrals before the first real script are still Common here: in "(abc" the bracket
        // becomes Latin. Text of digits and punctuation alone stays Common.
        Script next = Script::Common;
        for (int i = n - 1; i >= 0; --i) {
            if (raw[At(i)] != Script::Common && raw[At(i)] != Script::Inherited) next = raw[At(i)];
            if (scripts[At(i)] == Script::Common) scripts[At(i)] = next;
        }
        // Runs left to right because a character may copy the face already settled for the one
        // before it.
        for (int i = 0; i < n; ++i) {
            char32_t c = text_[At(i)];
            Script s = raw[At(i)];
            int face = primary;
            // A mark keeps the face of its base even if that face lacks it: a change of face would
            // put the two in separate items, shaped apart.
            if (s == Script::Inherited && i > 0) {
                face = faces[At(i - 1)];
            } else if (s == Script::Common && i > 0 && lib_.Covers(faces[At(i - 1)], c)) {
                face = faces[At(i - 1)];
            } else if (!lib_.Covers(primary, c)) {
                int fb = lib_.FallbackFor(c, style.font, style.fontStyle);
                face = fb >= 0 ? fb : primary;
            }
            faces[At(i)] = face;
        }
        for (int i = 0; i < n;) {
            int j = i + 1;
            auto same = [&](int k) {
                return bidi.levels[At(k)] == bidi.levels[At(i)] && faces[At(k)] == faces[At(i)] &&
                       RunScript(scripts[At(k)]) == RunScript(scripts[At(i)]);
            };
            while (j < n && same(j))
                ++j;
            items_.push_back({i, j, bidi.levels[At(i)], faces[At(i)], RunScript(scripts[At(i)])});
            i = j;
        }
    }

    int size() const { return static_cast<int>(text_.size()); }
    char32_t at(int i) const { return text_[At(i)]; }
    // A line may end after character i.
    bool BreakAfter(int i) const { return breaks_.empty() || breaks_[At(i)]; }
    // A word too wide for its line may be cut before character i: never before a mark that
    // belongs to the character before it, nor inside a number.
    bool MayCutBefore(int i) const {
        // i must be at least 1, since the character before it is read.
        if (ScriptOf(text_[At(i)]) == Script::Inherited) return false;
        return !(IsNumberPart(text_[At(i - 1)]) && IsNumberPart(text_[At(i)]));
    }
    const std::vector<Item>& items() const { return items_; }

    // Width of [a, b) measured piece by piece (one piece per item).
    int Width(int a, int b) const {
        // Shapes the text anew on every call, so each probe made by BreakLines has a cost.
        int w = 0;
        ForPieces(a, b, [&](const Item& it, int s, int e) { w += MeasurePiece(it, s, e); });
        return w;
    }

    template <typename F>
    void ForPieces(int a, int b, F&& f) const {
        // With items [0, 5) and [5, 9), the range [3, 7) yields [3, 5) and [5, 7), in logical
        // order.
        for (const Item& it : items_) {
            int s = std::max(a, it.start), e = std::min(b, it.end);
            if (s < e) f(it, s, e);
        }
    }

    int MeasurePiece(const Item& it, int s, int e) const {
        // Outline 0 even when the style has one: layout widths leave it out and Rasterize adds it
        // as padding.
        TTF_Font* font = Prepared(lib_, it.face, style_.pixelSize, 0, it.level & 1, it.script);
        if (!font) return 0;
        std::string u = EncodeUtf8(std::u32string_view(text_).substr(At(s), static_cast<size_t>(e - s)));
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, u.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    std::string Utf8(int s, int e) const {
        return EncodeUtf8(std::u32string_view(text_).substr(At(s), static_cast<size_t>(e - s)));
    }

  private:
    static size_t At(int i) { return static_cast<size_t>(i); }
    std::u32string text_;
    const TextStyle& style_;
    FontLibrary& lib_;
    std::vector<Item> items_;
    std::vector<bool> breaks_;
};

struct LineRange {
    int start, end;
};

// Greedy wrapping at break opportunities; a word wider than the line is cut between characters
// (counted in cuts).
std::vector<LineRange> BreakLines(const Paragraph& p, int wrapWidth, int& cuts) {
    const int n = p.size();
    // An empty paragraph still gives one empty line, so blank lines keep their height.
    if (wrapWidth <= 0 || n == 0) return {{0, n}};
    std::vector<LineRange> lines;
    int lineStart = 0;
    int s = 0;
    while (s < n) {
        int e = s + 1;
        while (e < n && !p.BreakAfter(e - 1))
            ++e;
        // Trailing spaces don't count against the width, so a word that just fits is not pushed
        // down by the space after it. They stay in the range until LayoutText trims them.
        int trimmed = e;
        while (trimmed > s && IsSpace(p.at(trimmed - 1)))
            --trimmed;
        // Measured as the line will be drawn (kerning and shaping across words included).
        if (lineStart < s && p.Width(lineStart, trimmed) > wrapWidth) {
            // Once lineStart moves to s, the next test checks whether the word is too wide even
            // for a line of its own.
            lines.push_back({lineStart, s});
            lineStart = s;
        }
        if (lineStart == s && trimmed - s > 1 && p.Width(s, trimmed) > wrapWidth) {
            // Cut the word: the longest prefix that fits, at least one piece.
            int a = s;
            while (a < trimmed && p.Width(a, trimmed) > wrapWidth) {
                // hi leaves out trimmed because the whole rest is known to be too wide; lo starts
                // at a + 1 so a line gets at least one character. With 20-pixel characters and a
                // 50-pixel line, "abcdef" tries 3 (60, too wide), then 2 (40, fits). That gives
                // "ab", then "cd", and "ef" is left over as it fits: two cuts.
                int lo = a + 1, hi = trimmed - 1;
                while (lo < hi) {
                    int mid = (lo + hi + 1) / 2;
                    if (p.Width(a, mid) <= wrapWidth) {
                        lo = mid;
                    } else {
                        hi = mid - 1;
                    }
                }
                int cut = lo;
                while (cut > a + 1 && !p.MayCutBefore(cut))
                    --cut;
                if (!p.MayCutBefore(cut)) {  // nowhere to cut before: the first place after
                    cut = lo + 1;
                    while (cut < trimmed && !p.MayCutBefore(cut))
                        ++cut;
                }
                // No allowed cut before the end: the rest stays whole on an overwide line and is
                // not counted in cuts.
                if (cut >= trimmed) break;
                lines.push_back({a, cut});
                ++cuts;
                a = cut;
            }
            // The tail stays open, so the next word may join its line.
            lineStart = a;
        }
        s = e;
    }
    lines.push_back({lineStart, n});
    return lines;
}

struct Metrics {
    int ascent, descent, skip;
};
Metrics FaceMetrics(int face, int px) {
    TTF_Font* f = FontLibrary::Get().Open(face, px, 0);
    // An estimate when the face does not open: 16 pixels give ascent 16, descent 4 and skip 20.
    if (!f) return {px, px / 4, px + px / 4};
    // SDL2_ttf reports descent as a negative number; negated, it adds to ascent to give a height.
    return {TTF_FontAscent(f), -TTF_FontDescent(f), TTF_FontLineSkip(f)};
}

}  // namespace

TextLayout LayoutText(std::string_view utf8, const TextStyle& style) {
    TextLayout out;
    if (utf8.empty() || style.pixelSize <= 0) return out;
    FontLibrary& lib = FontLibrary::Get();
    const int primary = lib.Resolve(style.font, style.fontStyle);
    if (primary < 0) return out;
    const bool preferRtl = FontLibrary::IsRtlLanguage(style.font);
    const std::string lang = FontLibrary::LanguageOf(style.font);
    const Metrics base = FaceMetrics(primary, style.pixelSize);

    std::u32string all = DecodeUtf8(utf8);
    // Each newline adds a paragraph to the first one, so "a\n" lays out two lines, the second
    // blank.
    std::vector<std::u32string> paragraphs(1);
    for (char32_t c : all) {
        if (c == U'\n') {
            paragraphs.emplace_back();
        } else if (c == U'\t') {
            paragraphs.back().push_back(U' ');
        } else if (c >= 0x20 && c != 0x7F) {
            // Other control characters are dropped, so "\r\n" counts as one newline.
            paragraphs.back().push_back(c);
        }
    }

    std::vector<int> lineWidths;
    int y = 0, lastExtent = 0;
    for (auto& text : paragraphs) {
        Paragraph para(std::move(text), style, primary, preferRtl, lang);
        for (LineRange line : BreakLines(para, style.wrapWidth, out.cutWords)) {
            // Spaces at the wrap are left out of the line's width, or they would shift centred and
            // right-aligned lines.
            int end = line.end;
            while (end > line.start && IsSpace(para.at(end - 1)))
                --end;
            std::vector<PlacedRun> runs;
            std::vector<uint8_t> levels;
            // Pieces arrive in logical order. levels is filled in step with runs because
            // VisualOrder's results are used as indexes into runs.
            para.ForPieces(line.start, end, [&](const Item& it, int s, int e) {
                PlacedRun r;
                r.face = it.face;
                r.rtl = it.level & 1;
                r.script = it.script;
                r.utf8 = para.Utf8(s, e);
                r.width = para.MeasurePiece(it, s, e);
                r.line = out.lineCount;
                runs.push_back(std::move(r));
                levels.push_back(it.level);
            });
            // Starting from the primary face keeps a line set wholly in a fallback face from being
            // lower than the others. A taller fallback face enlarges only its own line.
            Metrics m = base;
            for (auto& r : runs) {
                if (r.face == primary) continue;
                Metrics fm = FaceMetrics(r.face, style.pixelSize);
                m.ascent = std::max(m.ascent, fm.ascent);
                m.descent = std::max(m.descent, fm.descent);
            }
            int skip = std::max(base.skip, m.ascent + m.descent);
            int x = 0;
            for (int idx : VisualOrder(levels)) {
                PlacedRun& r = runs[static_cast<size_t>(idx)];
                r.x = x;
                // Puts all faces on one baseline: with ascents 16 and 20, m.ascent is 20, so the
                // first run starts 4 pixels below the line's top and the second right at it.
                r.y = y + m.ascent - FaceMetrics(r.face, style.pixelSize).ascent;
                x += r.width;
                out.runs.push_back(std::move(r));
            }
            lineWidths.push_back(x);
            out.width = std::max(out.width, x);
            // The last line counts without line spacing: at 16 pixels with skip 20 and spacing
            // 1.5, three lines start at 0, 30 and 60, so height is 80 and emHeight 76.
            lastExtent = y + std::max(m.ascent + m.descent, skip);
            out.emHeight = y + style.pixelSize;
            y += std::max(1, static_cast<int>(std::lround(skip * style.lineSpacing)));
            out.lineCount++;
        }
    }
    out.height = std::max(lastExtent, 0);
    // A separate pass, since the block's width is known only after the last line. In a block of
    // 100, a line of 70 moves 15 when centred and 30 when right-aligned.
    if (style.align != LineAlign::Left) {
        for (auto& r : out.runs) {
            int slack = out.width - lineWidths[static_cast<size_t>(r.line)];
            r.x += style.align == LineAlign::Center ? slack / 2 : slack;
        }
    }
    return out;
}

int BestFitSize(std::string_view utf8, TextStyle style, int width, int height, int minSize, int maxSize) {
    minSize = std::max(1, minSize);
    maxSize = std::max(minSize, maxSize);
    const bool wrap = style.wrapWidth > 0;
    auto fits = [&](int px) {
        style.pixelSize = px;
        style.wrapWidth = wrap ? width : 0;
        TextLayout l = LayoutText(utf8, style);
        // Unlike FitsBox, this tests the full height, including the last line's gap, and accepts
        // layouts with cut words.
        return l.width <= width && l.height <= height;
    };
    if (fits(maxSize)) return maxSize;
    // Relies on smaller sizes fitting whenever a larger one does. Rounding mid up keeps lo = mid
    // moving when two sizes remain. For 10 to 20 with 14 the largest fit, 20 and 15 fail, then 12,
    // 13 and 14 fit. When every larger size fails, minSize is returned without being tried.
    int lo = minSize, hi = maxSize - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

bool FitsBox(const TextLayout& layout, int width, int height) {
    return (width <= 0 || layout.width <= width) && (height <= 0 || layout.emHeight <= height) &&
           layout.cutWords == 0;
}

FitResult ShrinkToFit(std::string_view utf8, TextStyle style, int width, int height, int floorSize) {
    const int authored = std::max(1, style.pixelSize);
    // A floor above the authored size is lowered to it, which rules out shrinking.
    floorSize = std::clamp(floorSize, 1, authored);
    const bool wrap = style.wrapWidth > 0;
    auto layoutAt = [&](int px) {
        style.pixelSize = px;
        style.wrapWidth = wrap ? std::max(1, width) : 0;
        return LayoutText(utf8, style);
    };
    FitResult r;
    r.pixelSize = authored;
    r.layout = layoutAt(authored);
    r.fits = FitsBox(r.layout, width, height);
    if (r.fits || floorSize == authored) return r;
    // The largest size that fits, found by halving [floor, authored).
    int lo = floorSize, hi = authored - 1;
    bool found = false;
    TextLayout best;
    // A fit raises lo, so any later fit is larger and may replace best. With floor 16, authored 32
    // and 20 the largest fit: 23 fails, 19 fits, 21 fails, 20 fits.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextLayout l = layoutAt(mid);
        if (FitsBox(l, width, height)) {
            found = true;
            r.pixelSize = mid;
            best = std::move(l);
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found) {
        r.layout = std::move(best);
        r.fits = true;
    } else {
        r.pixelSize = floorSize;
        r.layout = layoutAt(floorSize);
        r.fits = false;
    }
    return r;
}

namespace {
// Porter-Duff "over" of a rendered run's alpha into the mask.
void Composite(std::vector<uint8_t>& mask, int mw, int mh, SDL_Surface* surf, int ox, int oy) {
    SDL_Surface* src = surf;
    if (surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
        src = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!src) return;
    }
    if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
    // Clips to the mask: with ox = -3 reading starts at column 3, which lands in mask column 0. A
    // surface wholly outside gives an empty range.
    const int x0 = std::max(0, -ox), y0 = std::max(0, -oy);
    const int x1 = std::min(src->w, mw - ox), y1 = std::min(src->h, mh - oy);
    for (int y = y0; y < y1; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch);
        uint8_t* dst = mask.data() + static_cast<size_t>(oy + y) * static_cast<size_t>(mw) + (ox);
        for (int x = x0; x < x1; ++x) {
            unsigned a = row[x] >> 24;
            if (a == 0) continue;
            unsigned d = dst[x];
            // Adding 127 rounds to nearest. Alpha 128 over 128 gives 128 + 64 = 192, and the sum
            // can't pass 255.
            dst[x] = static_cast<uint8_t>(a + (d * (255 - a) + 127) / 255);
        }
    }
    if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
    // Only the converted copy is freed here; surf stays with the caller.
    if (src != surf) SDL_FreeSurface(src);
}
}  // namespace

TextBitmap Rasterize(const TextLayout& layout, const TextStyle& style) {
    TextBitmap bmp;
    // Glyph size comes from style, not from the layout: after a size search, style.pixelSize must
    // be set to the size found, or glyphs won't match their positions.
    const int pad = std::max(0, style.outline);
    const int w = layout.width + 2 * pad, h = layout.height + 2 * pad;
    if (layout.width <= 0 || layout.height <= 0) return bmp;
    constexpr int64_t kMaxPixels = 32 * 1024 * 1024;
    // Multiplied in 64 bits, as the product of two ints could overflow before the test.
    if (static_cast<int64_t>(w) * h > kMaxPixels) {
        Debug::LogWarning("Text: {0}x{1} pixels is too large to draw", w, h);
        return bmp;
    }
    bmp.width = w;
    bmp.height = h;
    bmp.padding = pad;
    bmp.fill.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    if (pad > 0) bmp.outline.assign(bmp.fill.size(), 0);
    FontLibrary& lib = FontLibrary::Get();
    const SDL_Color white{255, 255, 255, 255};
    for (const PlacedRun& run : layout.runs) {
        if (run.utf8.empty() || AllSpaces(DecodeUtf8(run.utf8))) continue;
        int fillW = 0;
        if (TTF_Font* f = Prepared(lib, run.face, style.pixelSize, 0, run.rtl, run.script)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white)) {
                fillW = s->w;
                Composite(bmp.fill, w, h, s, pad + run.x, pad + run.y);
                SDL_FreeSurface(s);
            }
        }
        if (pad > 0) {
            if (TTF_Font* f = Prepared(lib, run.face, style.pixelSize, pad, run.rtl, run.script)) {
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white)) {
                    // The stroked run grows by the outline on each side; centre it on the fill.
                    int dx = fillW > 0 ? (s->w - fillW) / 2 : pad;
                    // Vertically the padding and the outline's extra rows above the glyphs cancel
                    // out, which leaves run.y.
                    Composite(bmp.outline, w, h, s, pad + run.x - dx, run.y);
                    SDL_FreeSurface(s);
                }
            }
        }
    }
    return bmp;
}

}  // namespace tl::text
