#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/render/SvgSize.h"

namespace tl::test {
namespace {

// The size the decoder gives the whole document, as sprites learnt it before: null when it
// does not decode.
std::optional<Vector2> DecodedSize(const std::string& svg) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    if (!s) return std::nullopt;
    Vector2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    return size;
}

std::string Svg(const std::string& attributes,
                const std::string& body = "<rect x='2' y='3' width='50' height='20'/>") {
    return "<svg xmlns='http://www.w3.org/2000/svg'" + attributes + ">" + body + "</svg>";
}

struct Case {
    std::string svg;
    std::optional<Vector2> declared;  // empty: the attributes leave it to the decoder
    bool decodes = true;              // the decoder gives it a size (else loading fails)
};

std::vector<Case> Cases() {
    using V = Vector2;
    return {
        // Pixels, with or without the unit; fractions round up.
        {Svg(" width='64' height='32' viewBox='0 0 10 10'"), V{64, 32}},
        {Svg(" width=\"64px\" height=\"32px\""), V{64, 32}},
        {Svg(" width='10.4' height='9.5'"), V{11, 10}},
        {Svg(" width='4.8e1' height='+.5e2'"), V{48, 50}},
        // Other absolute units at 96 pixels per inch.
        {Svg(" width='1in' height='72pt'"), V{96, 96}},
        {Svg(" width='10mm' height='1cm'"), V{38, 38}},
        {Svg(" width='2pc' height='3pc'"), V{32, 48}},
        // Only a viewBox, or one side missing, zero or a percentage: the viewBox's side.
        {Svg(" viewBox='0 0 120 40'"), V{120, 40}},
        {Svg(" viewBox='-5 -5,30.5 20.2'"), V{31, 21}},
        {Svg(" width='80' viewBox='0 0 120 40'"), V{80, 40}},
        {Svg(" height='80' viewBox='0 0 120 40'"), V{120, 80}},
        {Svg(" width='100%' height='50%' viewBox='0 0 120 40'"), V{120, 40}},
        {Svg(" width='0' height='24' viewBox='0 0 120 40'"), V{120, 24}},
        // The root found past a declaration and a comment; spaces around '='; a repeat counts last.
        {"<?xml version='1.0'?>\n<!-- <svg width='1' height='1'> -->\n" + Svg(" width='48' height='24'"),
         V{48, 24}},
        {Svg("\n  width = '48'\n  height='24'"), V{48, 24}},
        {Svg(" width='48' width='96' height='24'"), V{96, 24}},
        {Svg(" width='48' height='24' viewBox='0 0 0 0'"), V{48, 24}},
        {Svg(" width='3000' height='3000'", ""), V{3000, 3000}},
        // Left to the decoder: the drawing's bounds, font-relative units, odd values, no root.
        {Svg(""), std::nullopt},
        {Svg(" width='100%' height='50%'"), std::nullopt},
        {Svg(" width='2em' height='3ex'"), std::nullopt},
        {Svg(" width='abc' height='24' viewBox='0 0 10 10'"), std::nullopt},
        {Svg(" width=' 48 ' height='24'"), std::nullopt},
        {Svg(" viewBox='0 0 120'"), std::nullopt},
        {Svg(" width='-5' height='10'"), std::nullopt, false},
        {Svg(" width='1e9' height='24'"), std::nullopt, false},
        {"<svg width=48 height=24><rect/></svg>", std::nullopt, false},
        {"<svg:svg width='48' height='24'></svg:svg>", std::nullopt, false},
        {"not an svg", std::nullopt, false},
    };
}

TEST(SvgSize, TheDeclaredSizeIsTheDecodedOne) {
    for (const Case& c : Cases()) {
        std::optional<Vector2> got = SvgDeclaredSize(c.svg);
        ASSERT_EQ(got.has_value(), c.declared.has_value()) << c.svg;
        if (!got) continue;
        EXPECT_EQ(got->x, c.declared->x) << c.svg;
        EXPECT_EQ(got->y, c.declared->y) << c.svg;
        std::optional<Vector2> decoded = DecodedSize(c.svg);
        ASSERT_TRUE(decoded) << c.svg;
        EXPECT_EQ(decoded->x, got->x) << c.svg;
        EXPECT_EQ(decoded->y, got->y) << c.svg;
    }
}

// Every shipped picture keeps the size it had when loading decoded it.
TEST(SvgSize, EveryShippedPictureReadsItsDecodedSize) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TL_TEST_RESOURCES)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<Vector2> decoded = DecodedSize(text);
        std::optional<Vector2> declared = SvgDeclaredSize(text);
        ASSERT_TRUE(declared) << entry.path();  // none of them needs decoding to load
        ASSERT_TRUE(decoded) << entry.path();
        EXPECT_EQ(declared->x, decoded->x) << entry.path();
        EXPECT_EQ(declared->y, decoded->y) << entry.path();
        ++count;
    }
    EXPECT_GT(count, 0);
}

class SpriteLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tl-svg-size-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        Resources::SetRoot(dir_);
        Sprite::UnloadAll();
    }
    void TearDown() override {
        Sprite::UnloadAll();
        Resources::SetRoot(TL_TEST_RESOURCES);
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::filesystem::path dir_;
};

// A sprite's size is the one loading gave it before, whether the attributes settle it or
// the document is decoded for it.
TEST_F(SpriteLoadTest, TheSizeIsTheOldOne) {
    Debug::SetEchoToStderr(false);
    int n = 0;
    for (const Case& c : Cases()) {
        // SDL_image leaks what it parsed of a document it then refuses: those stay out.
        if (!c.decodes) continue;
        std::string name = "case" + std::to_string(n++) + ".svg";
        Write(name, c.svg);
        std::shared_ptr<Sprite> sprite = Sprite::Load(name);
        std::optional<Vector2> decoded = DecodedSize(c.svg);
        ASSERT_EQ(sprite != nullptr, decoded.has_value()) << c.svg;
        if (!sprite) continue;
        EXPECT_TRUE(sprite->isVector()) << c.svg;
        EXPECT_EQ(sprite->size().x, decoded->x) << c.svg;
        EXPECT_EQ(sprite->size().y, decoded->y) << c.svg;
    }
    Debug::SetEchoToStderr(true);
}

// Loading never rasterises: a picture that would take a gigabyte at its declared size loads
// with that size.
TEST_F(SpriteLoadTest, ALargePictureLoadsWithoutRasterising) {
    Write("large.svg", Svg(" width='16000' height='16000'", ""));
    std::shared_ptr<Sprite> sprite = Sprite::Load("large.svg");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->size().x, 16000);
    EXPECT_EQ(sprite->size().y, 16000);
    EXPECT_EQ(Sprite::Load("large.svg"), sprite);  // shared per path
}

// Art rasterised ahead on a worker is what rasterising on the spot gives, at the size it was
// prepared for; asked for at another size, the other size comes.
TEST_F(SpriteLoadTest, PreparedArtIsTheSameArtAtItsSize) {
    Write("halves.svg",
          Svg(" width='40' height='20'",
              "<rect width='20' height='20' fill='#ff0000'/><rect x='20' width='20' height='20' "
              "fill='#0000ff' fill-opacity='0.5'/>"));
    std::shared_ptr<Sprite> sprite = Sprite::Load("halves.svg");
    ASSERT_TRUE(sprite);
    SDL_Surface* onTheSpot = sprite->Rasterize(3);
    sprite->Prepare(120, 60);
    SDL_Surface* ahead = sprite->Rasterize(3);
    ASSERT_TRUE(onTheSpot && ahead);
    ASSERT_EQ(ahead->w, 120);
    ASSERT_EQ(ahead->h, 60);
    ASSERT_EQ(ahead->format->format, onTheSpot->format->format);
    for (int y = 0; y < 60; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const char*>(ahead->pixels) + y * ahead->pitch,
                              static_cast<const char*>(onTheSpot->pixels) + y * onTheSpot->pitch, 120 * 4),
                  0)
            << "row " << y;
    sprite->Prepare(50, 50);
    SDL_Surface* other = sprite->Rasterize(2);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->w, 80);
    EXPECT_EQ(other->h, 40);
    sprite->Prepare(64, 32);  // never taken: freed with the sprite
    for (SDL_Surface* s : {onTheSpot, ahead, other})
        SDL_FreeSurface(s);
}

}  // namespace
}  // namespace tl::test
