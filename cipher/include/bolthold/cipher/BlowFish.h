// Bolthold's cipher class: a Blowfish block cipher with its own S-box arrangement, a cipher
// envelope in CBC mode, sealed text and whole-file encryption. No windows, no Qt: progress and
// messages go to callbacks that the caller installs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// <windows.h> maps EncryptFile and DecryptFile to its own functions; the class's members keep their
// names (call EncryptFileW / DecryptFileW for the system's).
#ifdef EncryptFile
#undef EncryptFile
#endif
#ifdef DecryptFile
#undef DecryptFile
#endif

namespace bolthold {

// Where the 1024 S-box words of the initial table go. Own is the class's permutation, used for
// everything Bolthold stores; Published is the arrangement of the Blowfish standard.
enum class SBoxOrder { Own, Published };

// Error numbers; the first is the base number for the application's own object errors.
inline constexpr std::int32_t ErrObjectBase = -2147221504; // 0x80040000
inline constexpr std::int32_t ErrSourceMissing = ErrObjectBase;
inline constexpr std::int32_t ErrNotEnvelope = ErrObjectBase + 1;
inline constexpr std::int32_t ErrLengthField = ErrObjectBase + 2;
inline constexpr std::int32_t ErrTooLarge = ErrObjectBase + 3;

class CipherError : public std::runtime_error
{
public:
    CipherError(std::int32_t number, const std::string& description);
    std::int32_t Number() const noexcept { return number_; }
    std::string Description() const { return what(); }

private:
    std::int32_t number_;
};

// The texts the class reports through its message reporter.
inline constexpr const char* MsgSizeCheck = "Either your secret key does not match or the original file data "
                                            "was not encrypted with our implementation of blowfish.";
inline constexpr const char* MsgEncryptFileFailed =
    "An error occurred. Ensure the file was not empty. The file was not encrypted.";
inline constexpr const char* MsgDecryptFileFailed =
    "An error occurred. Ensure the file was not empty and that "
    "you are using the correct algorithm. The file was not "
    "decrypted.";

class BlowFish
{
public:
    static constexpr std::size_t BlockSize = 8;
    static constexpr std::size_t HeaderSize = 12;
    static constexpr std::size_t MaxKeyBytes = 72; // later key bytes never reach the P-array
    // The length field is a signed 32-bit number.
    static constexpr std::uint64_t MaxDataLength = 2147483647u;

    // The progress event: listeners get a percentage 0..100, in order, at most once per whole percent.
    using ProgressHandler = std::function<void(std::int32_t& Percent)>;
    // Where the messages the class has for a person go (an application shows them in a message box).
    using MessageReporter = std::function<void(const std::string& text)>;

    explicit BlowFish(SBoxOrder order = SBoxOrder::Own);

    // Applies a key (its bytes, cycled over the P-array). Applying the key applied last does nothing;
    // an empty key never changes the state.
    void Key(const std::string& New_Value);

    // Envelope: 12-byte header (two random words, the data length), data, zero fill to a multiple
    // of 8, all enciphered in CBC with a zero initial vector. In place: one growth, no second buffer.
    void EncryptByte(std::vector<std::uint8_t>& ByteArray, const std::string& Key = {});
    // Throws CipherError when the buffer is not an envelope (ErrNotEnvelope) or its length field cannot
    // fit (ErrLengthField, after the size-check message); the buffer is then left as it was.
    void DecryptByte(std::vector<std::uint8_t>& ByteArray, const std::string& Key = {});

    // Sealed text: the envelope of the text's bytes, one char per byte. Any UTF-8 text comes back
    // byte for byte.
    std::string EncryptString(const std::string& Text, const std::string& Key = {});
    std::string DecryptString(const std::string& Text, const std::string& Key = {});

    // Whole files, streamed, written through a temporary file that replaces DestFile only once it is
    // complete and on disk. Throws CipherError(ErrSourceMissing) when SourceFile is missing, or is
    // there but not a regular file (the description then says what it is); any other failure reports the
    // operation's message and returns false, leaving DestFile as it was.
    bool EncryptFile(const std::filesystem::path& SourceFile, const std::filesystem::path& DestFile,
                     const std::string& Key = {});
    bool DecryptFile(const std::filesystem::path& SourceFile, const std::filesystem::path& DestFile,
                     const std::string& Key = {});

    void OnProgress(ProgressHandler handler);
    void SetReporter(MessageReporter reporter);

private:
    friend struct BlowFishInspector; // tests reach the raw block functions

    class Progress;

    void EncipherBlock(std::uint32_t& L, std::uint32_t& R) const noexcept;
    void DecipherBlock(std::uint32_t& L, std::uint32_t& R) const noexcept;
    std::uint32_t F(std::uint32_t x) const noexcept;

    // CBC over whole blocks; chain holds the previous cipher block and carries on between calls.
    void EncryptBlocks(std::uint8_t* data, std::size_t size, std::uint32_t chain[2]) const noexcept;
    void DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t size,
                       std::uint32_t chain[2]) const noexcept;
    void EncryptPass(std::uint8_t* data, std::size_t size, std::uint64_t offset, std::uint32_t chain[2],
                     Progress& progress) const;
    void DecryptPass(const std::uint8_t* in, std::uint8_t* out, std::size_t size, std::uint64_t offset,
                     std::uint32_t chain[2], Progress& progress) const;
    // Deciphers the first two blocks (without touching them) and returns the length field.
    std::int64_t PeekLength(const std::uint8_t* first16) const noexcept;
    // The size check; reports its message and tells whether the data can be cut out at all.
    bool CheckLength(std::int64_t length, std::uint64_t total) const;

    template <class Body>
    bool FileOperation(const std::filesystem::path& SourceFile, const std::string& Key, const char* failure,
                       Body body);
    void Report(const std::string& text) const;
    void ApplyKey(const std::string& key);
    void RaiseProgress(std::int32_t percent) const;

    std::array<std::uint32_t, 18> PArray;
    std::array<std::array<std::uint32_t, 256>, 4> SBoxes;
    std::string CurrentKey;
    std::vector<ProgressHandler> progress_;
    MessageReporter reporter_;
};

} // namespace bolthold
