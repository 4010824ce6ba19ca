/*
 * Builds the text a drive is listed under: its root path, then in parentheses the label or else a
 * shortened device name, and the size in powers of 1000. FormatSize and ShortDevice serve
 * DisplayName only.
 */
#include <bolthold/core/Drives.h>

#include <array>
#include <cstdio>

namespace bolthold::core {
namespace {

// Powers of 1000, as disks are sold: "200 GB", "1.5 TB", "512 B".
std::string FormatSize(std::uint64_t bytes)
{
    static constexpr std::array<const char*, 7> units{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    double value = static_cast<double>(bytes);
    // Scaled at 999.5, not 1000, so nothing prints as "1000": 999,600 bytes becomes 0.9996 MB,
    // printed "1.0", then trimmed to "1 MB".
    while (value >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    char number[32];
    std::snprintf(number, sizeof number, unit == 0 || value >= 9.95 ? "%.0f" : "%.1f", value);
    std::string text = number;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2); // "1 MB", not "1.0 MB"
    return text + " " + units[unit];
}

std::string ShortDevice(const std::string& device)
{
    // "/dev/mapper/vg-home" reads better as "vg-home"; "server:/export" stays as it is.
    if (device.rfind("/dev/", 0) == 0) {
        const auto slash = device.find_last_of('/');
        return device.substr(slash + 1);
    }
    return device;
}

} // namespace

std::string Drive::DisplayName() const
{
    const std::u8string utf8 = root.u8string();
    std::string name(utf8.begin(), utf8.end());
    std::string what = label.empty() ? ShortDevice(device) : label;
    // Zero bytes shows no size; with neither label nor size, the root stands alone.
    std::string size = bytes ? FormatSize(bytes) : std::string();
    if (what.empty() && size.empty())
        return name;
    name += "  (";
    name += what;
    if (!what.empty() && !size.empty())
        name += ", ";
    name += size;
    name += ")";
    return name;
}

} // namespace bolthold::core
