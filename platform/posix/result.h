#pragma once

#include <string>
#include <utility>
#include <variant>

namespace posix {

// The reason an operation gave no value: a sentence for a person to read.
struct Failure {
    std::string reason;
};

// A value, or the reason why there is none. Failures travel as values, so
// callers see at the call site that an operation can fail.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    // Empty when there is a value.
    const std::string& Error() const {
        static const std::string none;
        return state_.index() == 1 ? std::get<1>(state_).reason : none;
    }

  private:
    std::variant<T, Failure> state_;
};

// Success with nothing to hand back.
struct Done {};
using Status = Result<Done>;

}  // namespace posix
