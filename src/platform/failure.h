// Failure: what a call that could not do what it was asked hands back to its
// caller, in place of telling anyone. Result<T>: a value, or the failure
// that stands where the value would be.
//
// Every call of the platform and support layers that can fail returns one
// of these, so that nothing below the commands prints, and work done on
// another thread can carry what happened back to the one that reports it.
// A failure holds the system's error number (0 where the reason is the
// program's own, such as a line too long to be text), the operation that
// failed and the path it was given; text() is the reason as standard error
// tells it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace gambix::platform {

struct Failure {
    int error = 0;               // the system's error number; 0 for a reason of our own
    const char* operation = "";  // "open", "read", "write", "rename" ...
    std::string path;            // the path the call was given ("" for none)
    std::string reason;          // the program's own words, where error is 0

    // The reason in words: the program's own, or the system's text for the
    // error number (errorText); empty when neither is known.
    std::string text() const;
};

// A failure of a system call, by its error number.
Failure systemFailure(int error, const char* operation, std::string path);
// A failure with a reason of the program's own.
Failure reasonFailure(std::string reason, const char* operation, std::string path);

// A value or a failure. Tested as a bool (true: the value is there); the
// value is read with * or ->, the failure with failure(), each only when
// it is there.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const Failure& failure() const { return std::get<1>(state_); }

    // The value when it is there, nothing otherwise (the failure dropped).
    std::optional<T> value() && {
        if (!ok()) return std::nullopt;
        return std::move(std::get<0>(state_));
    }
    // The value when it is there, fallback otherwise.
    T value_or(T fallback) && {
        return ok() ? std::move(std::get<0>(state_)) : std::move(fallback);
    }

  private:
    std::variant<T, Failure> state_;
};

// A call that yields nothing but success or its failure.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<Failure> failure_;
};

using Done = Result<void>;

}  // namespace gambix::platform
