// The windows' design table and the conversion of its twips and points into pixels at the DPIs a
// screen has (100 %, 125 %, 150 % and 200 %).
#include <bolthold/core/Design.h>

#include <gtest/gtest.h>

#include "NamedRows.h"

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace {

namespace design = bolthold::core::design;

const std::array<const design::Window*, 2> Windows{&design::Gate, &design::Main};

// Both frontends lay out at 96 DPI in whole pixels (Qt's logical pixels): no place may fall between.
TEST(Design, EveryPlaceIsAWholePixelAt96Dpi)
{
    for (const design::Window* window : Windows) {
        SCOPED_TRACE(std::string(window->name));
        for (const int twips : {window->width, window->height})
            EXPECT_EQ(twips % 15, 0) << twips;
        for (const design::Control& control : window->controls)
            for (const int twips : {control.x, control.y, control.width, control.height})
                EXPECT_EQ(twips % 15, 0) << control.name << ": " << twips;
    }
}

TEST(Design, ControlsLieInsideTheirWindowAndHaveNamesOfTheirOwn)
{
    for (const design::Window* window : Windows) {
        SCOPED_TRACE(std::string(window->name));
        EXPECT_FALSE(window->controls.empty());
        std::set<std::string_view> names;
        for (const design::Control& control : window->controls) {
            EXPECT_TRUE(names.insert(control.name).second) << control.name << " twice";
            EXPECT_GE(control.x, 0) << control.name;
            EXPECT_GE(control.y, 0) << control.name;
            EXPECT_GT(control.width, 0) << control.name;
            EXPECT_GT(control.height, 0) << control.name;
            EXPECT_LE(control.x + control.width, window->width) << control.name;
            EXPECT_LE(control.y + control.height, window->height) << control.name;
            EXPECT_EQ(window->Find(control.name), &control);
        }
        EXPECT_EQ(window->Find("Command9"), nullptr);
    }
}

struct PixelCase
{
    const char* name;
    std::string_view control;
    int dpi;
    std::array<int, 4> pixels; // x, y, width, height
};

class Pixels : public ::testing::TestWithParam<PixelCase>
{
};

// Rounded to the nearest pixel, halves away from zero, as Windows' MulDiv rounds.
TEST_P(Pixels, OfAControlAtEachDpi)
{
    const PixelCase& row = GetParam();
    const design::Window& window = row.control == "Command1" ? design::Gate : design::Main;
    const design::Control* control = window.Find(row.control);
    ASSERT_NE(control, nullptr);
    const std::array<int, 4> pixels{
        design::TwipsToPixels(control->x, row.dpi), design::TwipsToPixels(control->y, row.dpi),
        design::TwipsToPixels(control->width, row.dpi), design::TwipsToPixels(control->height, row.dpi)};
    EXPECT_EQ(pixels, row.pixels);
}

INSTANTIATE_TEST_SUITE_P(Design, Pixels,
                         ::testing::Values(PixelCase{"Command1At96", "Command1", 96, {112, 200, 113, 25}},
                                           PixelCase{"Command1At120", "Command1", 120, {140, 250, 141, 31}},
                                           PixelCase{"Command1At144", "Command1", 144, {168, 300, 170, 38}},
                                           PixelCase{"Command1At192", "Command1", 192, {224, 400, 226, 50}},
                                           PixelCase{"ProtectAt96", "Protect", 96, {216, 0, 345, 161}},
                                           PixelCase{"ProtectAt120", "Protect", 120, {270, 0, 431, 201}},
                                           PixelCase{"ProtectAt144", "Protect", 144, {324, 0, 518, 242}},
                                           PixelCase{"ProtectAt192", "Protect", 192, {432, 0, 690, 322}},
                                           PixelCase{
                                               "BannerAt96IsThePicture", "Image2", 96, {8, 288, 553, 30}},
                                           PixelCase{"BannerAt144", "Image2", 144, {12, 432, 830, 45}}),
                         RowName<PixelCase>);

struct TwipsCase
{
    const char* name;
    int twips;
    int dpi;
    int pixels;
};

class Twips : public ::testing::TestWithParam<TwipsCase>
{
};

TEST_P(Twips, AreFifteenToThePixelAt96Dpi)
{
    EXPECT_EQ(design::TwipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Design, Twips,
                         ::testing::Values(TwipsCase{"Nothing", 0, 96, 0}, TwipsCase{"OnePixel", 15, 96, 1},
                                           TwipsCase{"BelowHalfAPixel", 7, 96, 0},
                                           TwipsCase{"AboveHalfAPixel", 8, 96, 1},
                                           TwipsCase{"NegativeRoundsAwayFromZero", -8, 96, -1},
                                           TwipsCase{"MainWindowWidth", 8460, 96, 564},
                                           TwipsCase{"MainWindowWidthAt150Percent", 8460, 144, 846},
                                           TwipsCase{"GateHeightAt125PercentHalfUp", 3570, 120, 298},
                                           TwipsCase{"MainWindowHeightAt125Percent", 4905, 120, 409},
                                           TwipsCase{"AnInchAt200Percent", 1440, 192, 192},
                                           TwipsCase{"NoOverflowOnAHugeScreen", 1'000'000, 9600, 6'666'667}),
                         RowName<TwipsCase>);

struct FontCase
{
    const char* name;
    double points;
    int dpi;
    int pixels;
};

class FontPixels : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(FontPixels, AreCharacterHeightsRoundedToThePixel)
{
    EXPECT_EQ(design::FontPixels(GetParam().points, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Design, FontPixels,
    ::testing::Values(FontCase{"SmallAt96", 8.25, 96, 11}, FontCase{"ButtonsAt96", 13.5, 96, 18},
                      FontCase{"WindowAt96", 18.0, 96, 24}, FontCase{"SmallAt120", 8.25, 120, 14},
                      FontCase{"SmallAt144HalfUp", 8.25, 144, 17},
                      FontCase{"ButtonsAt120HalfUp", 13.5, 120, 23}, FontCase{"SmallAt192", 8.25, 192, 22}),
    RowName<FontCase>);

} // namespace
