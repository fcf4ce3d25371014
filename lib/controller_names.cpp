/*
 * Maps a controller device ID to a display name and an adapter family through a fixed table. IDs
 * not in the table get the Unknown row, whose family is None. The current-generation test applies
 * IsCurrentFamily to whichever row the lookup returns.
 */
#include "lib/controller_names.h"

namespace {

using F = AdapterFamily;

// Rows are searched in order, so if a device ID appeared twice only its first row would ever be
// returned.
const ControllerNameRow kRows[] = {
    {0x0C20, "Orvanta QV3208", F::Current},           {0x0C21, "Orvanta QV3216", F::Current},
    {0x0C22, "Orvanta QV3224", F::Current},           {0x0C23, "Orvanta QV3208E", F::Current},
    {0x0C24, "Orvanta QV3216E", F::Current},          {0x0C25, "Orvanta QV3204", F::Current},
    {0x0C26, "Orvanta QV3212", F::Current},           {0x0C27, "Orvanta QV3232", F::Current},
    {0x0C40, "Orvanta QV3408", F::CurrentSecondSeries}, {0x0C41, "Orvanta QV3416", F::CurrentSecondSeries},
    {0x0C42, "Orvanta QV3424", F::CurrentSecondSeries}, {0x0C43, "Orvanta QV3408E", F::CurrentSecondSeries},
    {0x0C44, "Orvanta QV3416E", F::CurrentSecondSeries}, {0x0C45, "Orvanta QV3404", F::CurrentSecondSeries},
    {0x0C46, "Orvanta QV3412", F::CurrentSecondSeries}, {0x0C47, "Orvanta QV3432", F::CurrentSecondSeries},
    {0x0A10, "Orvanta QV2004", F::Previous},          {0x0A11, "Orvanta QV2008", F::Previous},
    {0x0A12, "Orvanta QV2016", F::Previous},          {0x0A13, "Orvanta QV2104", F::Previous},
    {0x0A14, "Orvanta QV2108", F::Previous},          {0x0A15, "Orvanta QV2116", F::Previous},
    {0x0A16, "Orvanta QV2204", F::Previous},          {0x0A17, "Orvanta QV2208", F::Previous},
    {0x0A18, "Orvanta QV2216", F::Previous},          {0x0A19, "Orvanta QV2304", F::Previous},
    {0x0A1A, "Orvanta QV2308", F::Previous},          {0x0A1B, "Orvanta QV2316", F::Previous},
    {0x0C48, "Orvanta QV3440", F::CurrentSecondSeries}, {kDeviceIdCheckedChip, "Orvanta QV6202", F::Previous},
    {0x0B70, "Orvanta QV-FA100", F::Flash},           {0x0E00, "Kovri KR3208", F::Oem},
    {0x0E01, "Kovri KR3216", F::Oem},                 {0x0E02, "Kovri KR3224", F::Oem},
    {0x0E03, "Kovri KR3408", F::Oem},                 {0x0E04, "Kovri KR3416", F::Oem},
    {0x0E05, "Kovri KR2008", F::Oem},
};
// The count is fixed at 37, so adding or removing a row fails to compile until this number changes
// with it.
static_assert(sizeof kRows / sizeof kRows[0] == 37, "one row per known adapter");

const ControllerNameRow kUnknown = {0, "Unknown", F::None};

}  // namespace

// A linear scan of the table; the returned reference points at static storage and stays valid for
// the life of the program.
const ControllerNameRow& LookUpControllerName(uint32_t deviceId) {
    for (const ControllerNameRow& row : kRows) {
        if (row.deviceId == deviceId) return row;
    }
    return kUnknown;
}

bool QvsLib2IsCurrentGeneration(uint32_t deviceId) { return IsCurrentFamily(LookUpControllerName(deviceId).family); }
