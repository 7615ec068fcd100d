#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

/// Compact JSON writing and strict JSON reading over nlohmann-json. Stateless; every call uses the same settings:
/// no whitespace, null members left out when writing; when reading, a number must fit the target exactly.
class JsonSerializer {
public:
    JsonSerializer() = delete;

    /// Arrays and objects nested deeper than this are refused before anything walks them.
    static constexpr int kMaxDepth = 64;

    /// JSON text of `value` without any whitespace: a vector {0, 2, 1} becomes [0,2,1]. A string that is not valid
    /// UTF-8 cannot be written: the result is then "" (never valid JSON) and `error`, when given, says why.
    template <class T> static std::string write(const T& value, std::string* error = nullptr) {
        nlohmann::json json = value;
        dropNullMembers(json);
        std::string text;
        auto dump = [&] { text = json.dump(); };
        if (!guarded(dump)) {
            setError(error, "a text is not valid UTF-8");
            return {};
        }
        return text;
    }

    /// The value that `text` describes, or nullopt when `text` is not JSON or does not describe a T: integers must be
    /// integral JSON numbers in T's range (1.5 or 99999999999 is no int32_t), containers must be arrays, nesting at
    /// most kMaxDepth deep, no NUL byte anywhere. On failure `error`, when given, says why in one short line.
    template <class T> static std::optional<T> read(std::string_view text, std::string* error = nullptr) {
        if (nestingDepth(text) > kMaxDepth) {
            setError(error, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return std::nullopt;
        }
        // The parser takes a NUL byte for the end of the text, so "[1]\0junk" would read as [1].
        if (text.find('\0') != std::string_view::npos) {
            setError(error, "holds a NUL byte");
            return std::nullopt;
        }
        nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (json.is_discarded()) {
            setError(error, "not valid JSON");
            return std::nullopt;
        }
        T value{};
        if (!convert(json, value, error)) {
            return std::nullopt;
        }
        return value;
    }

    /// `json` for an error message: its type, and for a number, boolean or short string its text, at most a few
    /// dozen characters. Never walks into an array or object.
    static std::string describe(const nlohmann::json& json);

private:
    template <class T> struct IsSequence : std::false_type {};
    template <class E, class A> struct IsSequence<std::vector<E, A>> : std::true_type {};
    template <class T> struct IsSet : std::false_type {};
    template <class E, class C, class A> struct IsSet<std::set<E, C, A>> : std::true_type {};

    static void setError(std::string* error, std::string text) {
        if (error) {
            *error = std::move(text);
        }
    }

    /// Runs `work(context)`: true when it returned, false when it threw a JSON error. The reader's and writer's one
    /// catch: the browser build lets this function alone catch exceptions, which keeps the machinery for catching
    /// out of the rest of the program (an exception passes through the frames in between without their clean-up).
    static bool catchesJsonError(void (*work)(void*), void* context);
    template <class F> static bool guarded(F& work) {
        return catchesJsonError([](void* context) { (*static_cast<F*>(context))(); }, &work);
    }

    static void dropNullMembers(nlohmann::json& json);
    /// The deepest nesting of arrays and objects in `text`, brackets inside strings not counted; stops counting
    /// once past kMaxDepth.
    static int nestingDepth(std::string_view text);
    template <class T> static bool convert(const nlohmann::json& json, T& out, std::string* error) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!json.is_boolean()) {
                setError(error, "expected true or false, found " + describe(json));
                return false;
            }
            out = json.get<bool>();
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return convertInteger(json, out, error);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!json.is_number()) {
                setError(error, "expected a number, found " + describe(json));
                return false;
            }
            out = json.get<T>();
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) {
                setError(error, "expected a string, found " + describe(json));
                return false;
            }
            out = json.get<std::string>();
            return true;
        } else if constexpr (IsSequence<T>::value || IsSet<T>::value) {
            if (!json.is_array()) {
                setError(error, "expected an array, found " + std::string(json.type_name()));
                return false;
            }
            out.clear();
            for (const nlohmann::json& element : json) {
                typename T::value_type item{};
                if (!convert(element, item, error)) {
                    return false;
                }
                if constexpr (IsSet<T>::value) {
                    out.insert(std::move(item));
                } else {
                    out.push_back(std::move(item));
                }
            }
            return true;
        } else {
            auto get = [&] { out = json.get<T>(); };
            if (!guarded(get)) {
                setError(error, "cannot be read as the expected type, found " + describe(json));
                return false;
            }
            return true;
        }
    }

    template <class T> static bool convertInteger(const nlohmann::json& json, T& out, std::string* error) {
        bool fits = false;
        if (json.is_number_unsigned()) {
            const auto v = json.get<std::uint64_t>();
            fits = v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        } else if (json.is_number_integer()) {
            const auto v = json.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                fits = v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
            } else {
                fits = v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
            }
        } else {
            setError(error, "expected an integer, found " + describe(json));
            return false;
        }
        if (!fits) {
            setError(error, "integer " + describe(json) + " is out of range");
            return false;
        }
        out = json.get<T>();
        return true;
    }
};

} // namespace platform
