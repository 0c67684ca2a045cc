// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unVersion.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace app {

namespace {

// Little-endian reads with bounds checks: the file may be anything.
struct TBytes {
    const std::vector<char> &data;
    // Compares n with what is left after at, because at + n could wrap around for huge offsets
    // from the file. With 100 bytes, at 96 and n 8, 8 exceeds the remaining 4, so the answer is
    // false.
    bool Has(std::uint64_t at, std::uint64_t n) const { return at <= data.size() && n <= data.size() - at; }
    // Checks nothing itself, so the range must have passed Has first. Starts at the highest byte:
    // 66 01 (hex) gives 0x01, then 0x0166, which is 358.
    std::uint64_t Get(std::uint64_t at, int n) const
    {
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<std::uint64_t>(i)]);
        return v;
    }
};

constexpr char SectionName[] = ".trq_version";

} // namespace

// Each early return leaves the four numbers at their initial 0.
TFixedVersionInfo::TFixedVersionInfo(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return;
    // Executables are a few MB; a huge file is not ours to parse.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, which is rejected here too.
    if (size <= 0 || size > (std::streamoff(256) << 20))
        return;
    std::vector<char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(data.data(), size))
        return;
    const TBytes b{data};

    // ELF64, little endian, as built here.
    if (!b.Has(0, 64) || std::memcmp(data.data(), "\x7f" "ELF", 4) != 0 || data[4] != 2 || data[5] != 1)
        return;
    const std::uint64_t shoff = b.Get(0x28, 8);
    const std::uint64_t shentsize = b.Get(0x3A, 2);
    const std::uint64_t shnum = b.Get(0x3C, 2);
    const std::uint64_t shstrndx = b.Get(0x3E, 2);
    // Both factors are 16-bit reads, so the product cannot overflow. Entries of at least 64 bytes
    // keep every header field read below inside the checked table.
    if (shentsize < 64 || shstrndx >= shnum || !b.Has(shoff, shnum * shentsize))
        return;
    const auto header = [&](std::uint64_t i) { return shoff + i * shentsize; };
    const std::uint64_t namesOff = b.Get(header(shstrndx) + 0x18, 8);
    const std::uint64_t namesSize = b.Get(header(shstrndx) + 0x20, 8);
    if (!b.Has(namesOff, namesSize))
        return;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::uint64_t nameAt = b.Get(header(i), 4);
        // sizeof counts the closing zero byte, so a longer name with the same beginning does not
        // match.
        if (nameAt >= namesSize || !b.Has(namesOff + nameAt, sizeof SectionName) ||
            std::memcmp(data.data() + namesOff + nameAt, SectionName, sizeof SectionName) != 0)
            continue;
        const std::uint64_t off = b.Get(header(i) + 0x18, 8);
        const std::uint64_t len = b.Get(header(i) + 0x20, 8);
        // Checked before the first assignment, so the numbers are set all together or not at all.
        if (len < 8 || !b.Has(off, 8))
            return;
        Major = static_cast<std::uint16_t>(b.Get(off, 2));
        Minor = static_cast<std::uint16_t>(b.Get(off + 2, 2));
        Release = static_cast<std::uint16_t>(b.Get(off + 4, 2));
        Build = static_cast<std::uint16_t>(b.Get(off + 6, 2));
        return;
    }
}

std::string VersionText(const TFixedVersionInfo &info, const std::string &version, const std::string &build)
{
    return version + " " + std::to_string(info.Major) + "." + std::to_string(info.Minor) + "." +
           std::to_string(info.Release) + " " + " " + build + " " + std::to_string(info.Build);
}

} // namespace app
