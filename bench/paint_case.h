// First paint and later paints of the window's background picture.
#pragma once

#include "bench/harness.h"

namespace velmora::bench {

// Rows of the main table; `ways` gets the ways a later paint could draw the picture.
void AddPaintRows(Table& main, Table& ways);

}  // namespace velmora::bench
