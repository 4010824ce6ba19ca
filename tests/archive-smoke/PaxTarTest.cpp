// libarchive as each system's build links it (Debian's on Linux; on Windows our own, without any
// compressor): a POSIX pax tar that keeps names that are not UTF-8, symbolic links and times to the
// nanosecond, written to memory and read back.
#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// One archive member as written by Write and returned by Read, so the test can compare the two
// lists field by field in the same order.
struct Item
{
    std::string path;   // bytes, as stored: not necessarily UTF-8
    unsigned type = 0;  // AE_IFREG, AE_IFDIR, AE_IFLNK
    unsigned mode = 0;  // permission bits
    std::string data;   // contents of a file
    std::string target; // of a link
    // The modification time is seconds plus nanoseconds; the samples use negative seconds and
    // nanoseconds up to 999999999.
    std::int64_t seconds = 0;
    long nanoseconds = 0;
};

// A name in Latin-1 ("café"), not valid UTF-8; a path longer than ustar's 100 + 155 bytes; a file
// whose data crosses a 512-byte block; an empty file; a link to the Latin-1 name.
std::vector<Item> Sample()
{
    const std::string cafe = "caf\xe9.txt";
    // This path is 7 + 120 + 1 + 150 + 4 = 282 bytes, past the 255 a ustar header holds. Its last
    // component alone is 154 bytes, over the 100-byte name field, so only a pax path record can
    // carry it.
    const std::string deep = "folder/" + std::string(120, 'd') + "/" + std::string(150, 'e') + ".bin";
    // The 1000 bytes fill one 512-byte block and 488 bytes of a second. The i*7 pattern gives zero
    // bytes where i is a multiple of 256, so the data must not be cut at a NUL.
    std::string crossing(1000, '\0');
    for (std::size_t i = 0; i < crossing.size(); ++i) {
        crossing[i] = static_cast<char>(i * 7 % 256);
    }
    // The third entry is dated one day before the epoch. Directories and the link carry no data,
    // and the link's target is the bare Latin-1 name.
    return {
        {"folder/", AE_IFDIR, 0700, "", "", 1700000000, 1},
        {"folder/" + cafe, AE_IFREG, 0600, "plain bytes\n", "", 1700000001, 123456789},
        {deep, AE_IFREG, 0644, crossing, "", -86400, 999999999},
        {"folder/empty", AE_IFREG, 0400, "", "", 0, 0},
        {"folder/link", AE_IFLNK, 0777, "", cafe, 1700000002, 500000000},
    };
}

// These deleters let unique_ptr free the handles on every return path, including the early returns
// after a failed open.
struct WriterDeleter
{
    void operator()(archive* a) const { archive_write_free(a); }
};
struct ReaderDeleter
{
    void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryDeleter
{
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

std::string Write(const std::vector<Item>& items)
{
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    EXPECT_EQ(archive_write_set_format_pax(writer.get()), ARCHIVE_OK);
    EXPECT_EQ(archive_write_add_filter_none(writer.get()), ARCHIVE_OK);
    // This makes the pax writer store names as the raw bytes given and mark them with a
    // hdrcharset=BINARY record, so the Latin-1 byte is kept as it is.
    EXPECT_EQ(archive_write_set_options(writer.get(), "hdrcharset=BINARY"), ARCHIVE_OK)
        << archive_error_string(writer.get());
    // The whole archive must fit in this fixed 64 KiB buffer; archive_write_open_memory keeps used
    // at the number of bytes written so far.
    std::vector<char> buffer(64 * 1024);
    std::size_t used = 0;
    if (archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
        ADD_FAILURE() << archive_error_string(writer.get());
        return {};
    }
    for (const Item& item : items) {
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_copy_pathname(entry.get(), item.path.c_str());
        archive_entry_set_filetype(entry.get(), item.type);
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.mode));
        archive_entry_set_mtime(entry.get(), static_cast<time_t>(item.seconds), item.nanoseconds);
        // Directories and links have size 0, so the data step below is skipped for them.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.data.size()));
        if (item.type == AE_IFLNK) {
            archive_entry_copy_symlink(entry.get(), item.target.c_str());
        }
        EXPECT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK)
            << item.path << ": " << archive_error_string(writer.get());
        if (!item.data.empty()) {
            EXPECT_EQ(archive_write_data(writer.get(), item.data.data(), item.data.size()),
                      static_cast<la_ssize_t>(item.data.size()));
        }
    }
    EXPECT_EQ(archive_write_close(writer.get()), ARCHIVE_OK) << archive_error_string(writer.get());
    // The string is built from pointer and length so NUL bytes inside the archive are kept.
    return {buffer.data(), used};
}

// Holds what Read recovers: the entries in archive order and the format libarchive reports.
struct ReadBack
{
    std::vector<Item> items;
    int format = 0;
};

ReadBack Read(const std::string& bytes)
{
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    EXPECT_EQ(archive_read_support_format_tar(reader.get()), ARCHIVE_OK);
    EXPECT_EQ(archive_read_support_filter_none(reader.get()), ARCHIVE_OK);
    ReadBack result;
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        ADD_FAILURE() << archive_error_string(reader.get());
        return result;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        Item item;
        const char* path = archive_entry_pathname(entry);
        EXPECT_NE(path, nullptr) << "an entry without a name";
        item.path = path != nullptr ? path : "";
        item.type = archive_entry_filetype(entry);
        item.mode = archive_entry_perm(entry);
        item.seconds = archive_entry_mtime(entry);
        item.nanoseconds = archive_entry_mtime_nsec(entry);
        if (const char* target = archive_entry_symlink(entry)) {
            item.target = target;
        }
        // A 256-byte buffer is half a tar block, so the 1000-byte entry takes several reads.
        std::vector<char> block(256);
        la_ssize_t got = 0;
        // archive_read_data returns 0 at the end of the entry's data and a negative code on error,
        // which is why got is checked against 0 afterwards.
        while ((got = archive_read_data(reader.get(), block.data(), block.size())) > 0) {
            item.data.append(block.data(), static_cast<std::size_t>(got));
        }
        EXPECT_EQ(got, 0) << item.path << ": " << archive_error_string(reader.get());
        // The size in the header must agree with the bytes actually read.
        EXPECT_EQ(archive_entry_size(entry), static_cast<la_int64_t>(item.data.size())) << item.path;
        // This is set on each entry, so the value kept is the one seen for the last entry.
        result.format = archive_format(reader.get());
        result.items.push_back(item);
    }
    // Leaving the loop with anything but ARCHIVE_EOF means a header could not be read.
    EXPECT_EQ(status, ARCHIVE_EOF) << archive_error_string(reader.get());
    return result;
}

TEST(PaxTar, KeepsBinaryNamesLinksAndNanosecondTimes)
{
    const std::vector<Item> written = Sample();
    const ReadBack back = Read(Write(written));

    EXPECT_EQ(back.format, ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE);
    // ASSERT stops here so the loop below never indexes past back.items.
    ASSERT_EQ(back.items.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const Item& want = written[i];
        const Item& got = back.items[i];
        SCOPED_TRACE(want.path);
        EXPECT_EQ(got.path, want.path);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.mode, want.mode);
        EXPECT_EQ(got.data, want.data);
        EXPECT_EQ(got.target, want.target);
        EXPECT_EQ(got.seconds, want.seconds);
        EXPECT_EQ(got.nanoseconds, want.nanoseconds);
    }
}

// The bytes another pax reader (bsdtar, GNU tar, Python's tarfile) expects: an extended header
// ('x') before the entry that says its names are binary and carries the exact time; ustar magic;
// whole 512-byte blocks ending in two zero blocks.
TEST(PaxTar, WritesPosixExtendedHeaders)
{
    // A single entry, the Latin-1 file, keeps the layout fixed: extended header, its records,
    // ustar header, one data block for 12 bytes, then the end blocks.
    const std::string bytes = Write({Sample()[1]});
    ASSERT_GE(bytes.size(), 4u * 512u);
    EXPECT_EQ(bytes.size() % 512, 0u);

    // Byte 156 of the first 512-byte header is the ustar type flag, and 'x' marks a pax extended
    // header for the entry that follows.
    EXPECT_EQ(bytes[156], 'x');
    // The literal is split so that \0 is not read together with the following 00 as one octal
    // escape. The length 8 keeps the NUL where the const char* constructor would stop.
    EXPECT_EQ(bytes.substr(257, 8), std::string("ustar\0"
                                                "00",
                                                8));
    const std::size_t header = 512;
    // The extended records start in the block after that header and run until its zero padding.
    const std::string extended = bytes.substr(header, bytes.find('\0', header) - header);
    // Each record reads "length key=value\n", so the leading space ties the key to the record's
    // length prefix.
    EXPECT_NE(extended.find(" hdrcharset=BINARY\n"), std::string::npos) << extended;
    EXPECT_NE(extended.find(" mtime=1700000001.123456789\n"), std::string::npos) << extended;
    EXPECT_NE(extended.find(" path=folder/caf\xe9.txt\n"), std::string::npos) << extended;

    const std::string end(1024, '\0');
    // This points just past the last nonzero byte, the newline ending the entry's data; at least
    // 1024 zero bytes must follow it.
    const std::size_t data_end = bytes.find_last_not_of('\0') + 1;
    EXPECT_GE(bytes.size() - data_end, end.size());
}

} // namespace
