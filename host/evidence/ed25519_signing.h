// Ed25519 operations on raw keys: a fresh seed from the system's random
// source, the public key of a seed, deterministic signing and verification.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "evidence/ed25519_key_codec.h"

namespace orlix {

using Ed25519Signature = std::array<std::uint8_t, 64>;

// A new random seed; throws CommandError with the random source's message on failure.
Ed25519Seed random_ed25519_seed();

Ed25519PublicKey ed25519_public_key(const Ed25519Seed& seed);

Ed25519Signature ed25519_sign(const Ed25519Seed& seed, const std::uint8_t* message, std::size_t size);

bool ed25519_verify(const Ed25519PublicKey& public_key, const Ed25519Signature& signature,
                    const std::uint8_t* message, std::size_t size);

}  // namespace orlix
