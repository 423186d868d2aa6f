#include "graphics/layers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "graphics/blitter.h"
#include "graphics/named_colours.h"
#include "graphics/picture_cache.h"
#include "graphics/png_decoder.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/member_limits.h"
#include "resource/record_container.h"
#include "resource/sjis.h"

namespace velmira {

namespace {

// レイヤー%dの画像『%s』は画像メモリの上限（%dMiB）を超える - a picture the layers'
// budget has no room for.
constexpr char kTracePictureOverBudget[] =
    "\x83\x8c\x83\x43\x83\x84\x81\x5b%d\x82\xcc\x89\xe6\x91\x9c\x81\x77%s\x81\x78\x82\xcd\x89\xe6"
    "\x91\x9c\x83\x81\x83\x82\x83\x8a\x82\xcc\x8f\xe3\x8c\xc0\x81\x69%dMiB\x81\x6a\x82\xf0\x92\xb4"
    "\x82\xa6\x82\xe9";

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kInt32Min, kInt32Max));
}

// Screen positions are sums of script numbers: they saturate, and the blitter clips.
int32_t addPosition(int32_t a, int32_t b) {
    return saturate(int64_t{a} + b);
}

// The arithmetic instructions behave like the 32-bit machine the animations were written
// for: the exact result, cut to its low 32 bits.
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// v + trunc(delta) for the timed instructions. A result beyond the 32-bit range stops at
// its end (a runaway position stays off screen instead of jumping back); a delta that is
// not a number leaves v alone.
int32_t addTruncated(int32_t v, long double delta) {
    const long double sum = static_cast<long double>(v) + std::trunc(delta);
    if (std::isnan(sum)) return v;
    if (sum <= static_cast<long double>(kInt32Min)) return kInt32Min;
    if (sum >= static_cast<long double>(kInt32Max)) return kInt32Max;
    return static_cast<int32_t>(sum);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// a to z in either case; -1 for anything else.
int variableIndex(char c) {
    return isAsciiLetter(c) ? sjis::lowerAsciiByte(c) - 'a' : -1;
}

Operand compileOperand(std::string_view token) {
    if (token.size() == 1 && isAsciiLetter(token[0]))
        return {Operand::Kind::Variable, variableIndex(token[0])};
    return {Operand::Kind::Constant, parseDecimal(token)};
}

// TokenList leaves one empty token after trailing blanks; such a token is no operand.
bool hasTokens(const TokenList& tokens) {
    for (int i = 0; i < tokens.count(); ++i) {
        if (!tokens.token(i).empty()) return true;
    }
    return false;
}

struct NamedOpcode {
    std::string_view name;
    uint8_t opcode;
};

constexpr NamedOpcode kVariableOps[] = {
    {"add", Instruction::kAdd}, {"sub", Instruction::kSub},     {"mul", Instruction::kMul},
    {"div", Instruction::kDiv}, {"mod", Instruction::kMod},     {"max", Instruction::kMax},
    {"min", Instruction::kMin}, {"range", Instruction::kRange}, {"move", Instruction::kMove},
    {"sin", Instruction::kSin}, {"rain", Instruction::kRain},   {"hotaru", Instruction::kHotaru},
};

struct NamedMode {
    std::string_view name;
    BlendMode mode;
};

constexpr NamedMode kModes[] = {
    {"Normal", BlendMode::Normal},
    {"Add", BlendMode::Add},
    {"Sub", BlendMode::Sub},
    {"Multi", BlendMode::Multi},
    {"Div", BlendMode::Div},
    {"Screen", BlendMode::Screen},
    {"Overlay", BlendMode::Overlay},
    {"Dodge", BlendMode::Dodge},
    {"Burn", BlendMode::Burn},
    {"Darken", BlendMode::Darken},
    {"Lighten", BlendMode::Lighten},
    {"Difference", BlendMode::Difference},
    {"Exclusion", BlendMode::Exclusion},
    {"Hardlight", BlendMode::Hardlight},
    {"Softlight", BlendMode::Softlight},
};

BlendMode modeByName(std::string_view value) {
    for (const NamedMode& m : kModes) {
        if (sjis::equalsIgnoringCase(value, m.name)) return m.mode;
    }
    return BlendMode::None;
}

// The slot a prefixed key addresses ("Img3", "Mode", "Alpha9"), or -1 when its number is
// not 0..9.
int slotOfKey(std::string_view key, size_t prefixLength) {
    const int32_t d = parseDecimal(key.substr(prefixLength));
    return d >= 0 && d <= 9 ? d : -1;
}

bool keyIs(std::string_view key, std::string_view name) {
    return sjis::equalsIgnoringCase(key, name);
}

void applyKey(Layer& layer, std::string_view key, std::string_view value) {
    const int32_t number = parseDecimal(value);
    if (keyIs(key, "Type")) {
        if (sjis::equalsIgnoringCase(value, "actor"))
            layer.type = LayerType::Actor;
        else if (sjis::equalsIgnoringCase(value, "back"))
            layer.type = LayerType::Back;
        else if (sjis::equalsIgnoringCase(value, "movie"))
            layer.type = LayerType::Movie;
    } else if (keyIs(key, "Name")) {
        layer.name.assign(value);
    } else if (keyIs(key, "PosX")) {
        layer.posX = number;
    } else if (keyIs(key, "PosY")) {
        layer.posY = number;
    } else if (keyIs(key, "Base")) {
        layer.baseName.assign(value);
    } else if (keyIs(key, "Face")) {
        layer.faceName.assign(value);
    } else if (keyIs(key, "FaceX")) {
        layer.faceX = number;
    } else if (keyIs(key, "FaceY")) {
        layer.faceY = number;
    } else if (sjis::startsWithIgnoringCase(key, "Img")) {
        if (const int d = slotOfKey(key, 3); d >= 0) layer.slots[d].name.assign(value);
    } else if (sjis::startsWithIgnoringCase(key, "Mode")) {
        if (const int d = slotOfKey(key, 4); d >= 0) layer.slots[d].mode = modeByName(value);
    } else if (sjis::startsWithIgnoringCase(key, "Alpha")) {
        if (const int d = slotOfKey(key, 5); d >= 0) {
            int64_t alpha = number;
            if (value.find('%') != std::string_view::npos) alpha = alpha * 255 / 100;
            layer.slots[d].alpha = static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255));
        }
    }
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && sjis::isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// ---- definitions ---------------------------------------------------------------------------

bool compileInstruction(std::string_view key, const TokenList& operands, ScreenSize screen,
                        Instruction& out) {
    out = Instruction{};
    auto operand = [&](int i) { return compileOperand(operands.token(i)); };
    if (key.size() == 1 && isAsciiLetter(key[0])) {
        out.opcode = Instruction::kSet;
        out.destination = key[0];
        out.operands[0] = operand(0);
        return true;
    }
    if (keyIs(key, "draw")) {
        out.opcode = Instruction::kDraw;
        for (int i = 0; i < 3; ++i)
            out.operands[i] = operand(i);
        return true;
    }
    if (keyIs(key, "clip")) {
        out.opcode = Instruction::kClip;
        if (!hasTokens(operands)) {
            out.operands[2].value = screen.width;
            out.operands[3].value = screen.height;
        } else {
            for (int i = 0; i < 4; ++i)
                out.operands[i] = operand(i);
        }
        return true;
    }
    const size_t dot = key.find('.');
    const std::string_view op = key.substr(0, dot);
    for (const NamedOpcode& named : kVariableOps) {
        if (!keyIs(op, named.name)) continue;
        out.opcode = named.opcode;
        // "add.x" writes x; without a letter after a "." the program's first variable, a.
        out.destination =
            dot != std::string_view::npos && dot + 1 < key.size() ? key[dot + 1] : 'a';
        for (int i = 0; i < 3; ++i)
            out.operands[i] = operand(i);
        return true;
    }
    return false;
}

void parseLayerDefinition(Layer& layer, int32_t frame, uint32_t now, ScreenSize screen) {
    layer.frame = frame;
    layer.program.clear();
    TokenList tokens;
    bool counting = true; // lines before any header count for every frame
    for (int i = 0; i < layer.definition.count(); ++i) {
        const std::string_view line = layer.definition.view(i);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#') {
            tokens.split(line.substr(1));
            counting = !hasTokens(tokens);
            for (int t = 0; t < tokens.count() && !counting; ++t)
                counting = !tokens.token(t).empty() && parseDecimal(tokens.token(t)) == frame;
            continue;
        }
        if (!counting) continue;
        // None of "=", ":", space and tab can be the trail byte of a double-byte character,
        // so plain searches are safe here. The key ends at the first of them.
        if (const size_t eq = line.find('='); eq != std::string_view::npos) {
            tokens.split(line.substr(eq + 1));
            applyKey(layer, line.substr(0, line.find_first_of("= \t")), tokens.token(0));
        } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
            tokens.split(line.substr(colon + 1));
            Instruction instruction;
            // A key that names no instruction would do nothing when the program runs, so
            // it is not stored.
            if (compileInstruction(line.substr(0, line.find_first_of(": \t")), tokens, screen,
                                   instruction))
                layer.program.push_back(instruction);
        } else if (sjis::equalsIgnoringCase(trimTrailingBlanks(line), "ResetTimer")) {
            layer.timerBase = now;
        }
    }
}

// ---- animation -----------------------------------------------------------------------------

namespace {

// Runs the program; each "draw" of a slot picture goes to draw(picture, x, y).
template <typename Draw>
void runInstructions(const Layer& layer, AnimationVariables& variables, double elapsedMs,
                     Draw&& draw) {
    constexpr int kAddressable = 26; // a to z
    auto read = [&](const Operand& o) -> int32_t {
        if (o.kind == Operand::Kind::Constant) return o.value;
        return o.value >= 0 && o.value < kAddressable ? variables[o.value] : 0;
    };
    const long double t = elapsedMs;
    constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;
    for (const Instruction& in : layer.program) {
        const int v = variableIndex(in.destination);
        const int32_t value = v >= 0 ? variables[v] : 0;
        const int64_t a = read(in.operands[0]);
        const int64_t b = read(in.operands[1]);
        const int64_t c = read(in.operands[2]);
        int32_t result = value;
        switch (in.opcode) {
        case Instruction::kSet:
            result = static_cast<int32_t>(a);
            break;
        case Instruction::kDraw:
            if (a >= 0 && a <= 9)
                draw(layer.slots[a].picture, addPosition(static_cast<int32_t>(b), layer.x),
                     addPosition(static_cast<int32_t>(c), layer.y));
            continue;
        case Instruction::kAdd:
            result = wrap(a + b);
            break;
        case Instruction::kSub:
            result = wrap(a - b);
            break;
        case Instruction::kMul:
            result = wrap(a * b);
            break;
        // In 64 bits the one overflowing quotient, INT32_MIN / -1, is exact and then wraps.
        case Instruction::kDiv:
            if (b != 0) result = wrap(a / b);
            break;
        case Instruction::kMod:
            if (b != 0) result = wrap(a % b);
            break;
        // "max" caps and "min" raises: the names are the animation files', the effects too.
        case Instruction::kMax:
            result = std::min<int32_t>(value, static_cast<int32_t>(a));
            break;
        case Instruction::kMin:
            result = std::max<int32_t>(value, static_cast<int32_t>(a));
            break;
        case Instruction::kRange:
            result = std::max(std::min<int32_t>(value, static_cast<int32_t>(b)),
                              static_cast<int32_t>(a));
            break;
        case Instruction::kMove: // A units per second, B units per second squared
            result = addTruncated(value, (a * t + b * 0.001L * t * t * 0.5L) * 0.001L);
            break;
        case Instruction::kSin: // A cycles per minute, B amplitude, C phase in 1/1000 cycle
            result = addTruncated(value, std::sin((a * t / 60000 + c * 0.001L) * kTwoPi) * b);
            break;
        default:
            continue; // clip, rain and hotaru draw nothing yet
        }
        if (v >= 0) variables[v] = result;
    }
}

// The part of the w x h block at (x, y) that lies inside area; false when none does.
bool blockInside(const platform::FrameRect& area, int32_t x, int32_t y, int32_t w, int32_t h,
                 platform::FrameRect& inside) {
    const int64_t left = std::max<int64_t>(x, area.x);
    const int64_t top = std::max<int64_t>(y, area.y);
    const int64_t right = std::min(int64_t{x} + w, int64_t{area.x} + area.width);
    const int64_t bottom = std::min(int64_t{y} + h, int64_t{area.y} + area.height);
    if (left >= right || top >= bottom) return false;
    inside = {static_cast<int32_t>(left), static_cast<int32_t>(top),
              static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
    return true;
}

bool overlap(const platform::FrameRect& a, const platform::FrameRect& b) {
    platform::FrameRect common;
    return blockInside(a, b.x, b.y, b.width, b.height, common);
}

platform::FrameRect boundingBox(const platform::FrameRect& a, const platform::FrameRect& b) {
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width);
    const int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

} // namespace

void runProgram(const Layer& layer, AnimationVariables& variables, double elapsedMs,
                Surface& scene) {
    runInstructions(layer, variables, elapsedMs, [&](const Image& picture, int32_t x, int32_t y) {
        copy(scene, picture, x, y);
    });
}

// ---- the stack -----------------------------------------------------------------------------

LayerStack::LayerStack(const ArchiveIndex& archives, platform::Clock& clock, ScreenSize screen,
                       PictureCache* readAhead)
    : archives_(archives), readAhead_(readAhead), clock_(clock), screen_(screen) {}

uint64_t LayerStack::pictureBytes() const {
    uint64_t bytes = 0;
    for (const Layer& layer : layers_) {
        bytes += layer.base.bufferSize() + layer.face.bufferSize();
        for (const LayerSlot& slot : layer.slots)
            bytes += slot.picture.bufferSize();
    }
    return bytes;
}

bool LayerStack::loadPicture(int32_t n, Image& picture, std::string_view name) {
    // What Image::load does without reading: nothing for an empty name, nothing again
    // for the picture it holds.
    if (name.empty() || sjis::equalsIgnoringCase(name, picture.name()))
        return picture.load(archives_, name);
    // The header says what the pixels will cost before they are decoded; the picture
    // this one replaces is given back first.
    uint64_t bytes = 0;
    if (pngMemberPixelBytes(archives_, name, bytes) &&
        pictureBytes() - picture.bufferSize() + bytes > kPictureBudget) {
        archives_.trace().format(kTracePictureOverBudget, static_cast<int>(n),
                                 std::string(name).c_str(), static_cast<int>(kPictureBudget >> 20));
        return false;
    }
    MemberStamp stamp;
    if (readAhead_ && archives_.stamp("img", name, stamp) && readAhead_->take(name, stamp, picture))
        return true;
    return picture.load(archives_, name);
}

void LayerStack::empty(int32_t n) {
    Layer& layer = layers_[n];
    std::string source = std::move(layer.source);
    layer = Layer{};
    layer.source = std::move(source);
    recompose_ = true;
}

bool LayerStack::parseDefinition(int32_t n, int32_t frame) {
    try {
        parseLayerDefinition(layers_[n], frame, clock_.now(), screen_);
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<Instruction>().swap(layers_[n].program); // room for the report
        archives_.report("anime", layers_[n].source, kMemberOutOfMemory);
        empty(n);
        return false;
    }
}

bool LayerStack::clear(int32_t n) {
    if (n < 0 || n >= kLayerCount) return false;
    layers_[n] = Layer{};
    recompose_ = true;
    return true;
}

void LayerStack::clearAll() {
    for (int32_t n = 0; n < kLayerCount; ++n)
        clear(n);
}

bool LayerStack::load(int32_t n, std::string_view name) {
    if (n < 0 || n >= kLayerCount) return false;
    if (nameSeen_) nameSeen_(name);
    clear(n);
    Layer& layer = layers_[n];
    layer.timerBase = clock_.now();
    layer.source.assign(name);
    // A layer whose own picture or definition cannot be read shows nothing, but it keeps
    // the name it was given (a save file records it).
    auto fail = [&] {
        empty(n);
        return false;
    };
    if (sjis::endsWithIgnoringCase(name, ".img")) {
        if (!layer.definition.load(archives_, "anime", name)) return fail();
    } else if (const std::optional<Rgb> colour = findNamedColour(name)) {
        layer.type = LayerType::Colour;
        layer.colour = *colour;
    } else {
        layer.type = LayerType::Picture;
        if (!loadPicture(n, layer.base, name)) return fail();
        layer.baseName.assign(name);
    }
    if (!parseDefinition(n, 0)) return false;
    // Layer 0 keeps its top-left on the screen's; the others stand on the bottom centre.
    if (n > 0 && (layer.type == LayerType::Picture || layer.type == LayerType::Actor)) {
        layer.x = screen_.width / 2;
        layer.y = screen_.height;
        if (layer.type == LayerType::Picture) {
            layer.posX = layer.base.width() / 2;
            layer.posY = layer.base.height();
        }
    }
    return true;
}

bool LayerStack::selectFrame(int32_t n, int32_t frame) {
    if (n < 0 || n >= kLayerCount) return false;
    parseDefinition(n, frame);
    recompose_ = true;
    return true;
}

bool LayerStack::setX(int32_t n, int32_t x) {
    if (n < 0 || n >= kLayerCount) return false;
    layers_[n].x = x;
    recompose_ = true;
    return true;
}

bool LayerStack::setY(int32_t n, int32_t y) {
    if (n < 0 || n >= kLayerCount) return false;
    layers_[n].y = y;
    recompose_ = true;
    return true;
}

bool LayerStack::clearOffset(int32_t n) {
    if (n < 0 || n >= kLayerCount) return false;
    layers_[n].posX = 0;
    layers_[n].posY = 0;
    recompose_ = true;
    return true;
}

void LayerStack::record(RecordContainer& section) {
    for (int32_t n = 0; n < kLayerCount; ++n) {
        const Layer& layer = layers_[n];
        std::string source = layer.source;
        int32_t frame = layer.frame, x = layer.x, y = layer.y;
        const std::string number = std::to_string(n);
        section.text("Name" + number, source);
        section.i32("Code" + number, frame);
        section.i32("PosX" + number, x);
        section.i32("PosY" + number, y);
        if (section.writing()) continue;
        if (source.empty()) {
            clear(n);
            continue;
        }
        load(n, source); // a layer that cannot be loaded stays empty, keeping its name
        selectFrame(n, frame);
        setX(n, x);
        setY(n, y);
    }
    if (section.reading()) recompose_ = true;
}

void LayerStack::loadPictures() {
    for (int32_t n = 0; n < kLayerCount; ++n) {
        Layer& layer = layers_[n];
        // An empty name leaves a picture as it is; an unchanged name is not read again. A
        // picture over the budget empties its layer, so it is not tried again.
        bool withinBudget = true;
        const auto load = [&](Image& picture, const std::string& name) {
            if (!withinBudget || name.empty()) return;
            if (loadPicture(n, picture, name)) return;
            if (!sjis::equalsIgnoringCase(name, picture.name())) withinBudget = false;
        };
        load(layer.base, layer.baseName);
        load(layer.face, layer.faceName);
        for (LayerSlot& slot : layer.slots)
            load(slot.picture, slot.name);
        if (!withinBudget) empty(n);
    }
}

void LayerStack::compose(Surface& scene) {
    loadPictures();
    draws_.clear();
    draw(scene, nullptr, &draws_);
    composedPixels_ = scene.pixels();
    recompose_ = false;
}

bool LayerStack::composeMoved(Surface& scene, std::vector<platform::FrameRect>& changed) {
    if (recompose_ || composedPixels_ == nullptr || scene.pixels() != composedPixels_ ||
        scene.format() != PixelFormat::Bgr24 || scene.width() != screen_.width ||
        scene.height() != screen_.height)
        return false;
    loadPictures();
    if (recompose_) return false; // a picture emptied its layer
    // Where the animations draw now; the rest of the scene stands still.
    drawsNow_.clear();
    const uint32_t now = clock_.now();
    for (const Layer& layer : layers_) {
        if (layer.type != LayerType::Movie) continue;
        variables_.fill(0);
        runInstructions(layer, variables_, platform::elapsed(layer.timerBase, now),
                        [&](const Image& picture, int32_t x, int32_t y) {
                            if (!picture.empty()) drawsNow_.push_back({&picture, x, y});
                        });
    }
    if (drawsNow_ == draws_) return true;
    // The scene changes where the animations drew last time and where they draw now. Areas
    // that overlap are drawn as one, so that no pixel is drawn twice.
    areas_.clear();
    for (const std::vector<Draw>* draws : {&draws_, &drawsNow_}) {
        for (const Draw& d : *draws) {
            platform::FrameRect area;
            if (!blockInside({0, 0, screen_.width, screen_.height}, d.x, d.y, d.picture->width(),
                             d.picture->height(), area))
                continue;
            for (size_t i = 0; i < areas_.size();) {
                if (overlap(areas_[i], area)) {
                    area = boundingBox(areas_[i], area);
                    areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
                    i = 0; // the grown area may now meet one already passed
                } else {
                    ++i;
                }
            }
            areas_.push_back(area);
        }
    }
    for (const platform::FrameRect& area : areas_)
        draw(scene, &area, nullptr);
    draws_.swap(drawsNow_);
    changed.insert(changed.end(), areas_.begin(), areas_.end());
    return true;
}

void LayerStack::draw(Surface& scene, const platform::FrameRect* area, std::vector<Draw>* draws) {
    // Every drawing goes through these: the whole of it, or only its part inside area.
    const auto place = [&](const Image& picture, int32_t x, int32_t y) {
        if (area)
            copyRectWithin(scene, picture, x, y, picture.width(), picture.height(), 0, 0, *area);
        else
            copy(scene, picture, x, y);
    };
    const auto fill = [&](Rgb colour) {
        if (area)
            fillRect(scene, colour, area->x, area->y, area->width, area->height);
        else
            fillScreen(scene, colour, screen_);
    };
    // The scene starts black, unless what is drawn first covers all of it anyway (an
    // opaque background at full size, a colour): a frame of a moving scene then writes
    // the screen once less.
    bool started = false;
    const auto start = [&](const Image* first, int32_t x, int32_t y) {
        if (started) return;
        started = true;
        const bool covers = first != nullptr && !hasAlpha(first->format()) && x <= 0 && y <= 0 &&
                            scene.width() == screen_.width && scene.height() == screen_.height &&
                            int64_t{x} + first->width() >= scene.width() &&
                            int64_t{y} + first->height() >= scene.height();
        if (!covers) fill(Rgb{});
    };
    const uint32_t now = clock_.now();
    for (Layer& layer : layers_) {
        const int32_t x = saturate(int64_t{layer.x} - layer.posX);
        const int32_t y = saturate(int64_t{layer.y} - layer.posY);
        // What the layer draws first: its base where it has one.
        const auto drawBase = [&] {
            if (layer.base.empty()) return;
            start(&layer.base, x, y);
            place(layer.base, x, y);
        };
        switch (layer.type) {
        case LayerType::Picture:
        case LayerType::Back:
            drawBase();
            break;
        case LayerType::Colour:
            started = true; // covers the screen
            fill(layer.colour);
            break;
        case LayerType::Actor:
            drawBase();
            if (!layer.face.empty()) {
                start(nullptr, 0, 0);
                place(layer.face, addPosition(x, layer.faceX), addPosition(y, layer.faceY));
            }
            break;
        case LayerType::Movie:
            variables_.fill(0);
            drawBase();
            start(nullptr, 0, 0);
            runInstructions(layer, variables_, platform::elapsed(layer.timerBase, now),
                            [&](const Image& picture, int32_t px, int32_t py) {
                                place(picture, px, py);
                                if (draws && !picture.empty()) draws->push_back({&picture, px, py});
                            });
            break;
        case LayerType::Empty:
            break;
        }
    }
    start(nullptr, 0, 0);
    // Overlays of back layers go over everything the first pass drew.
    for (const Layer& layer : layers_) {
        if (layer.type != LayerType::Back) continue;
        for (const LayerSlot& slot : layer.slots) {
            if (slot.picture.empty() || slot.mode == BlendMode::None) continue;
            platform::FrameRect r{0, 0, slot.picture.width(), slot.picture.height()};
            if (area && !blockInside(*area, 0, 0, r.width, r.height, r)) continue;
            if (slot.mode == BlendMode::Normal)
                copyRectWithOpacity(scene, slot.picture, r.x, r.y, r.width, r.height, r.x, r.y,
                                    slot.alpha);
            else
                blendRect(scene, slot.picture, slot.mode, r.x, r.y, r.width, r.height, r.x, r.y,
                          slot.alpha);
        }
    }
}

} // namespace velmira
