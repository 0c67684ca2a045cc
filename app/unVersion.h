// SPDX-License-Identifier: GPL-3.0-or-later
// The executable's own version, written into it at build time as the ELF
// section ".trq_version" (four little-endian 16-bit numbers: major, minor,
// release, build) and read back from the file by name, as the about box shows
// it. A file without that section, or not an ELF file at all, gives 0.0.0.0.
#pragma once

#include <cstdint>
#include <string>

namespace app {

class TFixedVersionInfo {
public:
    explicit TFixedVersionInfo(const std::string &fileName);

    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
};

// "version 1.0.0  build 358": two blanks before "build". The two words come
// from the active language.
std::string VersionText(const TFixedVersionInfo &info, const std::string &version = "version",
                        const std::string &build = "build");

} // namespace app
