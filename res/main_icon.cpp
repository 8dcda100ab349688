// Icon 128: a magnifying glass held over a desktop computer (monitor, system
// unit and keyboard), in 32 x 32 and 16 x 16 pixels of the standard 16-colour
// palette. One character per pixel: '0'..'F' palette index, '.' transparent.
// Larger sizes are the same picture drawn for them (main_icon.svg), as the
// build renders it.
#include "res/main_icon.h"

#include "res/resource.h"

namespace {

constexpr LPCSTR kRows32[] = {
    "................................",
    "000000000000000000000...........",
    "0FFFFFFFFFFFFFF00000000.........",
    "0F8888888888880777777770........",
    "0F84444444444077000000770.......",
    "0F84EEEEEEEE077FF444440880......",
    "0F844444444407F44444444080......",
    "0F84EEEEEEE070FEEEEEEE44080.....",
    "0F844444444070EEEEEEEE44080.....",
    "0F84EEEEEEE0704444444444080.....",
    "0F8444444440704444444444080.....",
    "0F84EEEEEE4070EEEEE44444080.....",
    "0F8444444444070EEEE4444080......",
    "0F84EEEEEEEE07704444440880......",
    "0F8444444444408800000088880.....",
    "0FFFFFFFFFFFFF08888888877110....",
    "08888888888888800000000099110...",
    "000000000000000000000...099110..",
    "......088888880..........099110.",
    "000000000000000000000000..099110",
    "0FFFFFFFFFFFFFFFFFFFFF80...09911",
    "0F7777777777700000000780....0991",
    "0F7A788777777FFFFFFFF780.....099",
    "088888888888888888888880......09",
    "000000000000000000000000.......0",
    "...00000000000000000000.........",
    "..08F8F8F8F8F8F8F8F8F8F0........",
    "..0F8F8F8F8F8F8F8F8F8F80........",
    ".0F8F8F8F8F8F8F8F8F8F8F80.......",
    ".088888FFFFFFFFFFF8888880.......",
    "00000000000000000000000000......",
    "................................",
};

constexpr LPCSTR kRows16[] = {
    "000000000000....",
    "0FFFFFF0F4440...",
    "0F44440F444440..",
    "0F4EEE0EEEEE40..",
    "0F44440EEEEE40..",
    "0F4EE404444440..",
    "0F88888044440...",
    "000000000000190.",
    "..088880....0190",
    "00000000000..019",
    "0F7A7700070...01",
    "00000000000....0",
    "................",
    ".0000000000.....",
    "0F8F8F8F8F80....",
    "000000000000....",
};

constexpr BYTE kDrawn48[] = {
#include "icon/drawn-48.inc"
};
constexpr BYTE kDrawn64[] = {
#include "icon/drawn-64.inc"
};
constexpr BYTE kDrawn128[] = {
#include "icon/drawn-128.inc"
};

constexpr IconImageResource kImages[] = {
    {32, 32, kRows32},
    {16, 16, kRows16},
    {48, 48, {}, kDrawn48},
    {64, 64, {}, kDrawn64},
    {128, 128, {}, kDrawn128},
};

}  // namespace

constinit const IconResource kMainIcon = {IDR_MAINICON, kImages};
