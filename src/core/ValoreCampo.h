#pragma once
// Safe reading of a decoded field: a message or field that the message table
// lacks gives no value instead of a read out of range, so that a short table
// skips a display step.
#include "core/Globali.h"

#include <cstdint>
#include <optional>

inline std::optional<int32_t> ValoreCampo(int messaggio, int campo)
{
    if (messaggio < 0 || messaggio >= static_cast<int>(Messaggi.size()))
        return std::nullopt;
    const auto& v = Messaggi[static_cast<size_t>(messaggio)].Valore;
    if (campo < 0 || campo >= static_cast<int>(v.size()))
        return std::nullopt;
    return v[static_cast<size_t>(campo)];
}
