// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a profile file: reads must agree with each other, writes must
// read back and leave every other key as it was, and a value never adds lines.
#include "fuzz_folder.h"
#include "storage/unProfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <string>

using namespace storage;

namespace {

// The empty name must stay last in both tables, because the writes leave out the final entry. It
// is still read before and after them.
const char *const Sections[] = {"Total", "Cells", "Top", "System", "Language", "S", "a", ""};
// k and K count as one key in the checks after the writes, which match names without regard to
// case.
const char *const Keys[] = {"Turns", "Score", "Level", "Cell111", "Cell111V", "Pos1", "PosSc1", "Name",
                            "Window_State", "k", "K", "x", ""};

std::string Folder()
{
    return FuzzFolder("fuzz-profile");
}

struct TSnapshot {
    std::string text;
    int number;
    bool valid;
};

TSnapshot Look(const TProfileFile &f, const char *section, const char *key)
{
    // This fallback keeps a missing key apart from one with an empty value; the next read, which
    // falls back to an empty string, does not.
    TSnapshot s{f.ReadString(section, key, "\x01missing"), 0, false};
    s.valid = ParseProfileInteger(f.ReadString(section, key, ""), s.number);
    if (s.text.size() > TProfileFile::MaxValueLength && s.text != "\x01missing")
        std::abort();
    // The fallbacks must come back exactly when the text does not parse: a valid 0 reads as 0 and
    // false, an invalid text as -7 and true.
    const int read = f.ReadInteger(section, key, -7);
    if (read != (s.valid ? s.number : -7) || f.ReadBool(section, key, true) != (s.valid ? s.number != 0 : true))
        std::abort();
    return s;
}

bool Alike(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

bool Same(const TSnapshot &a, const TSnapshot &b)
{
    return a.text == b.text && a.valid == b.valid && (!a.valid || a.number == b.number);
}

std::size_t Lines(const std::string &text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose what to write; the rest is the file.
    const unsigned choice = data[0];
    // The byte is taken as signed, so the product lies between -158024576 and 156790009 and
    // neither it nor number + 1 below overflows an int.
    const int number = static_cast<int8_t>(data[1]) * 1234567;
    const std::string path = Folder() + "/in.ini";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the profile opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data + 2), static_cast<std::streamsize>(size - 2));

    TProfileFile f(path);
    constexpr std::size_t nSections = std::size(Sections) - 1; // writes never use the empty name
    constexpr std::size_t nKeys = std::size(Keys) - 1;
    TSnapshot before[std::size(Sections)][std::size(Keys)];
    for (std::size_t s = 0; s < std::size(Sections); ++s)
        for (std::size_t k = 0; k < std::size(Keys); ++k)
            before[s][k] = Look(f, Sections[s], Keys[k]);

    // With 7 sections and 12 keys, choice 100 writes the integer to Top/Level (2, 14 % 12 = 2) and
    // the text to S/k (103 % 7 = 5, 105 % 12 = 9). An offset of 3 modulo 7 keeps the two sections
    // different.
    const std::size_t ws = choice % nSections, wk = choice / nSections % nKeys;
    const std::size_t vs = (choice + 3) % nSections, vk = (choice + 5) % nKeys;
    const std::size_t linesBefore = Lines(f.Text());
    f.WriteInteger(Sections[ws], Keys[wk], number);
    // Text from the input, line breaks and all, must stay on one line.
    const std::string value(reinterpret_cast<const char *>(data + 2), std::min<std::size_t>(size - 2, 40));
    f.WriteString(Sections[vs], Keys[vk], value);
    // The value may hold up to 40 line breaks, so writing them out raw could exceed this bound.
    if (Lines(f.Text()) > linesBefore + 5)
        std::abort();
    try {
        f.Commit();
    } catch (const TProfileWriteError &) {
        std::abort(); // the folder is ours and writable
    }

    const TProfileFile g(path);
    if (g.Text() != f.Text())
        std::abort();
    for (std::size_t s = 0; s < std::size(Sections); ++s)
        for (std::size_t k = 0; k < std::size(Keys); ++k) {
            auto is = [&](std::size_t ts, std::size_t tk) {
                return Alike(Sections[s], Sections[ts]) && Alike(Keys[k], Keys[tk]);
            };
            // A key that either write reached, in whatever case, may have changed and is skipped.
            const bool written = is(ws, wk) || is(vs, vk);
            if (!written && !Same(before[s][k], Look(g, Sections[s], Keys[k])))
                std::abort();
        }
    // The fallback differs from number, so a lost key fails here too. The guard matters if the
    // tables change so that both writes can hit one key, where the later text would win.
    if (!(Alike(Sections[vs], Sections[ws]) && Alike(Keys[vk], Keys[wk])) && g.ReadInteger(Sections[ws], Keys[wk], number + 1) != number)
        std::abort();
    return 0;
}
