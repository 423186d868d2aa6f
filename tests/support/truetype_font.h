// Small TrueType fonts written by the tests: glyphs of straight on-curve contours, a
// Unicode character map, and the metrics a test wants - also those a hostile game would
// choose (a tiny Windows cell, outlines far outside the em). What FreeType needs and
// nothing more: head, hhea, maxp, OS/2, cmap (format 4), loca, glyf, hmtx, name, post.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmira::test {

struct TrueTypeGlyph {
    uint16_t advance = 0;
    // Closed contours of on-curve points in font units; clockwise contours are ink.
    std::vector<std::vector<std::array<int16_t, 2>>> contours;
};

struct TrueTypeFace {
    uint16_t unitsPerEm = 1024;
    int16_t ascender = 880, descender = -144;   // hhea
    uint16_t winAscent = 880, winDescent = 144; // OS/2: the cell the engine sizes by
    std::vector<TrueTypeGlyph> glyphs;          // glyph 1 onwards; glyph 0 is an empty notdef
    std::map<char32_t, uint16_t> characters;    // BMP code point -> glyph (1 = glyphs[0])
};

// A filled rectangle from (x0, y0) to (x1, y1), clockwise.
inline std::vector<std::array<int16_t, 2>> rectangle(int16_t x0, int16_t y0, int16_t x1,
                                                     int16_t y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

namespace truetype_detail {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}
inline void pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0)
        out.push_back(0);
}
inline uint32_t checksum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += word;
    }
    return sum;
}

} // namespace truetype_detail

inline std::vector<uint8_t> buildTrueType(const TrueTypeFace& face) {
    using namespace truetype_detail;
    std::vector<TrueTypeGlyph> glyphs{TrueTypeGlyph{face.unitsPerEm, {}}};
    glyphs.insert(glyphs.end(), face.glyphs.begin(), face.glyphs.end());
    const auto count = static_cast<uint16_t>(glyphs.size());

    // glyf, loca, hmtx, and the extremes the other tables quote.
    std::vector<uint8_t> glyf, loca, hmtx;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t maxPoints = 0, maxContours = 0, maxAdvance = 0;
    for (const TrueTypeGlyph& g : glyphs) {
        put32(loca, static_cast<uint32_t>(glyf.size()));
        int16_t gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        bool first = true;
        uint16_t points = 0;
        for (const auto& contour : g.contours)
            for (const auto& p : contour) {
                gx0 = first ? p[0] : std::min(gx0, p[0]);
                gy0 = first ? p[1] : std::min(gy0, p[1]);
                gx1 = first ? p[0] : std::max(gx1, p[0]);
                gy1 = first ? p[1] : std::max(gy1, p[1]);
                first = false;
                ++points;
            }
        put16(hmtx, g.advance);
        put16(hmtx, static_cast<uint16_t>(gx0));
        maxAdvance = std::max(maxAdvance, g.advance);
        if (g.contours.empty()) continue; // an empty glyph has no data at all
        xMin = std::min(xMin, gx0), yMin = std::min(yMin, gy0);
        xMax = std::max(xMax, gx1), yMax = std::max(yMax, gy1);
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, static_cast<uint16_t>(g.contours.size()));
        put16(glyf, static_cast<uint16_t>(g.contours.size()));
        for (int16_t v : {gx0, gy0, gx1, gy1})
            put16(glyf, static_cast<uint16_t>(v));
        uint16_t end = 0;
        for (const auto& contour : g.contours) {
            end = static_cast<uint16_t>(end + contour.size());
            put16(glyf, end - 1u);
        }
        put16(glyf, 0); // no instructions
        for (uint16_t i = 0; i < points; ++i)
            glyf.push_back(0x01); // on curve; both coordinates as 16-bit deltas
        for (int axis = 0; axis < 2; ++axis) {
            int16_t last = 0;
            for (const auto& contour : g.contours)
                for (const auto& p : contour) {
                    put16(glyf, static_cast<uint16_t>(static_cast<int16_t>(p[axis] - last)));
                    last = p[axis];
                }
        }
        pad4(glyf);
    }
    put32(loca, static_cast<uint32_t>(glyf.size()));

    std::vector<uint8_t> head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0); // checkSumAdjustment, left 0
    put32(head, 0x5F0F3CF5);
    put16(head, 0x000B); // baseline at 0, left side bearing at 0, whole-pixel sizes
    put16(head, face.unitsPerEm);
    for (int i = 0; i < 4; ++i)
        put32(head, 0); // created, modified
    for (int16_t v : {xMin, yMin, xMax, yMax})
        put16(head, static_cast<uint16_t>(v));
    put16(head, 0); // macStyle
    put16(head, 8); // lowestRecPPEM
    put16(head, 2); // fontDirectionHint
    put16(head, 1); // long loca
    put16(head, 0); // glyphDataFormat

    std::vector<uint8_t> hhea;
    put32(hhea, 0x00010000);
    put16(hhea, static_cast<uint16_t>(face.ascender));
    put16(hhea, static_cast<uint16_t>(face.descender));
    put16(hhea, 0); // lineGap
    put16(hhea, maxAdvance);
    put16(hhea, static_cast<uint16_t>(xMin));
    put16(hhea, 0);
    put16(hhea, static_cast<uint16_t>(xMax));
    put16(hhea, 1); // caret slope rise
    for (int i = 0; i < 7; ++i)
        put16(hhea, 0); // run, offset, reserved, metricDataFormat
    put16(hhea, count);

    std::vector<uint8_t> maxp;
    put32(maxp, 0x00010000);
    put16(maxp, count);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 2); // maxZones
    for (int i = 0; i < 8; ++i)
        put16(maxp, 0);

    std::vector<uint8_t> os2;
    put16(os2, 1); // version
    put16(os2, face.unitsPerEm / 2);
    put16(os2, 400); // weight
    put16(os2, 5);   // width
    for (int i = 0; i < 12; ++i)
        put16(os2, 0); // fsType, sub- and superscripts, strikeout, family class
    for (int i = 0; i < 10; ++i)
        os2.push_back(0); // panose
    for (int i = 0; i < 4; ++i)
        put32(os2, 0); // Unicode ranges
    for (char c : std::string("TEST"))
        os2.push_back(static_cast<uint8_t>(c));
    put16(os2, 0x40); // regular
    put16(os2, face.characters.empty() ? 0 : face.characters.begin()->first);
    put16(os2, face.characters.empty() ? 0 : face.characters.rbegin()->first);
    put16(os2, static_cast<uint16_t>(face.ascender));
    put16(os2, static_cast<uint16_t>(face.descender));
    put16(os2, 0);
    put16(os2, face.winAscent);
    put16(os2, face.winDescent);
    put32(os2, 1u << 17); // code page 932
    put32(os2, 0);

    // Format 4: one segment per character, then the closing 0xFFFF segment.
    std::vector<uint16_t> ends, starts, deltas;
    for (const auto& [code, glyph] : face.characters) {
        ends.push_back(static_cast<uint16_t>(code));
        starts.push_back(static_cast<uint16_t>(code));
        deltas.push_back(static_cast<uint16_t>(glyph - code));
    }
    ends.push_back(0xFFFF);
    starts.push_back(0xFFFF);
    deltas.push_back(1);
    const auto segments = static_cast<uint16_t>(ends.size());
    uint16_t power = 1, log = 0;
    while (power * 2 <= segments)
        power = static_cast<uint16_t>(power * 2), ++log;
    std::vector<uint8_t> subtable;
    put16(subtable, 4);
    put16(subtable, static_cast<uint16_t>(16 + 8 * segments));
    put16(subtable, 0);
    put16(subtable, segments * 2u);
    put16(subtable, power * 2u);
    put16(subtable, log);
    put16(subtable, (segments - power) * 2u);
    for (uint16_t v : ends)
        put16(subtable, v);
    put16(subtable, 0);
    for (uint16_t v : starts)
        put16(subtable, v);
    for (uint16_t v : deltas)
        put16(subtable, v);
    for (uint16_t i = 0; i < segments; ++i)
        put16(subtable, 0); // idRangeOffset
    std::vector<uint8_t> cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3); // Windows
    put16(cmap, 1); // Unicode BMP
    put32(cmap, 12);
    cmap.insert(cmap.end(), subtable.begin(), subtable.end());

    std::vector<uint8_t> name;
    put16(name, 0);
    put16(name, 0);
    put16(name, 6);

    std::vector<uint8_t> post;
    put32(post, 0x00030000);
    for (int i = 0; i < 7; ++i)
        put32(post, 0);

    // Tags in ascending order, as the table directory wants them.
    const std::map<std::string, const std::vector<uint8_t>*> tables = {
        {"OS/2", &os2},  {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post},
    };
    std::vector<uint8_t> font;
    const auto n = static_cast<uint16_t>(tables.size());
    put32(font, 0x00010000);
    put16(font, n);
    put16(font, 128); // searchRange for 10 tables: 8 * 16
    put16(font, 3);
    put16(font, n * 16u - 128u);
    uint32_t offset = 12 + 16u * n;
    for (const auto& [tag, table] : tables) {
        for (char c : tag)
            font.push_back(static_cast<uint8_t>(c));
        put32(font, checksum(*table));
        put32(font, offset);
        put32(font, static_cast<uint32_t>(table->size()));
        offset += (static_cast<uint32_t>(table->size()) + 3) & ~3u;
    }
    for (const auto& [tag, table] : tables) {
        font.insert(font.end(), table->begin(), table->end());
        pad4(font);
    }
    return font;
}

} // namespace velmira::test
