// SPDX-License-Identifier: GPL-3.0-or-later
// The themes as tables: keys, readable panels, captions in every language, and
// the high-contrast theme's colours checked through simulated colour blindness.
#include "i18n/kvIniFile.h"
#include "view/unStyle.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using namespace game;
using namespace view;

namespace {

using TMatrix = std::array<std::array<double, 3>, 3>;
using TLab = std::array<double, 3>;

// Undoes the sRGB transfer curve for one 0 to 255 channel, since both the vision matrices and the
// luminance sums need linear light. Very dark values use the straight segment: 10 gives 0.0392 and
// so about 0.0030, while 11 gives 0.0431 and already takes the power branch.
double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour as a dichromat sees it: Machado, Oliveira and Fernandes (2009),
// severity 1, applied to linear sRGB.
struct Vision {
    const char *name;
    // Each row yields one output channel from linear red, green and blue. The rows sum to about 1,
    // so greys and white come through practically unchanged.
    TMatrix m;
};
// The order matters: the first test picks entries by index and uses entry 0, the identity, as
// normal sight.
const Vision Visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// CIELAB (D65) of a colour seen through a vision.
TLab Lab(TColor color, const TMatrix &vision)
{
    // Red sits in the lowest byte of a TColor, then green, then blue.
    const double rgb[] = {Linear(color & 0xFF), Linear((color >> 8) & 0xFF), Linear((color >> 16) & 0xFF)};
    double seen[3];
    // The matrices have negative and above-one coefficients, so a result can leave the displayable
    // range. Pure blue under protanopia gives red -0.204868, which is clamped to 0.
    for (int i = 0; i < 3; ++i)
        seen[i] = std::clamp(vision[i][0] * rgb[0] + vision[i][1] * rgb[1] + vision[i][2] * rgb[2], 0.0, 1.0);
    // Dividing by the white point makes white come out as x = y = z = 1, hence L = 100 with a and
    // b at practically 0.
    const double x = (0.4124564 * seen[0] + 0.3575761 * seen[1] + 0.1804375 * seen[2]) / 0.95047;
    const double y = 0.2126729 * seen[0] + 0.7151522 * seen[1] + 0.0721750 * seen[2];
    const double z = (0.0193339 * seen[0] + 0.1191920 * seen[1] + 0.9503041 * seen[2]) / 1.08883;
    // The cube root is replaced by a line near zero, where it is too steep. Black gives f =
    // 16/116, so L is exactly 0.
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 colour difference.
double DeltaE(const TLab &p, const TLab &q)
{
    constexpr double pi = 3.14159265358979323846;
    const auto rad = [](double deg) { return deg * pi / 180; };
    const auto pow7 = [](double v) { return std::pow(v, 7); };
    const double cMean = (std::hypot(p[1], p[2]) + std::hypot(q[1], q[2])) / 2;
    // Stretches the a axis for weakly coloured pairs: g is 0.5 at zero chroma and fades towards 0
    // as chroma grows. The constant 25 term also keeps the division valid for two greys.
    const double g = 0.5 * (1 - std::sqrt(pow7(cMean) / (pow7(cMean) + pow7(25))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double c1 = std::hypot(a1, p[2]), c2 = std::hypot(a2, q[2]);
    const auto hue = [&](double a, double b) {
        const double h = std::atan2(b, a) * 180 / pi;
        return h < 0 ? h + 360 : h;
    };
    // A grey has no hue angle, so 0 stands in for it; the steps below test c1 * c2 to keep that
    // placeholder from counting as a real hue.
    const double h1 = c1 == 0 ? 0 : hue(a1, p[2]), h2 = c2 == 0 ? 0 : hue(a2, q[2]);
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20.
        dh += dh > 180 ? -360 : dh < -180 ? 360 : 0;
    }
    // dH is a distance rather than an angle, so the same hue step weighs more between vivid
    // colours: 60 degrees at chroma 50 gives 50.
    const double dL = q[0] - p[0], dC = c2 - c1, dH = 2 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2));
    const double lMean = (p[0] + q[0]) / 2, cpMean = (c1 + c2) / 2;
    // With a grey in the pair the sum is already the other colour's hue and must not be halved.
    // Otherwise the mean also has to respect the wrap: 350 and 10 average to 0, not 180.
    double hMean = h1 + h2;
    if (c1 * c2 != 0)
        hMean = std::abs(h1 - h2) <= 180 ? hMean / 2 : hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2;
    const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                     0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    const double rc = 2 * std::sqrt(pow7(cpMean) / (pow7(cpMean) + pow7(25)));
    // Correction for blues: the exponential peaks at mean hue 275 and dies away quickly on both
    // sides, leaving rt near 0 for other hues.
    const double rt = -std::sin(rad(60 * std::exp(-std::pow((hMean - 275) / 25, 2)))) * rc;
    const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

// The cube shader lights a face by adding grey: the ambient 0.04 on a face
// turned away from the light, up to 0.28 on one facing it (lit.frag).
TColor Lit(TColor color, double light)
{
    // Light becomes a whole channel step: 0.04 adds 10 and 0.28 adds 71.
    const int add = static_cast<int>(std::lround(light * 255));
    // Channels saturate at 255, so 200 and 230 both end at 255 in bright light. This is why
    // colours distinct in the table can move together once lit.
    const auto channel = [&](int shift) { return std::min(255, static_cast<int>((color >> shift) & 0xFF) + add); };
    return RgbColor(channel(0), channel(8), channel(16));
}

// WCAG contrast ratio of two colours.
double Contrast(TColor a, TColor b)
{
    const auto luminance = [](TColor c) {
        return 0.2126 * Linear(c & 0xFF) + 0.7152 * Linear((c >> 8) & 0xFF) + 0.0722 * Linear((c >> 16) & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant; the result runs from
    // 1 for equal colours to 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST(Theme, SimulationSeesWhatColourBlindEyesConfuseInTheClassicColours)
{
    // The check below is only as good as its simulation: pairs of the classic
    // colours that are far apart for normal eyes and close for one deficiency.
    const struct {
        TColor a, b;
        // Index into Visions of the deficiency expected to confuse the pair.
        int vision;
    } cases[] = {{clOlive, clGreen, 1}, {clLime, clYellow, 1}, {clOlive, clRed, 2}, {clGreen, clTeal, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(Visions[c.vision].name);
        EXPECT_GT(DeltaE(Lab(c.a, Visions[0].m), Lab(c.b, Visions[0].m)), 15);
        EXPECT_LT(DeltaE(Lab(c.a, Visions[c.vision].m), Lab(c.b, Visions[c.vision].m)), 8);
    }
    // These two pairs test DeltaE alone, without Lab or the matrices. The first is a blue pair,
    // where the rotation term matters.
    EXPECT_NEAR(DeltaE({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4); // a published reference pair
    EXPECT_NEAR(DeltaE({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
}

TEST(Theme, ContrastColoursStayApartForEveryKindOfColourBlindness)
{
    // Every pair of the 13 cube colours, the background and the flash, each
    // cube lit as dimly and as brightly as the shader lights a face.
    constexpr double minDeltaE = 9;
    const TTheme &theme = ContrastTheme;
    double least = 1e9;
    std::string where;
    for (const Vision &vision : Visions)
        for (const double light : {0.04, 0.28}) {
            // The position in this list is the number shown in failures: cubes come first in
            // palette order, then the flash, then the background.
            std::vector<TLab> seen;
            for (const TColor c : theme.Cubes)
                seen.push_back(Lab(Lit(c, light), vision.m));
            seen.push_back(Lab(Lit(theme.Flash, light), vision.m));
            seen.push_back(Lab(theme.Background, vision.m)); // unlit
            for (std::size_t i = 0; i < seen.size(); ++i)
                for (std::size_t j = 0; j < i; ++j) {
                    const double d = DeltaE(seen[i], seen[j]);
                    // A non-fatal check, so the loops finish and the smallest difference covers
                    // every pair even after a failure.
                    EXPECT_GE(d, minDeltaE) << vision.name << ", light " << light << ": colours " << i << " and " << j;
                    if (d < least) {
                        least = d;
                        where = std::string(vision.name) + ", light " + std::to_string(light) + ", colours " +
                                std::to_string(i) + " and " + std::to_string(j);
                    }
                }
        }
    std::cout << "least CIEDE2000 difference: " << least << " (" << where << ")\n";
    RecordProperty("LeastDeltaE", std::to_string(least));

    // The arrow's states: free and full must never be mistaken for each other.
    for (const Vision &vision : Visions)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_GE(DeltaE(Lab(theme.Arrow[i], vision.m), Lab(theme.Arrow[j], vision.m)), 15)
                    << vision.name << ": arrow states " << i << " and " << j;
}

TEST(Theme, EveryThemeShowsEachColourApartFromTheSignals)
{
    for (const TTheme *theme : Themes) {
        SCOPED_TRACE(std::string(theme->Key));
        for (int i = 0; i < PaletteSize; ++i) {
            // Palette and Cubes are matched by index, so reordering one without the other breaks
            // the lookup.
            EXPECT_EQ(theme->CubeColor(Palette[i]), theme->Cubes[i]);
            EXPECT_NE(theme->Cubes[i], theme->Flash) << "a flashing line must look unlike any cube";
            EXPECT_NE(theme->Cubes[i], theme->Background) << "a cube must not vanish into the background";
            for (int j = 0; j < i; ++j)
                EXPECT_NE(theme->Cubes[i], theme->Cubes[j]) << "two colours shown alike";
        }
        // CubeColor must hand back a colour it does not know unchanged.
        EXPECT_EQ(theme->CubeColor(0x00123456), 0x00123456u) << "a colour from a saved game outside the palette";
        EXPECT_NE(theme->ArrowColor(TArrowState::Free), theme->ArrowColor(TArrowState::Full));
        EXPECT_NE(theme->ArrowColor(TArrowState::Unset), theme->ArrowColor(TArrowState::Full));
    }
}

TEST(Theme, PanelAndPauseTextsReadOnTheirBackground)
{
    // The classic panel is the game's own and stays as it is; the others are
    // held to the usual 4.5 : 1 for text, the high-contrast one to 7 : 1.
    for (const TTheme *theme : {&DarkTheme, &ContrastTheme}) {
        SCOPED_TRACE(std::string(theme->Key));
        const double least = theme == &ContrastTheme ? 7 : 4.5;
        const TPanelColors &p = theme->Panel;
        // A failing text colour is printed in hex with red as the last two digits.
        for (const TColor text : {p.Caption, p.Score, p.Hint})
            EXPECT_GE(Contrast(text, p.Background), least) << std::hex << text;
        // The ratio ignores the fill's alpha, so it only describes the screen while the cover is
        // nearly opaque, which the next check demands.
        EXPECT_GE(Contrast(theme->Cover.Text, theme->Cover.Fill), least);
        EXPECT_GE(theme->Cover.FillAlpha, 240) << "the paused board must stay hidden";
    }
}

TEST(Theme, KeysNameTheirThemesAndAnythingElseIsClassic)
{
    const struct {
        const char *key;
        const TTheme *theme;
    } cases[] = {{"classic", &ClassicTheme}, {"dark", &DarkTheme},    {"contrast", &ContrastTheme},
                 {"", &ClassicTheme},        {"Dark", &ClassicTheme}, {"neon", &ClassicTheme}};
    // Addresses are compared, so ThemeByKey has to return the theme objects themselves, not equal
    // copies. The match is case-sensitive: "Dark" falls back to classic.
    for (const auto &c : cases)
        EXPECT_EQ(&ThemeByKey(c.key), c.theme) << c.key;
    EXPECT_EQ(Themes.front(), &ClassicTheme) << "the first theme is the start-up look";
}

TEST(Theme, EveryThemeHasItsNameInEveryLanguage)
{
    const QDir dir(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
    const QStringList files = dir.entryList({QStringLiteral("*.lng")}, QDir::Files);
    // Fatal on purpose: with a wrong directory the list would be empty and the loop below would
    // pass without checking anything.
    ASSERT_GE(files.size(), 4);
    for (const QString &name : files) {
        kv::TkvIniFile ini(dir.filePath(name), true);
        std::vector<std::string> captions;
        for (const TTheme *theme : Themes) {
            // The theme's key is part of the entry name, so "dark" looks up act_theme_dark; a new
            // or renamed key needs that entry in each language file.
            const std::string entry = "act_theme_" + std::string(theme->Key);
            const std::string text = ini.ReadText("TfmMain", entry, "");
            EXPECT_FALSE(text.empty()) << name.toStdString() << ": " << entry;
            // Only the part before the first '~' counts as the name. Without one, find returns
            // npos and substr keeps the whole text.
            captions.push_back(text.substr(0, text.find('~')));
        }
        // std::unique only drops neighbouring duplicates, so the captions must be sorted first.
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(std::unique(captions.begin(), captions.end()), captions.end())
            << name.toStdString() << ": two themes share a name";
    }
}
