// The age v1 file format (X25519 recipients) on libsodium alone.
#pragma once

#include <bolthold/age/Crypto.h>
#include <bolthold/age/Encoding.h>
#include <bolthold/age/Error.h>
#include <bolthold/age/Header.h>
#include <bolthold/age/Keys.h>
#include <bolthold/age/SecretBuffer.h>
#include <bolthold/age/Stream.h>
