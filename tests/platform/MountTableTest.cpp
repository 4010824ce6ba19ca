// The Linux drive functions over a mount table and /sys and /dev trees built in a temporary folder.
#ifndef _WIN32

#include <bolthold/platform/os/MountTable.h>

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace bolthold::platform::mounts {
namespace {

using core::Drive;
using core::DriveType;
using testing::TempDir;
using testing::WriteText;

// Writes space, tab, newline and backslash as three-digit octal escapes, the form mountinfo uses,
// so a path with a space stays one field. For example, "usb stick" becomes "usb\040stick". Every
// other character is copied unchanged.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case ' ':
            out += "\\040";
            break;
        case '\t':
            out += "\\011";
            break;
        case '\n':
            out += "\\012";
            break;
        // The backslash itself must be escaped, or a name holding a backslash followed by three
        // digits would decode as an escape when it is read back.
        case '\\':
            out += "\\134";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A fake machine: sys/devices/... folders for each block device, with the links the kernel
// makes (sys/block, sys/class/block, sys/dev/block), dev/ links and a mountinfo file.
class FakeSystem
{
public:
    // Makes the fixed folders first, because create_directory_symlink does not create parents.
    // AddDisk and Link place their links in sys/block, sys/class/block and sys/dev/block.
    explicit FakeSystem(const fs::path& root) : root_(root)
    {
        fs::create_directories(root_ / "sys" / "block");
        fs::create_directories(root_ / "sys" / "class" / "block");
        fs::create_directories(root_ / "sys" / "dev" / "block");
        fs::create_directories(root_ / "dev");
        fs::create_directories(root_ / "mnt");
    }

    // Gives the mountinfo file, the sys root and the dev root in the order SystemPaths takes them.
    // The mountinfo file exists only after the first Mount call.
    SystemPaths Paths() const { return {root_ / "mountinfo", root_ / "sys", root_ / "dev"}; }

    // A whole disk under sys/devices/<bus>/block/<name>, removable flag as given.
    fs::path AddDisk(const std::string& name, const std::string& majorMinor, const std::string& bus,
                     bool removable = false)
    {
        // The bus string becomes part of the device's real folder, and every link points at that
        // folder. Resolving a link therefore leads through the bus path, such as usb2 or mmc_host.
        const fs::path folder = root_ / "sys" / "devices" / bus / "block" / name;
        fs::create_directories(folder);
        // Written as "1\n" or "0\n", the way sysfs shows the flag.
        WriteText(folder / "removable", removable ? "1\n" : "0\n");
        WriteText(folder / "dev", majorMinor + "\n");
        // Only whole disks get a sys/block link; AddPartition does not add one.
        fs::create_directory_symlink(folder, root_ / "sys" / "block" / name);
        Link(folder, name, majorMinor);
        return folder;
    }

    fs::path AddPartition(const fs::path& disk, const std::string& name, const std::string& majorMinor)
    {
        // The partition folder is nested inside its disk's folder, so the parent of a partition's
        // folder is its disk.
        const fs::path folder = disk / name;
        fs::create_directories(folder);
        WriteText(folder / "partition", "1\n");
        WriteText(folder / "dev", majorMinor + "\n");
        Link(folder, name, majorMinor);
        return folder;
    }

    // A device-mapper device (LVM, LUKS) over the given devices.
    fs::path AddMapper(const std::string& name, const std::string& majorMinor, const std::string& mapperName,
                       const std::vector<fs::path>& below)
    {
        // A mapper device is a whole disk under sys/devices/virtual, with a dm/name file and a
        // slaves folder. Passing another mapper's folder in below stacks one mapper on another, as
        // dm-2 does over dm-0.
        const fs::path folder = AddDisk(name, majorMinor, "virtual");
        WriteText(folder / "dm" / "name", mapperName + "\n");
        fs::create_directories(folder / "slaves");
        // Each slaves entry is named after the folder it points to, so sda2's folder becomes
        // slaves/sda2.
        for (const auto& device : below)
            fs::create_directory_symlink(device, folder / "slaves" / device.filename());
        return folder;
    }

    // Makes dev/<inDev> a relative link to "../../<kernelName>". The two levels up assume inDev is
    // two folders deep. For example, dev/disk/by-uuid/1234-ABCD resolves from dev/disk/by-uuid up
    // to dev/sdc1.
    void AddDevLink(const fs::path& inDev, const std::string& kernelName)
    {
        fs::create_directories((root_ / "dev" / inDev).parent_path());
        fs::create_symlink("../../" + kernelName, root_ / "dev" / inDev);
    }

    // Creates the folder, with any missing parents (so "root/subfolder" works), and returns its
    // path. It adds no mount line. It serves plain folders and a second mount stacked on an
    // existing point.
    fs::path MountPoint(const std::string& name)
    {
        fs::create_directories(root_ / "mnt" / name);
        return root_ / "mnt" / name;
    }

    // Appends one mountinfo line: mount id, parent id 1, major:minor, root "/", escaped mount
    // point, options, the optional field "shared:<id>", the "-" separator, fs type, escaped source
    // and super options. For example, the first call on a fresh machine gives "21 1 8:1 /
    // <root>/mnt/root rw,relatime shared:21 - ext4 /dev/sda1 rw". Lines keep call order, so a
    // later mount on the same point comes after the earlier one.
    void Mount(const std::string& majorMinor, const fs::path& mountPoint, const std::string& type,
               const std::string& source)
    {
        // Ids start at 21 because id_ begins at 20, and each call gets the next number.
        ++id_;
        table_ << id_ << " 1 " << majorMinor << " / " << Escape(mountPoint.string())
               << " rw,relatime shared:" << id_ << " - " << type << " " << Escape(source) << " rw\n";
        // Rewrites the whole file from table_ instead of appending. The temporary stream truncates
        // the file and closes at the end of the statement, so the file is complete after each
        // call.
        std::ofstream(root_ / "mountinfo") << table_.str();
    }

    // Creates the mount point under mnt/ and mounts there.
    fs::path MountAt(const std::string& name, const std::string& majorMinor, const std::string& type,
                     const std::string& source)
    {
        const fs::path point = MountPoint(name);
        Mount(majorMinor, point, type, source);
        return point;
    }

private:
    // Adds a link by name in sys/class/block and a link by number in sys/dev/block, for example
    // "8:1". The number link lets the device be found from the major:minor field of a mount line.
    void Link(const fs::path& folder, const std::string& name, const std::string& majorMinor)
    {
        fs::create_directory_symlink(folder, root_ / "sys" / "class" / "block" / name);
        fs::create_directory_symlink(folder, root_ / "sys" / "dev" / "block" / majorMinor);
    }

    fs::path root_;
    // Holds every mountinfo line written so far.
    std::ostringstream table_;
    // Holds the last mount id handed out.
    int id_ = 20;
};

// The table mixes good and bad lines. The first good line has an optional field (master:1) and the
// third has none, so the "-" separator must be found whatever the number of optional fields. The
// garbage line, the line with nothing after "-" and the empty line are all expected to be dropped,
// leaving 3 of 6 entries.
TEST(MountInfo, ParsesFieldsAndDecodesEscapes)
{
    std::istringstream table(
        "36 35 98:0 /mnt1 /mnt/My\\040Disk\\011x rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "37 35 0:40 / /back\\134slash rw - nfs4 server:/a\\040b rw\n"
        "38 35 0:41 / /no/optional rw - tmpfs tmpfs rw\n"
        "garbage line\n"
        "39 35 0:42 / /missing-type rw shared:2 -\n"
        "\n");
    const auto entries = ParseMountInfo(table);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].majorMinor, "98:0");
    EXPECT_EQ(entries[0].mountPoint, fs::path("/mnt/My Disk\tx"));
    EXPECT_EQ(entries[0].fsType, "ext3");
    EXPECT_EQ(entries[0].source, "/dev/root");
    EXPECT_EQ(entries[1].mountPoint, fs::path("/back\\slash"));
    EXPECT_EQ(entries[1].source, "server:/a b");
    EXPECT_EQ(entries[2].mountPoint, fs::path("/no/optional"));
    EXPECT_EQ(entries[2].fsType, "tmpfs");
}

// Only a backslash followed by exactly three octal digits is decoded. "\04" is too short, "\089"
// holds non-octal digits, and a trailing backslash has nothing after it, so all three stay as
// written.
TEST(MountInfo, DecodesOnlyWholeOctalEscapes)
{
    EXPECT_EQ(DecodeOctalEscapes("a\\040b"), "a b");
    EXPECT_EQ(DecodeOctalEscapes("\\134\\040"), "\\ ");
    EXPECT_EQ(DecodeOctalEscapes("a\\04"), "a\\04");
    EXPECT_EQ(DecodeOctalEscapes("a\\089"), "a\\089");
    EXPECT_EQ(DecodeOctalEscapes("trailing\\"), "trailing\\");
}

// One row of the table: the folder to classify and the type expected for it.
struct TypeCase
{
    const char* mount; // folder under mnt/ (or an absolute path for the odd cases)
    DriveType expected;
};

// Lets gtest print a row as its folder name in failure messages and test names.
std::ostream& operator<<(std::ostream& out, const TypeCase& c)
{
    return out << c.mount;
}

// All rows share one fake machine, built once, because building it takes many folders and links.
class DriveTypeTable : public ::testing::TestWithParam<TypeCase>
{
public:
    // Runs once before any row. The objects are on the heap because the members are static, and
    // TearDownTestSuite frees them.
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        machine_ = new FakeSystem(dir_->path());
        FakeSystem& m = *machine_;

        // sda sits on an ata bus. sdb sits under a usb2 path with the removable flag 0. sdc is on
        // ata with the flag 1. The rows expect sda's mounts to be Fixed and the sdb and sdc mounts
        // to be Removable.
        const auto sda = m.AddDisk("sda", "8:0", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0");
        const auto sda1 = m.AddPartition(sda, "sda1", "8:1");
        const auto sda2 = m.AddPartition(sda, "sda2", "8:2");
        const auto sdb =
            m.AddDisk("sdb", "8:16", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0");
        const auto sdb1 = m.AddPartition(sdb, "sdb1", "8:17");
        const auto sdc = m.AddDisk("sdc", "8:32", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0",
                                   /*removable=*/true);
        m.AddPartition(sdc, "sdc1", "8:33");
        // sr0 has major 11 and the removable flag set. Three of the mounts below use it.
        m.AddDisk("sr0", "11:0", "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0", true);
        const auto sd = m.AddDisk("mmcblk0", "179:0", "platform/fe320000.mmc/mmc_host/mmc1/mmc1:aaaa");
        // The device/type file is what sets the two mmc disks apart: "SD" is expected Removable
        // and "MMC" Fixed.
        WriteText(sd / "device" / "type", "SD\n");
        m.AddPartition(sd, "mmcblk0p1", "179:1");
        const auto emmc = m.AddDisk("mmcblk1", "179:8", "platform/fe330000.mmc/mmc_host/mmc0/mmc0:0001");
        WriteText(emmc / "device" / "type", "MMC\n");
        m.AddPartition(emmc, "mmcblk1p1", "179:9");
        const auto nvme = m.AddDisk("nvme0n1", "259:0", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0");
        m.AddPartition(nvme, "nvme0n1p1", "259:1");
        // Three virtual disks. The rows expect zram to be RamDisk, loop to be Unknown and nbd to
        // be Remote.
        m.AddDisk("zram0", "252:0", "virtual");
        m.AddDisk("loop0", "7:0", "virtual");
        m.AddDisk("nbd0", "43:0", "virtual");
        // Mapper chains. dm-0 sits over sda2, dm-1 over the USB partition sdb1, dm-2 over dm-0,
        // and dm-3 over both sda1 and sdb1. The rows expect Fixed, Removable, Fixed and Removable,
        // so one USB device anywhere below makes the mapper count as removable.
        const auto lvm = m.AddMapper("dm-0", "254:0", "vg-root", {sda2});
        m.AddMapper("dm-1", "254:1", "usbcrypt", {sdb1});
        m.AddMapper("dm-2", "254:2", "secure", {lvm});
        m.AddMapper("dm-3", "254:3", "mixed", {sda1, sdb1});
        // The "by uuid" mount below uses 0:47, which has no sys/dev/block entry. Only this dev
        // link ties its source to sdc1.
        m.AddDevLink("disk/by-uuid/1234-ABCD", "sdc1");

        m.MountAt("root", "8:1", "ext4", "/dev/sda1");
        m.MountAt("usb stick", "8:17", "vfat", "/dev/sdb1");
        m.MountAt("usb whole disk", "8:16", "exfat", "/dev/sdb");
        m.MountAt("card reader", "8:33", "vfat", "/dev/sdc1");
        m.MountAt("sdcard", "179:1", "vfat", "/dev/mmcblk0p1");
        m.MountAt("emmc", "179:9", "ext4", "/dev/mmcblk1p1");
        m.MountAt("nvme", "259:1", "ext4", "/dev/nvme0n1p1");
        m.MountAt("cdrom", "11:0", "iso9660", "/dev/sr0");
        // The same optical device is mounted three times with different file system types. All
        // three are expected to be CdRom.
        m.MountAt("dvd", "11:0", "udf", "/dev/sr0");
        m.MountAt("optical by device", "11:0", "hfsplus", "/dev/sr0");
        m.MountAt("zram", "252:0", "ext4", "/dev/zram0");
        m.MountAt("loop", "7:0", "squashfs", "/dev/loop0");
        m.MountAt("nbd", "43:0", "ext4", "/dev/nbd0");
        m.MountAt("lvm", "254:0", "ext4", "/dev/mapper/vg-root");
        // Subvolume mounts carry numbers with no sysfs entry (0:45, 0:46), but their sources name
        // real devices. Both are expected to be Fixed.
        m.MountAt("lvm btrfs subvolume", "0:45", "btrfs", "/dev/mapper/vg-root");
        m.MountAt("btrfs subvolume", "0:46", "btrfs", "/dev/nvme0n1p1");
        m.MountAt("by uuid", "0:47", "ext4", "/dev/disk/by-uuid/1234-ABCD");
        m.MountAt("luks on usb", "254:1", "ext4", "/dev/mapper/usbcrypt");
        m.MountAt("luks on lvm", "254:2", "ext4", "/dev/mapper/secure");
        m.MountAt("spans usb", "254:3", "xfs", "/dev/mapper/mixed");
        // Neither 8:250 nor sdz exists in the fake sys tree, and the row expects Unknown.
        m.MountAt("unknown device", "8:250", "ext4", "/dev/sdz9");
        // Each network file system type gets its own mount point, named net-<type>. All share the
        // number 0:60, and every one is expected to be Remote.
        for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "afs",
                                 "ceph", "glusterfs", "davfs"})
            m.MountAt(std::string("net-") + type, "0:60", type, "server:/export");
        m.MountAt("tmpfs", "0:61", "tmpfs", "tmpfs");
        m.MountAt("ramfs", "0:62", "ramfs", "ramfs");
        m.MountAt("overlay", "0:63", "overlay", "overlay");
        m.MountAt("zfs", "0:64", "zfs", "rpool/home");
        m.MountAt("fuse other", "0:65", "fuse.mystery", "mystery");
        m.MountAt("proc", "0:66", "proc", "proc");
        // An ext4 mount followed by a tmpfs mount on the same point. The row expects RamDisk, so
        // the later line in the table decides.
        m.MountAt("over-mounted", "8:1", "ext4", "/dev/sda1");
        m.Mount("0:67", m.MountPoint("over-mounted"), "tmpfs", "tmpfs");
        // A link to the usb stick mount point, expected Removable. The path must be resolved
        // before it is matched against the table.
        fs::create_directory_symlink(dir_->path() / "mnt" / "usb stick",
                                     dir_->path() / "mnt" / "link to usb");
        // These folders have no mount line of their own and are expected to be NoRootDir, even
        // inside a mounted folder. "root/subfolder/.." is expected to resolve back to root and be
        // Fixed.
        m.MountPoint("plain folder");
        m.MountPoint("root/subfolder");
    }
    // Deletes the machine before the folder whose tree it built; TempDir's destructor then removes
    // that tree.
    static void TearDownTestSuite()
    {
        delete machine_;
        delete dir_;
    }

protected:
    // Shared by every row of the suite.
    static TempDir* dir_;
    static FakeSystem* machine_;
};

TempDir* DriveTypeTable::dir_ = nullptr;
FakeSystem* DriveTypeTable::machine_ = nullptr;

// Joins the row's folder under mnt. "never created" has no folder on disk.
TEST_P(DriveTypeTable, Classifies)
{
    const fs::path root = dir_->path() / "mnt" / GetParam().mount;
    EXPECT_EQ(GetDriveType(root, machine_->Paths()), GetParam().expected) << root;
}

// The rows are grouped by expected type.
INSTANTIATE_TEST_SUITE_P(
    FakeMachine, DriveTypeTable,
    ::testing::Values(
        TypeCase{"root", DriveType::Fixed}, TypeCase{"root/", DriveType::Fixed},
        TypeCase{"root/subfolder/..", DriveType::Fixed}, TypeCase{"nvme", DriveType::Fixed},
        TypeCase{"emmc", DriveType::Fixed}, TypeCase{"lvm", DriveType::Fixed},
        TypeCase{"lvm btrfs subvolume", DriveType::Fixed}, TypeCase{"btrfs subvolume", DriveType::Fixed},
        TypeCase{"luks on lvm", DriveType::Fixed}, TypeCase{"overlay", DriveType::Fixed},
        TypeCase{"zfs", DriveType::Fixed},

        TypeCase{"usb stick", DriveType::Removable}, TypeCase{"usb whole disk", DriveType::Removable},
        TypeCase{"card reader", DriveType::Removable}, TypeCase{"sdcard", DriveType::Removable},
        TypeCase{"by uuid", DriveType::Removable}, TypeCase{"luks on usb", DriveType::Removable},
        TypeCase{"spans usb", DriveType::Removable}, TypeCase{"link to usb", DriveType::Removable},

        TypeCase{"cdrom", DriveType::CdRom}, TypeCase{"dvd", DriveType::CdRom},
        TypeCase{"optical by device", DriveType::CdRom},

        TypeCase{"net-nfs", DriveType::Remote}, TypeCase{"net-nfs4", DriveType::Remote},
        TypeCase{"net-cifs", DriveType::Remote}, TypeCase{"net-smb3", DriveType::Remote},
        TypeCase{"net-smbfs", DriveType::Remote}, TypeCase{"net-sshfs", DriveType::Remote},
        TypeCase{"net-fuse.sshfs", DriveType::Remote}, TypeCase{"net-9p", DriveType::Remote},
        TypeCase{"net-afs", DriveType::Remote}, TypeCase{"net-ceph", DriveType::Remote},
        TypeCase{"net-glusterfs", DriveType::Remote}, TypeCase{"net-davfs", DriveType::Remote},
        TypeCase{"nbd", DriveType::Remote},

        TypeCase{"tmpfs", DriveType::RamDisk}, TypeCase{"ramfs", DriveType::RamDisk},
        TypeCase{"zram", DriveType::RamDisk}, TypeCase{"over-mounted", DriveType::RamDisk},

        TypeCase{"loop", DriveType::Unknown}, TypeCase{"unknown device", DriveType::Unknown},
        TypeCase{"fuse other", DriveType::Unknown}, TypeCase{"proc", DriveType::Unknown},

        TypeCase{"plain folder", DriveType::NoRootDir}, TypeCase{"root/subfolder", DriveType::NoRootDir},
        TypeCase{"never created", DriveType::NoRootDir}));

// With no mountinfo file, an existing folder is expected to be Unknown. A missing folder or an
// empty path is still expected to be NoRootDir, so whether the folder exists is decided without
// the table.
TEST(DriveType, UnreadableMountTableIsUnknownButMissingRootIsNoRootDir)
{
    TempDir dir;
    const SystemPaths paths{dir / "no-mountinfo", dir / "sys", dir / "dev"};
    EXPECT_EQ(GetDriveType(dir.path(), paths), DriveType::Unknown);
    EXPECT_EQ(GetDriveType(dir / "missing", paths), DriveType::NoRootDir);
    EXPECT_EQ(GetDriveType("", paths), DriveType::NoRootDir);
}

// Builds a machine with one real drive, two labels, many pseudo file systems, a stacked mount, a
// RAM disk, a network share and the root mounted last.
TEST(ListDrives, LeavesOutPseudoFileSystemsAndPutsTheRootFirst)
{
    TempDir dir;
    FakeSystem m(dir.path());
    const auto sda = m.AddDisk("sda", "8:0", "pci0000:00/ata1");
    m.AddPartition(sda, "sda1", "8:1");
    m.AddPartition(sda, "sda2", "8:2");
    // The label link name holds a literal "\x20", and the expected label reads "My Files", so the
    // escape is expected to decode to a space.
    m.AddDevLink("disk/by-label/My\\x20Files", "sda2");
    m.AddDevLink("disk/by-label/SYSTEM", "sda1");

    const fs::path files = m.MountAt("my files", "8:2", "ext4", "/dev/sda2");
    // Every one of these types is expected to be left out of the list.
    for (const char* type :
         {"proc",    "sysfs",   "cgroup",      "cgroup2", "devpts",   "devtmpfs",  "securityfs",
          "debugfs", "tracefs", "pstore",      "bpf",     "mqueue",   "hugetlbfs", "configfs",
          "fusectl", "autofs",  "binfmt_misc", "nsfs",    "efivarfs", "selinuxfs"})
        m.MountAt(std::string("pseudo-") + type, "0:30", type, type);
    // These tmpfs mounts are at absolute system paths, and neither is expected in the result. The
    // tmpfs at "a ram disk" is kept.
    m.Mount("0:31", "/dev/shm", "tmpfs", "tmpfs");
    m.Mount("0:32", "/sys/fs/cgroup", "tmpfs", "tmpfs");
    // Two mounts on one point: ext4, then tmpfs with source "scratch". The list is expected to
    // hold one entry there, the tmpfs.
    const fs::path stacked = m.MountAt("stacked", "8:2", "ext4", "/dev/sda2");
    m.Mount("0:33", stacked, "tmpfs", "scratch");
    const fs::path ram = m.MountAt("a ram disk", "0:34", "tmpfs", "tmpfs");
    const fs::path nas = m.MountAt("nas", "0:35", "nfs4", "server:/export");
    // The root is the last line of the table, yet it is expected first.
    m.Mount("8:1", "/", "ext4", "/dev/sda1");

    const auto drives = ListDrives(m.Paths());
    std::vector<fs::path> roots;
    for (const auto& d : drives)
        roots.push_back(d.root);
    // After "/", the expected order follows the mount-point names alphabetically ("a ram disk",
    // "my files", "nas", "stacked"), not the order of the table.
    EXPECT_EQ(roots, (std::vector<fs::path>{"/", ram, files, nas, stacked}));
    // Kept after the roots check, so a mismatch prints the whole roots list before the indexing
    // below can stop the test.
    ASSERT_EQ(drives.size(), 5u);

    EXPECT_EQ(drives[0].label, "SYSTEM");
    EXPECT_EQ(drives[0].device, "/dev/sda1");
    EXPECT_EQ(drives[1].label, "");
    EXPECT_EQ(drives[1].device, "tmpfs");
    EXPECT_EQ(drives[2].label, "My Files");
    EXPECT_EQ(drives[3].device, "server:/export");
    EXPECT_EQ(drives[3].bytes, 0u) << "a network mount is not asked for its size";
    EXPECT_EQ(drives[4].device, "scratch") << "the later mount hides the earlier one";
    // The sizes come from the real file systems under the temporary folder and "/", so each is
    // positive. The nas entry is left out here.
    for (const Drive& d : {drives[0], drives[1], drives[2], drives[4]})
        EXPECT_GT(d.bytes, 0u) << d.root;
}

// The mountinfo path points at a file that does not exist.
TEST(ListDrives, EmptyWhenTheMountTableCannotBeRead)
{
    TempDir dir;
    EXPECT_TRUE(ListDrives(SystemPaths{dir / "none", dir / "sys", dir / "dev"}).empty());
}

struct DriveOfCase
{
    // Relative to the temporary folder's mnt folder.
    const char* path;  // under the temporary folder
    const char* drive; // mount point under the temporary folder; "/" for the root
};

// Lets gtest print a row as its path.
std::ostream& operator<<(std::ostream& out, const DriveOfCase& c)
{
    return out << c.path;
}

// Unlike DriveTypeTable, each row gets a fresh machine from SetUp.
class DriveOfTable : public ::testing::TestWithParam<DriveOfCase>
{
protected:
    // Nested mounts a and a/b, and a sibling "a b" whose space goes through the escape. a/bc and
    // a/b/c are plain folders with no mount.
    void SetUp() override
    {
        machine_.Mount("8:1", "/", "ext4", "/dev/sda1");
        machine_.MountAt("a", "8:2", "ext4", "/dev/sda2");
        machine_.MountAt("a/b", "8:3", "ext4", "/dev/sda3");
        machine_.MountAt("a b", "8:4", "ext4", "/dev/sda4");
        machine_.MountPoint("a/bc");
        machine_.MountPoint("a/b/c");
        // A link into the inner mount, so a path through it must be resolved to a/b.
        fs::create_directory_symlink(dir_ / "mnt" / "a" / "b", dir_ / "mnt" / "link to b");
    }

    // dir_ is declared before machine_, so it is constructed first and machine_'s initializer can
    // use its path. They are destroyed in reverse order.
    TempDir dir_;
    FakeSystem machine_{dir_.path()};
};

// The "/" row means the real root mount, so it is not joined to the temporary folder.
TEST_P(DriveOfTable, FindsTheInnermostMountPoint)
{
    const std::string expected = GetParam().drive;
    const fs::path want = expected == "/" ? fs::path("/") : dir_ / "mnt" / expected;
    EXPECT_EQ(DriveOf(dir_ / "mnt" / GetParam().path, machine_.Paths()), want);
}

// "a/bc" is expected under a, not a/b, so matching is by whole path components. "not/yet/made"
// does not exist and still maps to a/b. "elsewhere" has no mount of its own and falls back to "/".
INSTANTIATE_TEST_SUITE_P(NestedMounts, DriveOfTable,
                         ::testing::Values(DriveOfCase{"a/b", "a/b"}, DriveOfCase{"a/b/c", "a/b"},
                                           DriveOfCase{"a/b/c/not/yet/made", "a/b"}, DriveOfCase{"a/bc", "a"},
                                           DriveOfCase{"a", "a"}, DriveOfCase{"a b/x", "a b"},
                                           DriveOfCase{"link to b/c", "a/b"}, DriveOfCase{"a/b/../bc", "a"},
                                           DriveOfCase{"elsewhere", "/"}));

// Both an empty path and an unreadable table are expected to give an empty path.
TEST(DriveOf, EmptyOnFailure)
{
    TempDir dir;
    FakeSystem m(dir.path());
    m.Mount("8:1", "/", "ext4", "/dev/sda1");
    EXPECT_EQ(DriveOf("", m.Paths()), fs::path());
    EXPECT_EQ(DriveOf(dir.path(), SystemPaths{dir / "none", dir / "sys", dir / "dev"}), fs::path());
}

} // namespace
} // namespace bolthold::platform::mounts

#endif
