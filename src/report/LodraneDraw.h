#pragma once

// The C interface of the report graph library, "Lodrane": the host's vendor supplies a shared
// library (libLodrane.so) that draws the feature's report graph. The report dialog loads it by
// name at first use and calls LodraneDraw after every full refresh and on every repaint.
//
//   int16_t LodraneDraw(LodraneCanvas* canvas, int32_t reserved1, int32_t reserved2,
//                       int32_t dataAddress);
//
// - canvas: the graph area, 32-bit pixels 0xAARRGGBB, row by row, `stride` pixels per row. The
//   library draws inside width x height and keeps no pointer after returning.
// - reserved1, reserved2: always 0.
// - dataAddress: the host's DataAddress of the report data (its common data member), read
//   afresh before each call; the library and the host agree on what it names.
// - The result is not examined.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LodraneCanvas {
    uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t stride;
} LodraneCanvas;

typedef int16_t (*LodraneDrawFunction)(LodraneCanvas* canvas, int32_t reserved1, int32_t reserved2,
                                       int32_t dataAddress);

#ifdef __cplusplus
}
#endif
