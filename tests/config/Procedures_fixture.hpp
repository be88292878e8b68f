#pragma once
#include <sstream>

#include "config/KRV58_procedures.hpp"
#include "config/Fake_bootloader.hpp"
#include "config/Recording_display.hpp"

namespace kw::test {

// A detector configured as in the factory, to hold in a Fake_bootloader.
inline KRV58_flash_config factory_config()
{
    KRV58_flash_config c;
    c.F3 = 0x4E01;
    c.A1 = 12;
    c.A2 = 34;
    c.F4 = 0x0A04;
    c.ANS = 10;
    c.ALM = 50;
    c.SP = 125;
    c.HC = 3;
    c.F5 = 0x0065;
    c.ST = 600;
    c.F = 0x1111;
    c.UR = 600;
    c.SMD = 0x2222;
    c.F2 = 0x3333;
    c.D = 0x2403;
    c.T = 0x1530;
    c.WID = 0xBEEF;
    c.STATUS = 0x0042;
    c.U0 = 120;
    c.URC = 600;
    return c;
}

inline void store_config(Fake_bootloader& fake, const KRV58_flash_config& c)
{
    fake.put(krv58::SEG_C, build_SEG_C_image(c));
    fake.put(krv58::SEG_D, build_SEG_D_image(c));
    fake.put(krv58::SEG_B, build_SEG_B_image(c.URC));
}

// The record a successful read of `c` gives: its values plus both sets of CRCs.
inline KRV58_flash_config as_read(KRV58_flash_config c)
{
    c.CRC_C = c.calc_CRC_C = build_SEG_C_image(c)[15];
    c.CRC_D = c.calc_CRC_D = build_SEG_D_image(c)[15];
    c.CRC_B = c.calc_CRC_B = build_SEG_B_image(c.URC)[1];
    return c;
}

class Procedures : public ::testing::Test {
protected:
    Procedures() : procedures(&fake) { procedures.set_trace_stream(&trace); }

    Fake_bootloader fake;
    KRV58_procedures procedures;
    Recording_display display;
    std::ostringstream trace;
};

} // namespace kw::test
