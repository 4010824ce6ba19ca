// Twips and points to pixels at the window's DPI.
#include "Layout.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace bolthold::ui::win32 {
namespace {

// One row: a length in twips, the DPI, and the pixels expected.
struct TwipsCase
{
    const char* name;
    int twips;
    UINT dpi;
    int pixels;
};

std::ostream& operator<<(std::ostream& out, const TwipsCase& c)
{
    return out << c.name;
}

class Twips : public ::testing::TestWithParam<TwipsCase>
{
};

// Pixels are twips × dpi / 1440, rounded to the nearest value. So 3570 × 120 / 1440 = 297.5 gives
// 298, and 4905 × 120 / 1440 = 408.75 gives 409.
TEST_P(Twips, AreFifteenToThePixelAt96Dpi)
{
    EXPECT_EQ(TwipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

// For example, 15 × 96 / 1440 = 1, and 8460 × 144 / 1440 = 846.
INSTANTIATE_TEST_SUITE_P(Layout, Twips,
                         ::testing::Values(TwipsCase{"one_pixel", 15, 96, 1},
                                           TwipsCase{"main_window_width", 8460, 96, 564},
                                           TwipsCase{"main_window_width_at_150_percent", 8460, 144, 846},
                                           TwipsCase{"gate_height_at_125_percent", 3570, 120, 298},
                                           TwipsCase{"rounded_to_nearest", 4905, 120, 409},
                                           TwipsCase{"banner_height_at_200_percent", 450, 192, 60}),
                         platform::win32::testing::CaseName());

// One row: a font size in points, the DPI, and the height expected.
struct FontCase
{
    const char* name;
    double points;
    UINT dpi;
    int height;
};

std::ostream& operator<<(std::ostream& out, const FontCase& c)
{
    return out << c.name;
}

class FontHeights : public ::testing::TestWithParam<FontCase>
{
};

// Heights come out negative, as a LOGFONT uses them for a character height. Their size is points ×
// dpi / 72, so 8.25 × 144 / 72 = 16.5 gives -17, and 13.5 × 120 / 72 = 22.5 gives -23.
TEST_P(FontHeights, AreCharacterHeightsInPixels)
{
    EXPECT_EQ(FontHeight(GetParam().points, GetParam().dpi), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Layout, FontHeights,
                         ::testing::Values(FontCase{"small_at_96", 8.25, 96, -11},
                                           FontCase{"buttons_at_96", 13.5, 96, -18},
                                           FontCase{"form_at_96", 18.0, 96, -24},
                                           FontCase{"small_at_144", 8.25, 144, -17},
                                           FontCase{"buttons_at_120", 13.5, 120, -23}),
                         platform::win32::testing::CaseName());

} // namespace
} // namespace bolthold::ui::win32
