// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

/// Why an expected outcome did not come about: what kind of failure, and the user-facing text.
struct OutcomeFailure
{
    ToolkitError::Kind kind = ToolkitError::Kind::General;
    QString message;

    static OutcomeFailure of(const ToolkitError &error) { return {error.kind(), error.message()}; }
};

/// The result of an operation whose failure is expected (a refusal, a missing file, a full
/// disk): a value, or the kind and message of the failure. Unexpected faults stay exceptions.
template<typename T = void>
class Outcome final
{
public:
    static Outcome success(T value) { return Outcome(std::move(value)); }
    static Outcome failed(ToolkitError::Kind kind, QString message)
    {
        return Outcome(OutcomeFailure {kind, std::move(message)});
    }
    static Outcome failed(OutcomeFailure failure) { return Outcome(std::move(failure)); }

    bool ok() const noexcept { return m_state.index() == 0; }

    /// Only on success.
    const T &value() const { return std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }

    /// Only on failure.
    const OutcomeFailure &failure() const { return std::get<1>(m_state); }
    ToolkitError::Kind kind() const { return failure().kind; }
    const QString &message() const { return failure().message; }

private:
    explicit Outcome(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    explicit Outcome(OutcomeFailure failure)
        : m_state(std::in_place_index<1>, std::move(failure))
    {
    }

    std::variant<T, OutcomeFailure> m_state;
};

/// Success that carries no value.
template<>
class Outcome<void> final
{
public:
    static Outcome success() { return Outcome(std::nullopt); }
    static Outcome failed(ToolkitError::Kind kind, QString message)
    {
        return Outcome(OutcomeFailure {kind, std::move(message)});
    }
    static Outcome failed(OutcomeFailure failure) { return Outcome(std::move(failure)); }

    bool ok() const noexcept { return !m_failure.has_value(); }

    /// Only on failure.
    const OutcomeFailure &failure() const { return *m_failure; }
    ToolkitError::Kind kind() const { return failure().kind; }
    const QString &message() const { return failure().message; }

private:
    explicit Outcome(std::optional<OutcomeFailure> failure)
        : m_failure(std::move(failure))
    {
    }

    std::optional<OutcomeFailure> m_failure;
};
