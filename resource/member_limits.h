// How large a game file may be, by kind of member. Every member the engine uses is read
// whole into memory, so its size is checked against the limit of its kind before its block
// is allocated (ArchiveReader::readAll). A member above the limit is refused with the
// archive diagnostic "サイズが上限を超える"; one whose block, or whatever is built from it
// (lines, labels, keys, pixels), cannot be allocated is dropped with "メモリ不足". Either
// way the member counts as missing: no allocation failure leaves the place that reads or
// decodes a member. The limits lie far above what a game needs and far below what a
// hostile game could otherwise make the engine claim.
//
//   scripts, configuration files (and their list), layer definitions   kMaxTextMemberBytes
//   pictures (PNG)                                                      kMaxPictureFileBytes
//   fonts of the game's own ([Define.Font])                             kMaxFontMemberBytes
//   sounds (Ogg Vorbis, read by the Ogg decoder)     kMaxOggFileBytes, audio/ogg_decoder.h
#pragma once

#include <cstdint>

namespace velmira {

// 16 MiB of Shift-JIS text: hundreds of times a long scenario file.
inline constexpr uint32_t kMaxTextMemberBytes = uint32_t{16} << 20;

// The largest picture the decoder's pixel budget allows (kMaxPictureBytes,
// graphics/png_decoder.h: 256 MiB of pixels) stored without compression, plus a sixteenth
// for filter bytes, zlib and chunk framing and ancillary chunks.
inline constexpr uint32_t kMaxPictureFileBytes = (uint32_t{256} << 20) + (uint32_t{16} << 20);

// 32 MiB: a complete Japanese outline font with room to spare.
inline constexpr uint32_t kMaxFontMemberBytes = uint32_t{32} << 20;

// The diagnostics of a member refused for its size or for want of memory (Shift-JIS).
// サイズが上限を超える
inline constexpr char kMemberTooLarge[] =
    "\x83\x54\x83\x43\x83\x59\x82\xaa\x8f\xe3\x8c\xc0\x82\xf0\x92\xb4\x82\xa6\x82\xe9";
// メモリ不足
inline constexpr char kMemberOutOfMemory[] = "\x83\x81\x83\x82\x83\x8a\x95\x73\x91\xab";

} // namespace velmira
