// Restores a global (a setting, a hook, the language) when the scope ends, also when an assertion ends the
// test early, so that no test leaves its settings to the next one.
#pragma once
#include <atomic>
#include <type_traits>
#include <utility>

template <class T>
struct TGuardedValue {
    using Type = T;
    static T Load(const T& target) { return target; }
};
template <class T>
struct TGuardedValue<std::atomic<T>> {
    using Type = T;
    static T Load(const std::atomic<T>& target) { return target.load(); }
};

template <class T>
class [[nodiscard]] TGlobalGuard {
public:
    using TValue = typename TGuardedValue<T>::Type;
    explicit TGlobalGuard(T& target) : m_Target(target), m_Saved(TGuardedValue<T>::Load(target)) {}
    // Saves the global, then sets it for the scope.
    TGlobalGuard(T& target, TValue value) : TGlobalGuard(target) { m_Target = std::move(value); }
    ~TGlobalGuard() { m_Target = m_Saved; }
    TGlobalGuard(const TGlobalGuard&) = delete;
    TGlobalGuard& operator=(const TGlobalGuard&) = delete;

private:
    T& m_Target;
    TValue m_Saved;
};
