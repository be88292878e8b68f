// Arbitrary replies to the 'r' and 's' frames of every memory operation through the panel.
#include "Fuzz_panel_link.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"

#include <cstdlib>

// Feeds arbitrary detector replies through the panel link into the memory operations in turn and
// aborts when a result breaks the rules below. The first byte sets the detector address and the
// first operation, and the remaining bytes are the replies; operations cycle through six kinds (op
// % 6) until the replies run out. Each result must lie between OK and LINK_ERROR. Outputs preset
// to fixed values must stay untouched unless the result is OK, and neither info above 255 nor
// value above 0xFFFF is allowed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    kw::fuzz::Reply_source source(data + 1, size - 1);
    kw::fuzz::Reply_platform platform(source);
    kw::Virtual_clock clock;
    kw::Context context;
    kw::MSP430_bootloader_WEL wel(nullptr, platform, clock, context);
    if (!wel.protocol()->open_module())
        std::abort();
    wel.set_detector_address(data[0]);
    wel.mark_ready();
    for (int op = data[0]; !source.empty(); ++op) {
        std::uint16_t w1 = 0x1111, w2 = 0x2222;
        std::int32_t info = -1, value = -1;
        int result = 0;
        switch (op % 6) {
        case 0: result = wel.read_2_words(0x1000, w1, w2); break;
        case 1: result = wel.write_2_words(0x1040, 1, 2); break;
        case 2: result = wel.erase_segment(op); break;
        case 3: result = wel.get_info(info, value); break;
        case 4: result = wel.read_value(3, w1, w2); break;
        case 5: result = wel.check_password("1234") ? 0 : 1; break;
        }
        if (result < kw::OK || result > kw::LINK_ERROR)
            std::abort();
        if (result != kw::OK && (w1 != 0x1111 || w2 != 0x2222 || info != -1 || value != -1))
            std::abort(); // outputs change only on OK
        if (info > 255 || value > 0xFFFF)
            std::abort();
    }
    return 0;
}
