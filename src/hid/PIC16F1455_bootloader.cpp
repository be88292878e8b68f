/*
 * Implements the dongle's loop-module commands, each as one 64-byte request and one 64-byte reply.
 * A request carries its command code in byte 0 and its data from byte 1; a reply is accepted only
 * when its byte 0 echoes that code. The 100 flags travel packed into 13 bytes, flag i as bit i%8
 * of byte i/8 after the command byte. The option word goes low byte first.
 */
#include "hid/PIC16F1455_bootloader.hpp"

#include <array>
#include <cstring>

namespace kw {

namespace {

using Payload = std::array<std::uint8_t, hid_payload_size>;

constexpr std::size_t command_byte = 0;
constexpr std::size_t data_byte = 1;                                   // flags or option word start here
constexpr std::size_t packed_flag_bytes = (PIC16F1455_bootloader::flag_count + 7) / 8; // 13

void pack(const std::uint8_t* flags, std::uint8_t* packed)
{
    // pack only sets bits, so packed must start zeroed, as the value-initialised request does; for
    // example, flag 10 sets bit 2 of packed byte 1.
    for (std::size_t i = 0; i < PIC16F1455_bootloader::flag_count; ++i)
        if (flags[i])
            packed[i / 8] |= std::uint8_t(1u << (i % 8));
}

void unpack(const std::uint8_t* packed, std::uint8_t* flags)
{
    for (std::size_t i = 0; i < PIC16F1455_bootloader::flag_count; ++i)
        flags[i] = (packed[i / 8] >> (i % 8)) & 1u;
}

} // namespace

bool PIC16F1455_bootloader::exchange(std::uint8_t* request, std::uint8_t* reply)
{
    if (!is_connected())
        return false;
    // The receive runs only after a successful send, so a failed send never waits for a reply.
    return device()->send(request, false) && device()->receive(reply, false);
}

bool PIC16F1455_bootloader::read_flags(std::uint8_t command, std::uint8_t* flags)
{
    Payload request{}, reply{};
    request[command_byte] = command;
    if (!exchange(request.data(), reply.data()))
        return false;
    // Cleared before the echo test: a wrong echo leaves the caller's table all zero.
    std::memset(flags, 0, flag_count);
    if (reply[command_byte] != command)
        return false;
    unpack(reply.data() + data_byte, flags);
    return true;
}

bool PIC16F1455_bootloader::read_in_system(std::uint8_t* flags)
{
    return read_flags(Code::read_in_system, flags);
}

bool PIC16F1455_bootloader::read_present(std::uint8_t* flags)
{
    return read_flags(Code::read_present, flags);
}

bool PIC16F1455_bootloader::write_in_system(const std::uint8_t* flags)
{
    Payload request{}, reply{};
    request[command_byte] = Code::write_in_system;
    pack(flags, request.data() + data_byte);
    static_assert(data_byte + packed_flag_bytes <= hid_payload_size);
    return exchange(request.data(), reply.data()) && reply[command_byte] == request[command_byte];
}

bool PIC16F1455_bootloader::write_options(std::uint16_t options)
{
    Payload request{}, reply{};
    request[command_byte] = Code::write_options;
    request[data_byte] = std::uint8_t(options & 0xFF);
    request[data_byte + 1] = std::uint8_t(options >> 8);
    return exchange(request.data(), reply.data()) && reply[command_byte] == request[command_byte];
}

bool PIC16F1455_bootloader::read_options(std::uint16_t* options)
{
    Payload request{}, reply{};
    request[command_byte] = Code::read_options;
    if (!exchange(request.data(), reply.data()) || reply[command_byte] != request[command_byte])
        return false;
    *options = std::uint16_t(reply[data_byte] | reply[data_byte + 1] << 8);
    return true;
}

} // namespace kw
