#pragma once

#include <cstdint>

namespace game {

/// A fingerprint of the current scene's battle field: every base's id, owner and amount, and every projectile in
/// flight with its owner and world position rounded to 1e-4. The same battle gives the same value at any frame rate
/// and speed; it is independent of the order objects sit in the scene.
std::uint64_t fieldHash();

} // namespace game
