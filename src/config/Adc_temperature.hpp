#pragma once
#include <cstddef>

namespace kw {

// Thermistor conversion: temperature in degrees Celsius for each raw 10-bit ADC
// reading of the detector, rising strictly with the reading.
class Adc_temperature {
public:
    static constexpr int table_size = 1024;
    // 0.0 for a reading outside 0..1023.
    static double to_celsius(int raw);
};

} // namespace kw
