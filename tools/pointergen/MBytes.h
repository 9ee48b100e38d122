#pragma once

// Little-endian byte output for the file formats the generator writes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kirva::pointergen {

using Bytes = std::vector<std::uint8_t>;

inline void PutU8(Bytes& out, std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v & 0xFFU)); }
inline void PutU16(Bytes& out, std::uint32_t v) {
    PutU8(out, v);
    PutU8(out, v >> 8U);
}
inline void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFFU);
    PutU16(out, v >> 16U);
}
inline void PutU32BigEndian(Bytes& out, std::uint32_t v) {
    PutU8(out, v >> 24U);
    PutU8(out, v >> 16U);
    PutU8(out, v >> 8U);
    PutU8(out, v);
}
inline void PutText(Bytes& out, std::string_view text) {
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
}
inline void PutBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Overwrites four bytes at offset, for sizes known only after the fact.
inline void PatchU32(Bytes& out, std::size_t offset, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<std::uint8_t>((v >> (8U * i)) & 0xFFU);
    }
}

} // namespace kirva::pointergen
