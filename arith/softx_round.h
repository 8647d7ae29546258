// The one rounding of the software extended format, for the operations of
// it that live in files of their own (the decimal conversion).
//
// Promises: softx_round gives (-1)^sign x sig x 2^e, with sticky for
// anything nonzero below sig's last bit, rounded once to the extended
// format exactly as every arithmetic operation of softx.h rounds.  When
// sticky may be set, sig must hold at least two bits more than the 64 kept.
#ifndef BIASCALC_SOFTX_ROUND_H
#define BIASCALC_SOFTX_ROUND_H

#include "softx.h"
#include "u128.h"

softx softx_round(bool sign, u128 sig, int e, bool sticky);

#endif
