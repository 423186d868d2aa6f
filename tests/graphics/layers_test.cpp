// The layer stack: definition files and their sections, the animation instructions, loading
// and placing layers, and composing whole scenes from pictures packed into a test archive.
#include "graphics/layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "graphics/blitter.h"
#include "platform/headless/virtual_clock.h"
#include "png_test_util.h"
#include "resource/archive.h"
#include "resource/member_limits.h"
#include "resource/record_container.h"
#include "support/address_space.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using test::Rgba;

// Encodes a PNG of w × h pixels, every one colour c at alpha 255.
std::vector<uint8_t> solid(int w, int h, Rgb c) {
    return test::rgbaPng(w, h, [c](int, int) { return Rgba{c.r, c.g, c.b, 255}; });
}

// Holds text as an unparsed definition; the tests then call parseLayerDefinition, whose further
// arguments are the frame, the timer base and the screen size used for defaults.
Layer definitionLayer(std::string_view text) {
    Layer layer;
    layer.definition.assign(test::gameText(text));
    return layer;
}

// ---- definitions ---------------------------------------------------------------------------

TEST(LayerDefinition, SectionsCountForTheirFramesAndLinesBeforeAnyHeaderForAll) {
    // Lines before the first header apply to every frame, "# 1 2" only to frames 1 and 2, and "#
    // 3" only to frame 3. So frame 0 keeps posY 0 and no slot, while frame 3 gets posY 3 and the
    // face but not two.png. FaceX=9 follows a bare "#", so every frame gets it.
    const std::string text = "PosX=1\n"
                             "# 1 2\n"
                             "PosY=2\n"
                             "Img1=two.png\n"
                             "# 3\n"
                             "PosY=3\n"
                             "Face=three.png\n"
                             "#\n" // no token: every frame again
                             "FaceX=9\n";
    struct Case {
        int32_t frame;
        int32_t posY;
        const char* slot1;
        const char* face;
    };
    for (const Case& c : {Case{0, 0, "", ""}, Case{2, 2, "two.png", ""}, Case{1, 2, "two.png", ""},
                          Case{3, 3, "", "three.png"}}) {
        SCOPED_TRACE(c.frame);
        // A fresh layer per case, so nothing parsed for one frame carries into the next.
        Layer layer = definitionLayer(text);
        parseLayerDefinition(layer, c.frame, 0, {});
        // The parser records the frame it was asked for, even frame 0, which no section names.
        EXPECT_EQ(layer.frame, c.frame);
        EXPECT_EQ(layer.posX, 1);
        EXPECT_EQ(layer.posY, c.posY);
        EXPECT_EQ(layer.slots[1].name, c.slot1);
        EXPECT_EQ(layer.faceName, c.face);
        EXPECT_EQ(layer.faceX, 9);
    }
}

// Keys and values match without regard to case and may have spaces around "=". A line starting
// with ";" is skipped. Unknown keys (Colour) and unknown values (Type=sprite) change nothing. NAME
// keeps only its first word, and a non-numeric PosY leaves 0.
TEST(LayerDefinition, KeysSlotsModesAndAlphas) {
    Layer layer = definitionLayer("; Type=movie is a comment\n"
                                  "type = ACTOR\n"
                                  "Type=sprite\n" // unknown: stays actor
                                  "NAME=hero  trailing words\n"
                                  "posx=-12\n"
                                  "PosY=abc\n"
                                  "Base=body.png\n"
                                  "FaceX=3\n"
                                  "FaceY=4\n"
                                  "Img=zero.png\n" // no digits: slot 0
                                  "IMG9=nine.png\n"
                                  "Img12=twelve.png\n" // beyond the slots: ignored
                                  "Alpha3=50%\n"
                                  "Alpha4=300\n"
                                  "Alpha5=-5\n"
                                  "alpha6=150%\n"
                                  "Mode2=Sparkle\n"
                                  "mode7=hardLIGHT\n"
                                  "Mode=add\n"
                                  "Colour=red\n");
    parseLayerDefinition(layer, 0, 0, {});
    EXPECT_EQ(layer.type, LayerType::Actor);
    EXPECT_EQ(layer.name, "hero");
    EXPECT_EQ(layer.posX, -12);
    EXPECT_EQ(layer.posY, 0);
    EXPECT_EQ(layer.baseName, "body.png");
    EXPECT_EQ(layer.faceX, 3);
    EXPECT_EQ(layer.faceY, 4);
    EXPECT_EQ(layer.slots[0].name, "zero.png");
    EXPECT_EQ(layer.slots[9].name, "nine.png");
    // Alphas default to 255: "50%" becomes 255 × 50 / 100 = 127 after truncation, 300 and 150%
    // give 255, and -5 gives 0.
    const std::array<int32_t, 10> alphas = {255, 255, 255, 127, 255, 0, 255, 255, 255, 255};
    // Modes default to Normal. Mode without digits sets slot 0 (Add), the unknown Sparkle gives
    // None, and mode7 in mixed case still gives Hardlight.
    const std::array<BlendMode, 10> modes = {
        BlendMode::Add,    BlendMode::Normal, BlendMode::None,   BlendMode::Normal,
        BlendMode::Normal, BlendMode::Normal, BlendMode::Normal, BlendMode::Hardlight,
        BlendMode::Normal, BlendMode::Normal};
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(layer.slots[d].alpha, alphas[d]);
        EXPECT_EQ(layer.slots[d].mode, modes[d]);
        // Only slots 0 and 9 were named; Img12 has no slot among the ten and was dropped.
        if (d != 0 && d != 9) {
            EXPECT_EQ(layer.slots[d].name, "");
        }
    }
    // None of the key lines compiles into an instruction.
    EXPECT_TRUE(layer.program.empty());
}

// An instruction line is "name.letter: operands". A lone letter as the name means set, and a
// missing or empty letter after the dot means variable a. Letters as operands are variables (b =
// 1, x = 23) and numbers are constants. Unknown names and longer destinations drop the line.
TEST(LayerDefinition, InstructionsCompileWithVariablesConstantsAndDefaults) {
    Layer layer = definitionLayer("X: b\n"
                                  "draw: 1 x -3\n"
                                  "clip:\n"
                                  "CLIP: 1 2\n"
                                  "add.q: 7\n"
                                  "Move: 1 2 3 4\n" // no ".": variable a; only three operands
                                  "sin.: 5\n"
                                  "wobble.x: 1\n" // no instruction: dropped
                                  "xy: 3\n"       // not a single letter: dropped
                                  "ResetTimer\n");
    // The third argument becomes timerBase, and the screen size fills in a clip given no operands;
    // ResetTimer adds no instruction.
    parseLayerDefinition(layer, 0, 77, {320, 200});
    EXPECT_EQ(layer.timerBase, 77u);
    using K = Operand::Kind;
    struct Expected {
        uint8_t opcode;
        char destination;
        std::array<Operand, 4> operands;
    };
    // Operands left out of a brace list stay at Operand's default, and the loop below compares all
    // four, so unused operands must be left at that default; CLIP: 1 2 gets no defaults for its
    // last two.
    const std::vector<Expected> expected = {
        {Instruction::kSet, 'X', {{{K::Variable, 1}}}},
        {Instruction::kDraw, 0, {{{K::Constant, 1}, {K::Variable, 23}, {K::Constant, -3}}}},
        {Instruction::kClip,
         0,
         {{{K::Constant, 0}, {K::Constant, 0}, {K::Constant, 320}, {K::Constant, 200}}}},
        {Instruction::kClip, 0, {{{K::Constant, 1}, {K::Constant, 2}}}},
        {Instruction::kAdd, 'q', {{{K::Constant, 7}}}},
        {Instruction::kMove, 'a', {{{K::Constant, 1}, {K::Constant, 2}, {K::Constant, 3}}}},
        {Instruction::kSin, 'a', {{{K::Constant, 5}}}},
    };
    ASSERT_EQ(layer.program.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Instruction& in = layer.program[i];
        EXPECT_EQ(in.opcode, expected[i].opcode);
        // The destination letter is kept as written ('X'); the program cases show that "B: 4"
        // still writes variable b.
        EXPECT_EQ(in.destination, expected[i].destination);
        for (int o = 0; o < 4; ++o) {
            EXPECT_EQ(in.operands[o].kind, expected[i].operands[o].kind) << o;
            EXPECT_EQ(in.operands[o].value, expected[i].operands[o].value) << o;
        }
    }
}

// ---- animation -----------------------------------------------------------------------------

TEST(LayerProgram, ArithmeticEdgesAndTimedInstructions) {
    // One program, the milliseconds since its timer base, the variable to read afterwards and the
    // value it must hold.
    struct Case {
        const char* program;
        // The mirror case, move.x: -30 -20, gives 10 + trunc(-67.5) = 10 - 67 = -57. sin.y: 5 40
        // with no phase covers 1/8 cycle, so y = 40 + trunc(40 sin(pi/4)) = 40 + 28 = 68.
        double t;
        char variable;
        int32_t expected;
    };
    // Binary instructions write destination = first OP second: add.c: b 1 gives 4 + 1 = 5, then
    // sub.c: c 10 gives 5 - 10 = -5. Division and remainder truncate toward zero (-7 / 2 = -3, -7
    // % 2 = -1), and a zero divisor leaves the variable as it was. max lowers to its bound, min
    // raises to it and range clamps to both. 65536 × 65537 = 2^32 + 65536 wraps to 65536, while
    // the timed move and sin stop at the 32-bit ends.
    const Case cases[] = {
        {"x: 120\nmax.x: 100", 0, 'x', 100}, // "max" caps
        {"x: 50\nmax.x: 100", 0, 'x', 50},
        {"min.x: 5", 0, 'x', 5}, // "min" raises
        {"x: -7\nrange.x: 0 50", 0, 'x', 0},
        {"x: 70\nrange.x: 0 50", 0, 'x', 50},
        {"y: 9\ndiv.y: 7 0", 0, 'y', 9},
        {"y: 9\nmod.y: 7 0", 0, 'y', 9},
        {"div.y: -7 2", 0, 'y', -3},
        {"mod.y: -7 2", 0, 'y', -1},
        {"B: 4\nadd.c: b 1\nsub.c: c 10", 0, 'c', -5},
        {"add: 2 3", 0, 'a', 5},
        {"add.z: 1 1\nset.z: 9", 0, 'z', 2}, // "set" is no keyword
        {"add.1: 5 5\nx: 1", 0, 'x', 1},     // no variable to write
        // 32-bit wrap-around, as the machine the animations were made for computes.
        {"a: -2147483648\ndiv.b: a -1", 0, 'b', INT_MIN},
        {"a: -2147483648\nmod.b: a -1", 0, 'b', 0},
        {"add.c: 2147483647 1", 0, 'c', INT_MIN},
        {"mul.c: 65536 65537", 0, 'c', 65536},
        // move: 10 + trunc((30 * 1500 + 20 * 0.001 * 1500^2 / 2) / 1000) = 10 + 67
        {"x: 10\nmove.x: 30 20", 1500, 'x', 77},
        {"x: 10\nmove.x: -30 -20", 1500, 'x', -57},
        // sin: 5 cycles a minute for 1.5 s is 1/8 cycle, plus a phase of 1/2:
        // 40 * sin(1.25 pi) = -28.28
        {"y: 40\nsin.y: 5 40 500", 1500, 'y', 12},
        {"y: 40\nsin.y: 5 40", 1500, 'y', 68},
        // Far beyond the 32-bit range the timed instructions stop at its ends.
        {"move.x: 2147483647 2147483647", 4294967295.0, 'x', INT_MAX},
        {"x: -5\nmove.x: -2147483647 -2147483647", 4294967295.0, 'x', INT_MIN},
        {"x: 2147483600\nsin.x: 15 2147483647", 1000, 'x', INT_MAX},
    };
    // runProgram takes a target surface; none of these programs draws, so one 4 × 4 surface serves
    // every case.
    OwnedSurface scene;
    ASSERT_TRUE(scene.create(PixelFormat::Bgr24, 4, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Layer layer = definitionLayer(c.program);
        parseLayerDefinition(layer, 0, 0, {});
        // Every variable starts at zero, the value min.x: 5 raises from.
        AnimationVariables variables{};
        runProgram(layer, variables, c.t, scene);
        // So 'x' reads index 23, the same index the compiled operands use.
        EXPECT_EQ(variables[c.variable - 'a'], c.expected);
    }
}

// ---- the stack -----------------------------------------------------------------------------

constexpr Rgb kTall{10, 20, 30}, kBackground{40, 80, 120}, kBody{200, 0, 0}, kFace{0, 200, 0},
    kOver{100, 150, 200}, kAdd{30, 60, 90}, kDot{255, 255, 0}, kSign{1, 2, 3};

// Temporary game folder with one archive of pictures and definitions plus a loose definition, an
// index over its data folder, a clock driven by hand and the scene that compose() fills.
class LayerStackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto text = [](std::string_view t) { return test::bytes(test::gameText(t)); };
        // Pictures are found under img and definitions, by their .img suffix, under anime.
        // drift.img draws slot a, where a = trunc(3 t) mod 2 flips every third of a second, at (x,
        // y), and slot 0 at (y, x), while x drifts right and y swings. rise.img moves up and left
        // off the screen. back.img lays over.png at 50%, add.png added, and one overlay of unknown
        // mode over its base.
        ASSERT_TRUE(game_.addArchive(
            "layers.dat", 1,
            {
                {"img\\tall.png", solid(200, 400, kTall)},
                {"img\\bg.png", solid(96, 64, kBackground)},
                {"img\\body.png", solid(10, 20, kBody)},
                // The face: its left half opaque, its right half transparent.
                {"img\\face.png",
                 test::rgbaPng(
                     4, 4,
                     [](int x, int) {
                         // x < 2 selects columns 0 and 1 of 4; the transparent half's colour 9, 9,
                         // 9 must never reach the scene.
                         return x < 2 ? Rgba{kFace.r, kFace.g, kFace.b, 255} : Rgba{9, 9, 9, 0};
                     })},
                {"img\\over.png", solid(96, 64, kOver)},
                {"img\\add.png", solid(16, 16, kAdd)},
                {"img\\dot.png", solid(2, 2, kDot)},
                {"img\\sign.png", solid(6, 6, kSign)},
                {"img\\broken.png", {1, 2, 3}},
                // A translucent sprite with a hole and its second look, for the moving
                // scenes.
                {"img\\ghost.png", test::rgbaPng(12, 9,
                                                 [](int x, int y) {
                                                     // Red and green grow with x and y. Column 5 has
                                                     // alpha 0, and the other alphas run from 40 at row 0
                                                     // to 160 at row 8, so every visible pixel is
                                                     // blended.
                                                     return Rgba{uint8_t(20 * x), uint8_t(25 * y),
                                                                 90,
                                                                 uint8_t(x == 5 ? 0 : 40 + 15 * y)};
                                                 })},
                {"img\\ghost2.png", solid(7, 13, kSign)},
                {"anime\\drift.img", text("Type=movie\nImg0=ghost.png\nImg1=ghost2.png\n"
                                          "x: 60\nmove.x: 23 0\ny: 20\nsin.y: 40 30 0\n"
                                          "a: 0\nmove.a: 3 0\nmod.a: a 2\n"
                                          "draw: a x y\ndraw: 0 y x\n")},
                {"anime\\rise.img", text("Type=movie\nImg0=ghost.png\n"
                                         "x: 30\nmove.x: -17 0\ny: 50\nmove.y: -29 0\n"
                                         "draw: 0 x y\n")},
                {"anime\\actor.img", text("Type=actor\nBase=body.png\nFace=face.png\n"
                                          "PosX=5\nPosY=20\nFaceX=3\nFaceY=2\n")},
                {"anime\\back.img", text("Type=back\nBase=bg.png\n"
                                         "Img0=over.png\nMode0=Normal\nAlpha0=50%\n"
                                         "Img1=add.png\nMode1=Add\n"
                                         "Img2=over.png\nMode2=Sparkle\n")},
            }));
        // A loose file, so that the suffix can be in capitals (archive names are lower-case).
        game_.writeFile("data/anime/movie.IMG",
                        test::gameText("Type=movie\nBase=bg.png\nImg0=dot.png\n"
                                       "x: 10\nmove.x: 30 20\n"
                                       "y: 40\nsin.y: 5 40 500\n"
                                       "draw: 0 x y\n"
                                       "# 1\nResetTimer\n"));
        // Mounted after both the archive and the loose file are written.
        ASSERT_TRUE(archives_.mountAll());
    }

    // The scene is Bgr24, three bytes per pixel in blue, green, red order, so they are read back
    // reversed; row(y) gives each row's start.
    Rgb pixel(int x, int y) const {
        const uint8_t* p = scene_.row(y) + 3 * x;
        return {p[2], p[1], p[0]};
    }
    // Each call makes a new screen-sized scene, and a finished compose must leave nothing pending.
    void compose(LayerStack& stack, ScreenSize screen) {
        ASSERT_TRUE(scene_.createScreen(PixelFormat::Bgr24, screen));
        stack.compose(scene_);
        EXPECT_FALSE(stack.needsRecomposition());
    }

    // archives_ is initialised from game_ and trace_, and members are initialised in declaration
    // order, so these two must stay declared before it.
    test::TempGame game_;
    Trace trace_;
    ArchiveIndex archives_{game_.dataFolder(), trace_};
    // Advanced by hand; movie programs and timer bases take their time from it.
    platform::VirtualClock clock_;
    OwnedSurface scene_;
};

TEST_F(LayerStackTest, LoadPlacesPicturesAndColoursAndKeepsTheNameOfAFailure) {
    LayerStack stack(archives_, clock_, {640, 480});
    std::vector<std::string> seen;
    stack.setNameSeenHandler([&](std::string_view name) { seen.emplace_back(name); });

    // A picture layer anchors its bottom centre at the screen's: x = 640 / 2 = 320 and y = 480,
    // with posX half the 200 width and posY the full 400 height. So it covers (220, 80) to (419,
    // 479), as the probes on and just past each edge check.
    ASSERT_TRUE(stack.load(2, "tall.png"));
    const Layer& tall = stack.layer(2);
    EXPECT_EQ(tall.type, LayerType::Picture);
    EXPECT_EQ(tall.baseName, "tall.png");
    EXPECT_EQ(tall.x, 320);
    EXPECT_EQ(tall.y, 480);
    EXPECT_EQ(tall.posX, 100);
    EXPECT_EQ(tall.posY, 400);
    compose(stack, {640, 480});
    EXPECT_EQ(pixel(220, 80), kTall);
    EXPECT_EQ(pixel(419, 479), kTall);
    EXPECT_EQ(pixel(219, 80), Rgb{});
    EXPECT_EQ(pixel(220, 79), Rgb{});
    EXPECT_EQ(pixel(420, 479), Rgb{});

    // Layer 0 keeps its top-left on the screen's.
    ASSERT_TRUE(stack.load(0, "tall.png"));
    EXPECT_EQ(stack.layer(0).x, 0);
    EXPECT_EQ(stack.layer(0).posY, 0);
    // Colour names match without regard to case; black on layer 9 then covers the red on layer 5,
    // since higher layers are drawn later.
    ASSERT_TRUE(stack.load(9, "bLaCk"));
    EXPECT_EQ(stack.layer(9).type, LayerType::Colour);
    ASSERT_TRUE(stack.load(5, "Red"));
    EXPECT_TRUE(stack.needsRecomposition());
    compose(stack, {640, 480});
    EXPECT_EQ(pixel(0, 0), Rgb{});
    EXPECT_EQ(pixel(300, 300), Rgb{});
    EXPECT_EQ(pixel(639, 479), Rgb{});
    stack.clear(9);
    compose(stack, {640, 480});
    EXPECT_EQ(pixel(639, 479), (Rgb{255, 0, 0}));

    // Each failure (no such picture, undecodable bytes, no such definition) hits a layer just
    // loaded and composed. So the reset to Empty, the kept source name, the released picture and x
    // back at 0 all come from the failure.
    for (const char* name : {"missing.png", "broken.png", "nothere.img"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(stack.load(2, "tall.png"));
        compose(stack, {640, 480});
        EXPECT_FALSE(stack.load(2, name));
        EXPECT_TRUE(stack.needsRecomposition());
        EXPECT_EQ(stack.layer(2).type, LayerType::Empty);
        EXPECT_EQ(stack.layer(2).source, name);
        EXPECT_TRUE(stack.layer(2).base.empty());
        EXPECT_EQ(stack.layer(2).x, 0);
    }
    // Layer indices run 0 to 9; load, setX and selectFrame refuse others.
    EXPECT_FALSE(stack.load(10, "tall.png"));
    EXPECT_FALSE(stack.load(-1, "tall.png"));
    EXPECT_FALSE(stack.setX(10, 1));
    EXPECT_FALSE(stack.selectFrame(-1, 1));
    // The handler receives every name passed to load on a valid layer, failed loads included, in
    // call order; the two out-of-range loads are not reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"tall.png", "tall.png", "bLaCk", "Red", "tall.png",
                                              "missing.png", "tall.png", "broken.png", "tall.png",
                                              "nothere.img"}));
}

TEST_F(LayerStackTest, TheSceneIsBlackWhereNoOpaquePictureCoversIt) {
    // An RGB picture (no alpha) of 96 x 64: at full size it covers the scene whole, and
    // the scene is not cleared first; anywhere else what it leaves is black.
    std::vector<uint8_t> raw;
    // Each PNG scanline starts with its filter byte, 0 for none, followed by 96 RGB triples.
    for (int y = 0; y < 64; ++y) {
        raw.push_back(0);
        for (int x = 0; x < 96; ++x)
            raw.insert(raw.end(), {kBackground.r, kBackground.g, kBackground.b});
    }
    game_.writeFile("data/img/rgb.png", [&] {
        // Width 96, height 64, bit depth 8 and colour type 2, which PNG defines as RGB without
        // alpha.
        const std::vector<uint8_t> png = test::makePng({96, 64, 8, 2}, test::zlibCompress(raw));
        return std::string(png.begin(), png.end());
    }());
    struct Case {
        ScreenSize screen;
        int32_t x; // the layer's x
    };
    // A picture filling the screen, the same moved one column right (column 0 left black), and a
    // screen four columns wider (columns 96 to 99 black).
    for (const Case& c : {Case{{96, 64}, 0}, Case{{96, 64}, 1}, Case{{100, 64}, 0}}) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " " + std::to_string(c.x));
        LayerStack stack(archives_, clock_, c.screen);
        ASSERT_TRUE(stack.load(0, "rgb.png"));
        ASSERT_TRUE(stack.setX(0, c.x));
        ASSERT_TRUE(scene_.createScreen(PixelFormat::Bgr24, c.screen));
        // Filled with 0x77 so that any black seen afterwards was written by compose.
        std::fill(scene_.pixels(), scene_.pixels() + scene_.byteCount(), uint8_t{0x77});
        stack.compose(scene_);
        // Only the top and bottom rows are checked, across the whole width.
        for (int32_t x = 0; x < c.screen.width; ++x)
            for (int32_t y : {0, 63})
                ASSERT_EQ(pixel(x, y), x >= c.x && x < c.x + 96 ? kBackground : Rgb{})
                    << x << " " << y;
    }
}

TEST_F(LayerStackTest, ComposesPicturesActorsAndBackOverlaysOverLaterLayers) {
    const ScreenSize screen{96, 64};
    LayerStack stack(archives_, clock_, screen);
    ASSERT_TRUE(stack.load(0, "back.img"));
    ASSERT_TRUE(stack.load(1, "actor.img"));
    ASSERT_TRUE(stack.load(4, "sign.png"));
    // With the offset pair cleared, setX and setY place the sign's top-left at (70, 5), so it
    // covers columns 70 to 75 and rows 5 to 10.
    ASSERT_TRUE(stack.clearOffset(4));
    ASSERT_TRUE(stack.setX(4, 70));
    ASSERT_TRUE(stack.setY(4, 5));
    // The actor layer anchors at the screen's bottom centre, (96 / 2, 64).
    EXPECT_EQ(stack.layer(1).x, 48);
    EXPECT_EQ(stack.layer(1).y, 64);
    compose(stack, screen);

    // Every pixel shows the first pass under the back layer's overlays: over.png at
    // opacity 127 (50%), then add.png (16 x 16 at the top-left) added at full strength;
    // the overlay with an unknown mode is not drawn.
    auto overlaid = [](Rgb under, bool added) {
        // mix weighs the overlay colour at 127, the 50% alpha; the added overlay then saturates at
        // 255.
        auto channel = [&](int d, int over, int add) {
            const int normal = mix(d, over, 127);
            return uint8_t(added ? std::min(normal + add, 255) : normal);
        };
        return Rgb{channel(under.r, kOver.r, kAdd.r), channel(under.g, kOver.g, kAdd.g),
                   channel(under.b, kOver.b, kAdd.b)};
    };
    // The body's bottom-left is the anchor (48 - 5, 64 - 20) = (43, 44); the face is at
    // (46, 46), opaque in its left half.
    struct Probe {
        int x, y;
        Rgb under;
    };
    // The body covers columns 43 to 52 and rows 44 to 63, and the face's opaque columns are 46 and
    // 47 on rows 46 to 49. Probes sit on and just past those edges and the sign's, and (15, 15)
    // and (16, 15) straddle the edge of add.png.
    const Probe probes[] = {
        {0, 0, kBackground},   {15, 15, kBackground}, {16, 15, kBackground}, {95, 63, kBackground},
        {43, 44, kBody},       {52, 63, kBody},       {42, 44, kBackground}, {43, 43, kBackground},
        {53, 63, kBackground}, {46, 46, kFace},       {47, 49, kFace},       {48, 46, kBody},
        {45, 46, kBody},       {70, 5, kSign},        {75, 10, kSign},       {76, 10, kBackground},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Body, face and sign pixels are all expected under the back layer's overlays, even though
        // their layers come after it.
        const Rgb expected = overlaid(p.under, p.x < 16 && p.y < 16);
        const Rgb got = pixel(p.x, p.y);
        EXPECT_EQ(int(got.r), int(expected.r));
        EXPECT_EQ(int(got.g), int(expected.g));
        EXPECT_EQ(int(got.b), int(expected.b));
    }
    // A back definition without instructions does not animate the background.
    EXPECT_FALSE(stack.animatedBackground());

    // What a save file keeps brings the same scene back. (Not the sign: a save keeps no
    // offset pair, so a picture placed by numbers comes back on its bottom-centre anchor.)
    stack.clear(4);
    compose(stack, screen);
    LayerStack restored(archives_, clock_, screen);
    // The scene without the sign, to compare with what the restored stack composes.
    const std::vector<uint8_t> first(scene_.pixels(), scene_.pixels() + scene_.byteCount());
    RecordContainer saved;
    // The same record call writes into a fresh container and reads back from one made by
    // forReading.
    stack.record(saved);
    RecordContainer loading = RecordContainer::forReading(saved.bytes());
    restored.record(loading);
    EXPECT_EQ(restored.layer(1).x, 48);
    compose(restored, screen);
    EXPECT_EQ(std::vector<uint8_t>(scene_.pixels(), scene_.pixels() + scene_.byteCount()), first);
}

TEST_F(LayerStackTest, MovieLayerRunsItsProgramOnTheClockAcrossTheWrap) {
    const ScreenSize screen{96, 64};
    LayerStack stack(archives_, clock_, screen);
    // The later 1500 ms step therefore crosses the wrap, and the program must still see 1500 ms
    // elapsed.
    clock_.advance(0xFFFFFFFFu - 499); // the clock wraps 500 ms after the load
    ASSERT_TRUE(stack.load(0, "movie.IMG"));
    ASSERT_TRUE(stack.setX(0, 3));
    ASSERT_TRUE(stack.setY(0, 2));
    // True with a movie on layer 0, unlike the back definition in the previous test.
    EXPECT_TRUE(stack.animatedBackground());

    // At t = 0 nothing has moved: the dot is at (3 + 10, 2 + 40).
    compose(stack, screen);
    // Variables x (23) and y (24), set when compose ran the program.
    EXPECT_EQ(stack.variables()[23], 10);
    EXPECT_EQ(stack.variables()[24], 40);
    // The 2 × 2 dot is drawn relative to the layer's position (3, 2), covering (13, 42) to (14,
    // 43).
    EXPECT_EQ(pixel(13, 42), kDot);
    EXPECT_EQ(pixel(14, 43), kDot);
    EXPECT_EQ(pixel(15, 42), kBackground);

    // 1.5 s later x = 10 + 67 and y = 40 - 28 (worked out in the program cases).
    clock_.advance(1500);
    compose(stack, screen);
    EXPECT_EQ(stack.variables()[23], 77);
    EXPECT_EQ(stack.variables()[24], 12);
    EXPECT_EQ(pixel(13, 42), kBackground);
    // (3 + 77, 2 + 12), the dot's new top-left.
    EXPECT_EQ(pixel(80, 14), kDot);
    EXPECT_EQ(pixel(81, 15), kDot);

    // Frame 1 restarts the clock.
    ASSERT_TRUE(stack.selectFrame(0, 1));
    EXPECT_EQ(stack.layer(0).timerBase, clock_.now());
    compose(stack, screen);
    EXPECT_EQ(pixel(13, 42), kDot);
    EXPECT_EQ(stack.layer(0).frame, 1);
}

// A moving scene redrawn only where its animations drew before and draw now must be,
// frame after frame, the scene composed whole: sprites leaving the screen on every side,
// switching pictures, overlapping each other and passing under a later layer and over the
// back layer's blended overlays. Every pixel that changed lies in a rectangle it gives.
TEST_F(LayerStackTest, AMovingSceneRedrawnWhereItMovedIsTheWholeScene) {
    const ScreenSize screen{96, 64};
    // Both stacks are built alike and share clock_, so their programs see the same times.
    const auto build = [&](LayerStack& stack) {
        ASSERT_TRUE(stack.load(0, "back.img"));
        ASSERT_TRUE(stack.load(3, "drift.img"));
        ASSERT_TRUE(stack.load(5, "actor.img"));
        ASSERT_TRUE(stack.load(6, "rise.img"));
        ASSERT_TRUE(stack.setX(6, 4));
    };
    LayerStack moved(archives_, clock_, screen), whole(archives_, clock_, screen);
    build(moved);
    build(whole);
    OwnedSurface reference;
    ASSERT_TRUE(reference.createScreen(PixelFormat::Bgr24, screen));
    std::vector<platform::FrameRect> changed;
    // composeMoved needs a full compose into the same surface first, so it refuses here.
    EXPECT_FALSE(moved.composeMoved(scene_, changed)) << "never composed";
    compose(moved, screen);
    std::vector<uint8_t> before(scene_.pixels(), scene_.pixels() + scene_.byteCount());
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Frames where frame % 7 is 3 advance no time. The rest advance 16, 35, 54, 73 or 92 ms as
        // frame % 5 runs 0 to 4 (frame 2: 16 + 2 × 19 = 54).
        clock_.advance(frame % 7 == 3 ? 0 : 16 + frame % 5 * 19);
        changed.clear();
        // Redraws only where the animations drew before and draw now, appending those rectangles
        // to changed.
        ASSERT_TRUE(moved.composeMoved(scene_, changed));
        whole.compose(reference);
        const std::vector<uint8_t> now(scene_.pixels(), scene_.pixels() + scene_.byteCount());
        // The partial redraw must equal a full compose byte for byte.
        ASSERT_EQ(now, std::vector<uint8_t>(reference.pixels(),
                                            reference.pixels() + reference.byteCount()));
        // Both stacks ran the same programs at the same time.
        EXPECT_EQ(moved.variables(), whole.variables());
        for (int32_t y = 0; y < screen.height; ++y) {
            for (int32_t x = 0; x < screen.width; ++x) {
                // Byte offset of the pixel in the copied scene: three bytes per pixel, 96 pixels
                // per row.
                const size_t at = (static_cast<size_t>(y) * screen.width + x) * 3;
                if (std::equal(now.begin() + at, now.begin() + at + 3, before.begin() + at))
                    continue;
                EXPECT_TRUE(std::any_of(changed.begin(), changed.end(),
                                        [&](const auto& r) {
                                            return x >= r.x && x < r.x + r.width && y >= r.y &&
                                                   y < r.y + r.height;
                                        }))
                    << "(" << x << ", " << y << ") changed outside the rectangles";
            }
        }
        // The next frame's changes are measured against this one.
        before = now;
    }

    // After any change of the layers, or into another surface, it cannot tell.
    ASSERT_TRUE(moved.setY(5, 30));
    // Changing a layer refuses composeMoved until a full compose, and a different surface is
    // refused even then.
    EXPECT_FALSE(moved.composeMoved(scene_, changed));
    compose(moved, screen);
    EXPECT_TRUE(moved.composeMoved(scene_, changed));
    EXPECT_FALSE(moved.composeMoved(reference, changed));
}

TEST_F(LayerStackTest, PicturesOverTheBudgetLeaveTheirLayerEmpty) {
    // Pictures of 8192 x 8192 with alpha, 256 MiB each, whose data stops at once: decoding
    // one allocates its pixels but touches hardly any of them.
    const auto hollow = test::makePng({8192, 8192}, {});
    for (const char* name : {"data/img/huge1.png", "data/img/huge2.png", "data/img/huge3.png"})
        game_.writeFile(name, std::string(hollow.begin(), hollow.end()));
    // A back definition whose base and overlay are two such pictures, 512 MiB together.
    game_.writeFile("data/anime/big.img",
                    test::gameText("Type=back\nBase=huge1.png\nImg0=huge2.png\nMode0=Add\n"));
    std::vector<std::string> traced;
    trace_.setSink([&](std::string_view text) { traced.emplace_back(text); });
    // Counts traced lines holding the refusal message below; each refused load, or refused
    // definition at compose, adds exactly one.
    const auto overBudget = [&] {
        return std::count_if(traced.begin(), traced.end(), [](const std::string& line) {
            // 画像メモリの上限（512MiB）を超える
            return line.find("\x89\xe6\x91\x9c\x83\x81\x83\x82\x83\x8a\x82\xcc\x8f\xe3\x8c\xc0"
                             "\x81\x69\x35\x31\x32MiB") != std::string::npos;
        });
    };
    // 8192 × 8192 × 4 bytes is 2^28, 256 MiB, so the budget holds exactly two.
    constexpr uint64_t kHuge = uint64_t{256} << 20;
    static_assert(LayerStack::kPictureBudget == 2 * kHuge);

    const ScreenSize screen{96, 64};
    LayerStack stack(archives_, clock_, screen);
    ASSERT_TRUE(stack.load(1, "huge1.png"));
    ASSERT_TRUE(stack.load(2, "huge2.png"));
    // A total equal to the budget is allowed.
    EXPECT_EQ(stack.pictureBytes(), 2 * kHuge); // the budget exactly
    // One more would pass it: the layer stays empty, keeping its name.
    EXPECT_FALSE(stack.load(3, "huge3.png"));
    EXPECT_EQ(stack.layer(3).type, LayerType::Empty);
    EXPECT_EQ(stack.layer(3).source, "huge3.png");
    EXPECT_TRUE(stack.layer(3).base.empty());
    EXPECT_EQ(stack.pictureBytes(), 2 * kHuge);
    EXPECT_EQ(overBudget(), 1);
    // A picture that replaces one of the same layer, and one loaded after another layer
    // let its picture go, fit.
    ASSERT_TRUE(stack.load(1, "huge3.png"));
    stack.clear(2);
    ASSERT_TRUE(stack.load(3, "huge2.png"));
    EXPECT_EQ(stack.pictureBytes(), 2 * kHuge);
    EXPECT_EQ(overBudget(), 1);

    // A definition's pictures are loaded when the scene is composed; there, too, a layer
    // whose pictures would pass the budget stays empty, and it is not tried again.
    ASSERT_TRUE(stack.load(5, "big.img"));
    // Composing tries big.img's two pictures on top of the 512 MiB already held, and refuses them.
    compose(stack, screen);
    EXPECT_EQ(stack.layer(5).type, LayerType::Empty);
    EXPECT_EQ(stack.layer(5).source, "big.img");
    EXPECT_EQ(stack.pictureBytes(), 2 * kHuge);
    EXPECT_EQ(overBudget(), 2);
    // A forced recomposition does not retry the refused layer, so no new trace line appears.
    stack.markForRecomposition();
    compose(stack, screen);
    EXPECT_EQ(overBudget(), 2);
    // With room again it shows.
    stack.clearAll();
    ASSERT_TRUE(stack.load(5, "big.img"));
    compose(stack, screen);
    EXPECT_EQ(stack.layer(5).type, LayerType::Back);
    EXPECT_EQ(stack.pictureBytes(), 2 * kHuge);
    EXPECT_EQ(overBudget(), 2);
}

TEST_F(LayerStackTest, APictureOrProgramThatCannotBeAllocatedLeavesTheLayerEmpty) {
    // The check needs an address-space limit, which does not work under sanitizers.
    if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address space limit under sanitizers";
    // A picture file of 16 MiB (a small picture and a long tail), and a definition of
    // 400000 instructions, which cost 14 MB compiled.
    std::vector<uint8_t> longFile = solid(4, 4, kDot);
    // A valid 4 × 4 picture padded with zeros to 16 MiB.
    longFile.resize(16 << 20);
    game_.writeFile("data/img/long.png", std::string(longFile.begin(), longFile.end()));
    std::string program = "Type=movie\r\n";
    // Five bytes per line until the text reaches 2 MiB, about 419000 lines of "a:1".
    while (program.size() < (2u << 20))
        program += "a:1\r\n";
    game_.writeFile("data/anime/program.img", program);
    for (const char* name : {"long.png", "program.img"}) {
        SCOPED_TRACE(name);
        // Returns 0 when every check passes, otherwise the number of the first that failed. The
        // load must fail, the layer must be Empty and keep its name, and no partial program may
        // remain. kMemberOutOfMemory must be traced, and a small picture must still load in the
        // same layer afterwards.
        const auto piece = [&] {
            std::string traced;
            // Collects this piece's trace, where the out-of-memory message must appear.
            trace_.setSink([&](std::string_view text) { traced += text; });
            LayerStack stack(archives_, clock_, {96, 64});
            if (stack.load(1, name)) return 1;
            if (stack.layer(1).type != LayerType::Empty || stack.layer(1).source != name) return 2;
            if (!stack.layer(1).program.empty()) return 3;
            if (traced.find(kMemberOutOfMemory) == std::string::npos) return 4;
            return stack.load(1, "sign.png") ? 0 : 5;
        };
        // 8 << 20 is 8 MiB, less than either the 16 MiB picture file or the 14 MB compiled
        // program.
        EXPECT_PIECE_WITHIN_HEADROOM(8 << 20, piece, game_.dir());
    }
}

} // namespace
} // namespace velmira
