#pragma once

// How the reference host's graph library gets the report data that a DataAddress names: the
// host registers one data source with LodraneSetDataSource; LodraneDraw asks it for the table
// (18 rows x 6 value columns, row by row) and the last report format ("FM 0,") of an address.
// A source returns 0 when it knows the address.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*LodraneDataSource)(int32_t dataAddress, double* values108, char* format,
                                     int32_t formatSize);
typedef void (*LodraneSetDataSourceFunction)(LodraneDataSource source);

#ifdef __cplusplus
}
#endif
