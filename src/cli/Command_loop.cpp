#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "hid/PIC16F1455_bootloader.hpp"
#include "hid/Tov_options.hpp"

#include <array>

namespace kw::cli {

namespace {

constexpr const char* usb_side_error = "Błąd połączenia z modułem TOV (problem po stronie USB)";
constexpr const char* module_side_error = "Błąd połączenia z modułem TOV (problem po stronie modułu TOV)";

using Flags = std::array<std::uint8_t, PIC16F1455_bootloader::flag_count>;

std::vector<int> addresses_of(const Flags& flags)
{
    std::vector<int> list;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            list.push_back(int(i));
    return list;
}

// The window's address list line: each address followed by ", ".
std::string list_line(const std::vector<int>& addresses)
{
    std::string line;
    for (int a : addresses)
        line += std::to_string(a) + ", ";
    return line;
}

int answer_addresses(Output& out, const char* heading, const std::vector<int>& addresses)
{
    out.line(heading);
    out.line(list_line(addresses));
    out.line("Suma: " + std::to_string(addresses.size()));
    return out.success(Json{{"addresses", addresses}});
}

int answer_options(Output& out, std::uint16_t word)
{
    const unsigned options = word & Tov_options::byte_mask;
    Json bits = Json::object();
    out.line("Opcje TOV39: " + std::to_string(options));
    for (std::size_t n = 0; n < tov_option_bits.size(); ++n) {
        const Tov_option_bit& bit = tov_option_bits[n];
        const bool set = (options >> n) & 1u;
        bits[bit.name] = set;
        if (bit.group)
            out.line(std::string("  ") + bit.group + ": " + (set ? bit.caption : "NO"));
        else
            out.line(std::string("  ") + (set ? "[x] " : "[ ] ") + bit.caption);
    }
    return out.success(Json{{"options", options}, {"bits", bits}});
}

const char* start_line(Command command)
{
    switch (command) {
    case Command::loop_read_present: return "Odczyt adresów obecnych...";
    case Command::loop_read_in_system: return "Odczyt adresów \"w systemie\"...";
    case Command::loop_write_in_system: return "Zapis adresów \"w systemie\"...";
    case Command::loop_read_options: return "Odczyt opcji TOV39...";
    default: return "Zapis opcji TOV39...";
    }
}

} // namespace

int command_loop(const Invocation& inv, Device_context& devices, Output& out)
{
    PIC16F1455_bootloader module(devices.platform(), devices.clock(), devices.context());
    module.connect("B");
    out.line(start_line(inv.command));
    if (!module.is_connected())
        return out.failure(usb_side_error);

    Flags flags{};
    std::uint16_t word = 0;
    bool ok = false;
    switch (inv.command) {
    case Command::loop_read_present: ok = module.read_present(flags.data()); break;
    case Command::loop_read_in_system: ok = module.read_in_system(flags.data()); break;
    case Command::loop_write_in_system:
        for (int a : inv.addresses)
            flags[std::size_t(a)] = 1;
        ok = module.write_in_system(flags.data());
        break;
    case Command::loop_read_options: ok = module.read_options(&word); break;
    default:
        word = std::uint16_t(inv.number & Tov_options::byte_mask);
        ok = module.write_options(word);
        break;
    }
    if (!ok)
        return out.failure(module_side_error);
    out.line("OK");

    switch (inv.command) {
    case Command::loop_read_present: return answer_addresses(out, "Adresy obecne: ", addresses_of(flags));
    case Command::loop_read_in_system: return answer_addresses(out, "Adresy w systemie: ", addresses_of(flags));
    case Command::loop_write_in_system: return answer_addresses(out, "Adresy w systemie: ", inv.addresses);
    default: return answer_options(out, word);
    }
}

} // namespace kw::cli
