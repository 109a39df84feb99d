#pragma once

// The instrument's USB ids.
namespace InstrumentIds {
constexpr unsigned short vendorId = 0x1A86;
constexpr unsigned short productId = 0xE429;
}
