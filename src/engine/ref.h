#pragma once

#include "engine/check.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class GameObject;

/// Identity of a scene object: its slot and a serial number that is never reused in the process.
struct ObjectId {
    std::uint32_t slot = 0;
    std::uint64_t serial = 0; // 0: no object

    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return serial != 0; }
};

/// Looks an id up in the live scene; nullptr once the object has been destroyed (after the sweep).
GameObject* resolveObject(ObjectId id);

/// A weak handle to a scene object or one of its components. It resolves to nullptr once the object is destroyed,
/// also when the scene it lived in has been unloaded.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target); // NOLINT(google-explicit-constructor): handles are taken from plain pointers everywhere
    Ref(T& target) : Ref(&target) {}

    T* get() const {
        if (!id_ || !resolveObject(id_)) {
            return nullptr;
        }
        return target_;
    }
    /// Dereferencing an empty or stale handle is a bug: test builds stop with a message.
    T* operator->() const {
        T* target = get();
        ENGINE_CHECK(target, "dereferencing an empty or stale Ref");
        return target;
    }
    T& operator*() const {
        T* target = get();
        ENGINE_CHECK(target, "dereferencing an empty or stale Ref");
        return *target;
    }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    ObjectId id_;
    T* target_ = nullptr;
};

} // namespace engine
