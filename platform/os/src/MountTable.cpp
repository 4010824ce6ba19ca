/*
 * Reads the kernel's mount table, keeps only the topmost mount at each mount point, and answers
 * drive questions from it: which mounts to list as drives, which mount holds a given path, and
 * what kind of drive a mount is. A mount's kind comes first from its filesystem type. For a mount
 * backed by a block device, it comes from the sysfs folder of that device, which is found through
 * major:minor or the source path, and device-mapper and md stacks are walked through their slaves.
 * Every call rereads the mount table and the /sys and /dev roots named in a SystemPaths. The
 * OrThrow workers run inside Guarded, so any std::exception becomes a fixed failure value.
 */
#ifndef _WIN32

#include <bolthold/platform/os/MountTable.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace bolthold::platform {

using core::Drive;
using core::DriveType;

namespace mounts {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr with position 0 clamps to the text's length, so a prefix longer than the text fails
    // to match instead of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool OneOf(std::string_view text, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), text) != names.end();
}

bool IsNetworkFileSystem(const std::string& type)
{
    return OneOf(
        type,
        {"nfs",        "nfs4",        "cifs",      "smb3",      "smbfs",     "sshfs",          "fuse.sshfs",
         "9p",         "afs",         "ceph",      "fuse.ceph", "glusterfs", "fuse.glusterfs", "davfs",
         "fuse.davfs", "fuse.rclone", "fuse.s3fs", "ncpfs",     "coda",      "lustre"});
}

std::string ReadFirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // The line feed is already removed by getline. Also trimming spaces, carriage returns and tabs
    // lets sysfs values compare equal to "1" or "MMC". A missing file leaves the line empty.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

fs::path CanonicalOrEmpty(const fs::path& p)
{
    std::error_code ec;
    fs::path result = fs::canonical(p, ec);
    // Any failure, such as a missing path or a broken link, gives an empty path, which every
    // caller reads as "not found".
    return ec ? fs::path() : result;
}

std::optional<std::vector<MountEntry>> ReadTable(const fs::path& mountInfo)
{
    std::ifstream in(mountInfo);
    // An unreadable table is nullopt, not an empty vector, so callers can tell "could not read"
    // apart from "no mounts".
    if (!in)
        return std::nullopt;
    return ParseMountInfo(in);
}

// A later mount on the same point hides the earlier ones.
std::vector<MountEntry> Visible(std::vector<MountEntry> table)
{
    std::vector<MountEntry> visible;
    // Walks backwards so the last mount on each point is met first. For example, the table [A at
    // /mnt, B at /, C at /mnt] keeps C and B and drops A, and the reversal then gives [B, C]. The
    // search is quadratic in the table size.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        const bool hidden = std::any_of(visible.begin(), visible.end(),
                                        [&](const MountEntry& e) { return e.mountPoint == it->mountPoint; });
        if (!hidden)
            visible.push_back(std::move(*it));
    }
    std::reverse(visible.begin(), visible.end());
    return visible;
}

// The /sys/devices folder of the block device behind a mount, or empty.
fs::path DeviceFolder(const MountEntry& entry, const fs::path& sys, const fs::path& dev)
{
    // Anonymous devices (major 0: btrfs subvolumes, overlay, tmpfs) have no entry here; the
    // source names the real device then.
    if (!entry.majorMinor.empty() && !StartsWith(entry.majorMinor, "0:")) {
        // /sys/dev/block/MAJ:MIN is a link, and canonical resolves it to the device's real folder
        // under sys.
        if (auto folder = CanonicalOrEmpty(sys / "dev" / "block" / entry.majorMinor); !folder.empty())
            return folder;
    }
    // A source outside /dev, such as a network share or "none", has no block device to look up.
    if (!StartsWith(entry.source, "/dev/"))
        return {};
    const fs::path source(entry.source);
    // Tries the kernel name directly; for example, /dev/sda1 leads to class/block/sda1.
    if (auto folder = CanonicalOrEmpty(sys / "class" / "block" / source.filename()); !folder.empty())
        return folder;
    // /dev/disk/by-uuid/..., /dev/mapper/... are links to the kernel's name.
    const fs::path inDev = dev / source.lexically_relative("/dev");
    std::error_code ec;
    if (fs::is_symlink(inDev, ec)) {
        const fs::path target = fs::read_symlink(inDev, ec);
        if (!ec) {
            // Only the last name of the link target is used; for example, "../dm-0" leads to
            // class/block/dm-0.
            if (auto folder = CanonicalOrEmpty(sys / "class" / "block" / target.filename()); !folder.empty())
                return folder;
        }
    }
    if (StartsWith(entry.source, "/dev/mapper/")) {
        // Last resort for mapper names: each block device's dm/name file is compared with the
        // mapper name. A missing sys/block directory just ends the loop through ec.
        for (const auto& block : fs::directory_iterator(sys / "block", ec)) {
            if (ReadFirstLine(block.path() / "dm" / "name") == source.filename().string())
                return CanonicalOrEmpty(block.path());
        }
    }
    return {};
}

bool UnderUsb(const fs::path& folder, const fs::path& sys)
{
    // The folder path relative to sys gets a leading slash, so any component starting with "usb"
    // matches, at any depth of the device path.
    const std::string inside = "/" + folder.lexically_relative(sys).generic_string();
    return inside.find("/usb") != std::string::npos;
}

// Classifies a block device's sysfs folder. An empty folder gives Unknown. A depth above 8 also
// gives Unknown, which ends recursion through long or looping slave chains.
DriveType ClassifyBlock(const fs::path& folder, const fs::path& sys, int depth)
{
    if (folder.empty() || depth > 8)
        return DriveType::Unknown;
    std::error_code ec;
    // A partition's folder holds a "partition" file. Its parent is the whole disk, whose name and
    // flags decide the kind.
    const fs::path disk = fs::exists(folder / "partition", ec) ? folder.parent_path() : folder;
    const std::string name = disk.filename().string();

    // Device-mapper (LVM, LUKS) and md RAID: as good as the least fixed disk underneath.
    std::vector<DriveType> below;
    // Each slave link is resolved to its device folder and classified one level deeper.
    for (const auto& slave : fs::directory_iterator(disk / "slaves", ec))
        below.push_back(ClassifyBlock(CanonicalOrEmpty(slave.path()), sys, depth + 1));
    if (!below.empty()) {
        // The first kind in this list that any slave has wins. For example, slaves [Fixed,
        // Removable] give Removable, and [Fixed, Unknown] give Unknown. NoRootDir is reported as
        // Unknown.
        for (DriveType worst : {DriveType::Removable, DriveType::Remote, DriveType::CdRom, DriveType::RamDisk,
                                DriveType::Unknown, DriveType::NoRootDir}) {
            if (std::find(below.begin(), below.end(), worst) != below.end())
                return worst == DriveType::NoRootDir ? DriveType::Unknown : worst;
        }
        // Reached only when every slave classified as Fixed, since ClassifyBlock returns no other
        // kind outside the list.
        return DriveType::Fixed;
    }

    if (StartsWith(name, "sr"))
        return DriveType::CdRom;
    if (StartsWith(name, "zram") || StartsWith(name, "ram"))
        return DriveType::RamDisk;
    if (StartsWith(name, "nbd") || StartsWith(name, "rbd"))
        return DriveType::Remote;
    // An image file's volume is only as permanent as the file; not a disk of its own.
    if (StartsWith(name, "loop"))
        return DriveType::Unknown;
    if (StartsWith(name, "fd"))
        return DriveType::Removable;
    // A removable flag of "1", or a USB folder anywhere above the disk, marks it removable.
    if (ReadFirstLine(disk / "removable") == "1" || UnderUsb(disk, sys))
        return DriveType::Removable;
    if (StartsWith(name, "mmcblk")) {
        // SD cards are removable whatever their flag says; soldered eMMC reports type "MMC".
        return ReadFirstLine(disk / "device" / "type") == "MMC" ? DriveType::Fixed : DriveType::Removable;
    }
    // A disk whose removable flag file exists but does not read "1" is fixed. With no flag file at
    // all, the kind stays unknown.
    return fs::exists(disk / "removable", ec) ? DriveType::Fixed : DriveType::Unknown;
}

std::string DecodeUdevEscapes(const std::string& text)
{
    // udev writes characters unsafe in names as \xHH ("My\x20Disk").
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded only when both hex digits follow, so "My\x20Disk" gives "My Disk",
        // while a trailing "\x2" is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            // Two hex digits give a value from 0 to 255, stored as one byte.
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LabelOf(const fs::path& deviceFolder, const fs::path& dev)
{
    if (deviceFolder.empty())
        return {};
    std::error_code ec;
    // Each link in by-label is named after a label and points at a kernel device name. A target
    // whose last name equals the device folder's last name yields that label. A missing directory
    // gives no label.
    for (const auto& link : fs::directory_iterator(dev / "disk" / "by-label", ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(link.path(), linkError);
        if (!linkError && target.filename() == deviceFolder.filename())
            return DecodeUdevEscapes(link.path().filename().string());
    }
    return {};
}

bool IsSystemPlumbing(const fs::path& mountPoint)
{
    // Mounts under these trees (/dev/shm, /sys/fs/cgroup) hold the system's own state, not files.
    for (const char* tree : {"/proc", "/sys", "/dev"}) {
        const fs::path root(tree);
        // Matches whole path components, so /dev and /dev/shm count as plumbing but /devices does
        // not.
        auto [a, b] = std::mismatch(root.begin(), root.end(), mountPoint.begin(), mountPoint.end());
        if (a == root.end())
            return true;
    }
    return false;
}

bool IsPrefix(const fs::path& prefix, const fs::path& p)
{
    // Compares whole components, so "/mnt" is a prefix of "/mnt/a" but not of "/mntx". "/" is a
    // prefix of every absolute path.
    auto [a, b] = std::mismatch(prefix.begin(), prefix.end(), p.begin(), p.end());
    return a == prefix.end();
}

std::size_t Depth(const fs::path& p)
{
    // Counts components: "/" has depth 1 and "/mnt/a" has depth 3.
    return static_cast<std::size_t>(std::distance(p.begin(), p.end()));
}

} // namespace

// mountinfo writes awkward characters in names as three octal digits; for example, "\040" is 4*8+0
// = 32, a space. A backslash not followed by three octal digits is kept literally.
std::string DecodeOctalEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto octal = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '7'; };
        if (text[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out +=
                static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<MountEntry> ParseMountInfo(std::istream& in)
{
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::vector<MountEntry> table;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // Lines too short to reach the mount point field are skipped.
        if (f.size() < 6)
            continue;
        // The optional fields vary in number, so the "-" separator is searched for from the
        // seventh field on. Type, source and super-options must all follow it, or the line is
        // skipped.
        const auto dash = std::find(f.begin() + 6, f.end(), "-");
        if (dash == f.end() || f.end() - dash < 3)
            continue;
        MountEntry entry;
        entry.majorMinor = f[2];
        entry.mountPoint = DecodeOctalEscapes(f[4]);
        entry.fsType = *(dash + 1);
        entry.source = DecodeOctalEscapes(*(dash + 2));
        table.push_back(std::move(entry));
    }
    return table;
}

bool IsPseudoFileSystem(const std::string& fsType)
{
    return OneOf(fsType, {"proc",        "sysfs",          "cgroup",  "cgroup2",    "devpts",      "devtmpfs",
                          "securityfs",  "debugfs",        "tracefs", "pstore",     "bpf",         "mqueue",
                          "hugetlbfs",   "configfs",       "fusectl", "autofs",     "binfmt_misc", "nsfs",
                          "efivarfs",    "selinuxfs",      "smackfs", "rpc_pipefs", "nfsd",        "xenfs",
                          "fuse.portal", "fuse.gvfsd-fuse"});
}

// The order matters: network, tmpfs/ramfs and optical types are decided before the pseudo list and
// before any sysfs lookup. Only the remaining types reach the block device classification.
DriveType Classify(const MountEntry& entry, const SystemPaths& paths)
{
    const std::string& type = entry.fsType;
    if (IsNetworkFileSystem(type))
        return DriveType::Remote;
    if (type == "tmpfs" || type == "ramfs")
        return DriveType::RamDisk;
    if (type == "iso9660" || type == "udf")
        return DriveType::CdRom;
    if (IsPseudoFileSystem(type))
        return DriveType::Unknown;
    // An overlay root is what a container runs on: its layers are folders on the host's own disk,
    // out of reach from inside, and they live as long as the container. Treating it as anything
    // but fixed would leave no usable drive at all. The same holds for a ZFS pool, whose
    // datasets name no block device.
    if (type == "overlay" || type == "aufs" || type == "zfs")
        return DriveType::Fixed;
    // Resolving sys lets UnderUsb compare it with the canonical device folders. Without a readable
    // sys, the kind is Unknown.
    const fs::path sysRoot = CanonicalOrEmpty(paths.sys);
    if (sysRoot.empty())
        return DriveType::Unknown;
    return ClassifyBlock(DeviceFolder(entry, sysRoot, paths.dev), sysRoot, 0);
}

namespace {

std::vector<Drive> ListDrivesOrThrow(const SystemPaths& paths)
{
    const auto table = ReadTable(paths.mountInfo);
    // An unreadable table gives an empty list.
    if (!table)
        return {};
    const fs::path sysRoot = CanonicalOrEmpty(paths.sys);
    std::vector<Drive> drives;
    for (const MountEntry& entry : Visible(*table)) {
        // Skips pseudo filesystems and anything mounted under /proc, /sys or /dev.
        if (IsPseudoFileSystem(entry.fsType) || IsSystemPlumbing(entry.mountPoint))
            continue;
        Drive drive;
        drive.root = entry.mountPoint;
        drive.device = entry.source;
        if (!sysRoot.empty())
            drive.label = LabelOf(DeviceFolder(entry, sysRoot, paths.dev), paths.dev);
        // Not asked of network mounts: a server that is gone would block the whole list.
        struct statvfs info;
        if (!IsNetworkFileSystem(entry.fsType) && ::statvfs(entry.mountPoint.c_str(), &info) == 0)
            drive.bytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
        drives.push_back(std::move(drive));
    }
    // "/" sorts first and the rest by path, so the system root always leads the list.
    std::stable_sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) {
        const bool aRoot = a.root == "/";
        const bool bRoot = b.root == "/";
        if (aRoot != bRoot)
            return aRoot;
        return a.root < b.root;
    });
    return drives;
}

fs::path DriveOfOrThrow(const fs::path& p, const SystemPaths& paths)
{
    if (p.empty())
        return {};
    std::error_code ec;
    const fs::path absolute = fs::absolute(p, ec);
    if (ec)
        return {};
    // weakly_canonical resolves links in the part of the path that exists, so a path reached
    // through a symlink maps to the mount that really holds it.
    const fs::path where = fs::weakly_canonical(absolute, ec);
    if (ec)
        return {};
    const auto table = ReadTable(paths.mountInfo);
    if (!table)
        return {};
    fs::path best;
    for (const MountEntry& entry : Visible(*table)) {
        // The deepest mount point that is a component prefix wins; for example, /home/u/f with
        // mounts at / and /home gives /home. An empty result means nothing matched.
        if (IsPrefix(entry.mountPoint, where) && (best.empty() || Depth(entry.mountPoint) > Depth(best)))
            best = entry.mountPoint;
    }
    return best;
}

DriveType GetDriveTypeOrThrow(const fs::path& driveRoot, const SystemPaths& paths)
{
    if (driveRoot.empty())
        return DriveType::NoRootDir;
    const auto table = ReadTable(paths.mountInfo);
    // With no readable table, visible is empty, so the resolution below can still report NoRootDir
    // for a missing path.
    const auto visible = table ? Visible(*table) : std::vector<MountEntry>();
    const auto find = [&](const fs::path& root) {
        return std::find_if(visible.begin(), visible.end(),
                            [&](const MountEntry& e) { return e.mountPoint == root; });
    };
    // Match the name first: resolving it would stat the mount point, and a network mount whose
    // server is gone can block that for minutes.
    std::error_code ec;
    fs::path named = fs::absolute(driveRoot, ec).lexically_normal();
    // A trailing separator leaves no filename, so "/mnt/" becomes "/mnt" to match the table. "/"
    // has no relative path and stays as it is.
    if (!named.has_filename() && named.has_relative_path())
        named = named.parent_path();
    // ec is checked alongside the match, so a failed absolute() discards any hit.
    if (auto entry = find(named); !ec && entry != visible.end())
        return Classify(*entry, paths);

    // canonical resolves links, so a symlink to a mount point still finds it. A path that cannot
    // be resolved is NoRootDir.
    const fs::path root = CanonicalOrEmpty(driveRoot);
    if (root.empty())
        return DriveType::NoRootDir;
    // The path exists, but without a table it cannot be matched to a mount.
    if (!table)
        return DriveType::Unknown;
    const auto entry = find(root);
    return entry == visible.end() ? DriveType::NoRootDir : Classify(*entry, paths);
}

// A directory listing can still fail half-way through; the windows get the failure value,
// never an exception.
template <typename Result, typename Function> Result Guarded(Result failure, Function function)
{
    // Only exceptions derived from std::exception, such as filesystem_error or bad_alloc, become
    // the failure value.
    try {
        return function();
    } catch (const std::exception&) {
        return failure;
    }
}

} // namespace

std::vector<Drive> ListDrives(const SystemPaths& paths)
{
    return Guarded(std::vector<Drive>(), [&] { return ListDrivesOrThrow(paths); });
}

fs::path DriveOf(const fs::path& p, const SystemPaths& paths)
{
    return Guarded(fs::path(), [&] { return DriveOfOrThrow(p, paths); });
}

DriveType GetDriveType(const fs::path& driveRoot, const SystemPaths& paths)
{
    return Guarded(DriveType::Unknown, [&] { return GetDriveTypeOrThrow(driveRoot, paths); });
}

std::vector<fs::path> MountPoints(const SystemPaths& paths)
{
    return Guarded(std::vector<fs::path>(), [&] {
        std::vector<fs::path> points;
        const auto table = ReadTable(paths.mountInfo);
        if (table) {
            for (const MountEntry& entry : Visible(*table))
                points.push_back(entry.mountPoint);
        }
        return points;
    });
}

} // namespace mounts

// The parameterless calls use a default-constructed SystemPaths.
std::vector<Drive> ListDrives()
{
    return mounts::ListDrives(mounts::SystemPaths{});
}

fs::path DriveOf(const fs::path& p)
{
    return mounts::DriveOf(p, mounts::SystemPaths{});
}

DriveType GetDriveType(const fs::path& driveRoot)
{
    return mounts::GetDriveType(driveRoot, mounts::SystemPaths{});
}

fs::path SystemDrive()
{
    return "/";
}

std::vector<fs::path> MountPoints()
{
    return mounts::MountPoints(mounts::SystemPaths{});
}

} // namespace bolthold::platform

#endif
