#include <bolthold/core/Design.h>

#include <cmath>
#include <cstdint>

namespace bolthold::core::design {

const Control* Window::Find(std::string_view controlName) const
{
    for (const Control& control : controls)
        if (control.name == controlName)
            return &control;
    return nullptr;
}

int TwipsToPixels(int twips, int dpi)
{
    // As Windows' MulDiv: the exact product, then the quotient rounded half away from zero.
    const std::int64_t product = static_cast<std::int64_t>(twips) * dpi;
    const std::int64_t half = product >= 0 ? 720 : -720;
    return static_cast<int>((product + half) / 1440);
}

int FontPixels(double points, int dpi)
{
    return static_cast<int>(std::lround(points * static_cast<double>(dpi) / 72.0));
}

} // namespace bolthold::core::design
