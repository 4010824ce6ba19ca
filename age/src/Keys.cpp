/*
 * Turns X25519 keys into and out of their Bech32 text and uses them to wrap and unwrap a file key
 * as an X25519 stanza. Wrap draws an ephemeral secret and derives a shared secret with the
 * recipient. It passes that through WrapKey and seals the file key under the zero nonce. Unwrap
 * checks the stanza's shape, repeats the derivation from the identity's side and opens the body.
 * Secret material, including the encoded identity text, stays in SecretBuffer; ParseIdentityFile
 * and IdentityFileText read and write the line-based key file.
 */
#include "Input.h"

#include <bolthold/age/Crypto.h>
#include <bolthold/age/Encoding.h>
#include <bolthold/age/Error.h>
#include <bolthold/age/Keys.h>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace bolthold::age {

namespace {

constexpr std::string_view RecipientHrp = "age";
constexpr std::string_view IdentityHrp = "AGE-SECRET-KEY-";
constexpr std::string_view StanzaType = "X25519";
constexpr std::string_view WrapInfo = "age-encryption.org/v1/X25519";
// Paired with every wrap key; in Wrap each wrap key follows from a newly drawn ephemeral secret.
constexpr std::array<std::uint8_t, AeadNonceSize> ZeroNonce{};

// HKDF(shared secret, share || recipient, "age-encryption.org/v1/X25519").
SecretBuffer WrapKey(const SecretBuffer& shared, std::span<const std::uint8_t, 32> share,
                     std::span<const std::uint8_t, 32> recipient)
{
    // The salt is the 32-byte share, then the 32-byte recipient key; Wrap and Unwrap must pass
    // them in this order.
    std::array<std::uint8_t, 64> salt{};
    std::copy(share.begin(), share.end(), salt.begin());
    std::copy(recipient.begin(), recipient.end(), salt.begin() + 32);
    SecretBuffer key(AeadKeySize);
    HkdfSha256(shared.bytes(), salt, WrapInfo, key.bytes());
    return key;
}

// The buffer must hold at least 32 bytes; nothing here checks it.
std::span<const std::uint8_t, 32> Fixed32(const SecretBuffer& buffer)
{
    return std::span<const std::uint8_t, 32>(buffer.data(), 32);
}

} // namespace

X25519Recipient X25519Recipient::Parse(std::string_view text)
{
    std::array<std::uint8_t, 32> key{};
    if (!Bech32DecodeTo(text, RecipientHrp, key))
        throw AgeError(ErrorKind::KeyMalformed, "This is not an age public key (age1... in lower case).");
    return X25519Recipient(key);
}

std::string X25519Recipient::Encode() const
{
    return Bech32Encode(RecipientHrp, publicKey_);
}

// The ephemeral and shared secrets live in SecretBuffers; only the public share enters the stanza,
// in Base64. The body is the sealed file key followed by its tag, fileKey.size() plus AeadTagSize
// bytes.
Stanza X25519Recipient::Wrap(const SecretBuffer& fileKey) const
{
    SecretBuffer ephemeral(X25519Size);
    randombytes_buf(ephemeral.data(), ephemeral.size());
    std::array<std::uint8_t, 32> share{};
    X25519Base(Fixed32(ephemeral), share);
    SecretBuffer shared(X25519Size);
    if (!X25519(Fixed32(ephemeral), publicKey_, shared.bytes().first<32>()))
        throw AgeError(ErrorKind::KeyMalformed, "This age public key is not a usable X25519 key.");
    const SecretBuffer wrapKey = WrapKey(shared, share, publicKey_);
    Stanza stanza{{std::string(StanzaType), Base64Encode(share)},
                  std::vector<std::uint8_t>(fileKey.size() + AeadTagSize)};
    const std::span<std::uint8_t> body(stanza.body);
    AeadSeal(Fixed32(wrapKey), ZeroNonce, fileKey.bytes(), body.first(fileKey.size()),
             body.subspan(fileKey.size()).first<AeadTagSize>());
    return stanza;
}

// recipient_ starts from an all-zero key and is then replaced by the public key derived from
// secret_.
X25519Identity::X25519Identity(SecretBuffer secret)
    : secret_(std::move(secret)), recipient_(std::array<std::uint8_t, 32>{})
{
    std::array<std::uint8_t, 32> publicKey{};
    X25519Base(Fixed32(secret_), publicKey);
    recipient_ = X25519Recipient(publicKey);
}

X25519Identity X25519Identity::Generate()
{
    SecretBuffer secret(X25519Size);
    EnsureSodium();
    randombytes_buf(secret.data(), secret.size());
    return X25519Identity(std::move(secret));
}

X25519Identity X25519Identity::Parse(std::string_view text)
{
    SecretBuffer secret(X25519Size);
    if (!Bech32DecodeTo(text, IdentityHrp, secret.bytes()))
        throw AgeError(ErrorKind::KeyMalformed,
                       "This is not an age secret key (AGE-SECRET-KEY-1... in upper case).");
    return X25519Identity(std::move(secret));
}

// Bech32EncodeTo writes into the secure buffer, then each lower-case ASCII letter is raised in
// place, giving the all-upper-case form Parse's message asks for without a std::string copy of the
// secret.
SecretBuffer X25519Identity::Encode() const
{
    SecretBuffer text(Bech32EncodedSize(IdentityHrp, secret_.size()));
    const std::span<char> chars(reinterpret_cast<char*>(text.data()), text.size());
    Bech32EncodeTo(IdentityHrp, secret_.bytes(), chars);
    for (char& c : chars)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Returns nullopt for a stanza of another type, or one that does not open under this identity, so
// the caller can try other identities. An X25519 stanza with a wrong argument count, share or body
// length throws instead.
std::optional<SecretBuffer> X25519Identity::Unwrap(const Stanza& stanza) const
{
    if (stanza.arguments.empty() || stanza.arguments.front() != StanzaType)
        return std::nullopt;
    if (stanza.arguments.size() != 2)
        detail::ThrowMalformed("an X25519 stanza without exactly one share");
    const auto share = Base64Decode(stanza.arguments[1]);
    if (!share || share->size() != X25519Size)
        detail::ThrowMalformed("an X25519 share that is not canonical Base64 of 32 bytes");
    // Checked before any decryption, so that the body's length tells an attacker nothing.
    if (stanza.body.size() != FileKeySize + AeadTagSize)
        detail::ThrowMalformed("an X25519 stanza body that is not 32 bytes");
    const std::span<const std::uint8_t, 32> sharePoint(share->data(), 32);
    SecretBuffer shared(X25519Size);
    if (!X25519(Fixed32(secret_), sharePoint, shared.bytes().first<32>()))
        detail::ThrowMalformed("an X25519 share that is a low-order point");
    const SecretBuffer wrapKey = WrapKey(shared, sharePoint, recipient_.PublicKey());
    // The ciphertext is copied into a SecretBuffer and opened in place; on failure that buffer is
    // discarded.
    SecretBuffer fileKey = SecretBuffer::CopyOf(std::span(stanza.body).first(FileKeySize));
    const std::span<const std::uint8_t, AeadTagSize> tag(stanza.body.data() + FileKeySize, AeadTagSize);
    if (!AeadOpen(Fixed32(wrapKey), ZeroNonce, fileKey.bytes(), tag))
        return std::nullopt; // for another recipient
    return fileKey;
}

std::vector<X25519Identity> ParseIdentityFile(std::string_view text)
{
    std::vector<X25519Identity> identities;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
        ++number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        try {
            identities.push_back(X25519Identity::Parse(line));
        } catch (const AgeError&) {
            // The line itself is a secret, or close to one: it is not repeated.
            throw AgeError(ErrorKind::KeyMalformed,
                           "Line " + std::to_string(number) + " of the key file is not an age secret key.");
        }
    }
    if (identities.empty())
        throw AgeError(ErrorKind::KeyMalformed, "The key file holds no age secret key.");
    return identities;
}

// Builds the comment line with the encoded recipient, then the upper-case secret key and a closing
// line feed, in one SecretBuffer; only the public part passes through std::string.
SecretBuffer IdentityFileText(const X25519Identity& identity)
{
    const std::string head = "# public key: " + identity.Recipient().Encode() + "\n";
    const SecretBuffer secret = identity.Encode();
    SecretBuffer text(head.size() + secret.size() + 1);
    std::memcpy(text.data(), head.data(), head.size());
    std::memcpy(text.data() + head.size(), secret.data(), secret.size());
    text.data()[text.size() - 1] = '\n';
    return text;
}

} // namespace bolthold::age
