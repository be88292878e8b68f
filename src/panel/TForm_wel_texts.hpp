#pragma once
#include "memory/Panel_connection_texts.hpp"

// What the panel connection window asks the operator, word for word; its log lines
// are the connection's own.
namespace kw::wel_text {

inline constexpr const char* choose_address = "Proszę wybrać adres czujki...";
inline constexpr const char* close_question =
    "Zamknięcie okna spowoduje rozłączenie programu z centralą. Czy chcesz kontynuować?";

} // namespace kw::wel_text
