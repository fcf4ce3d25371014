// SCSI commands a logical unit answers (INQUIRY and its VPD pages, READ
// CAPACITY, TEST UNIT READY, REPORT LUNS); anything else is refused with
// CHECK CONDITION and fixed-format sense, as a drive would.
#pragma once

#include "emu/drive/logical_unit.h"

namespace emu {

struct ScsiResult {
    uint8_t status = 0;  // SCSI status byte
    Bytes data;          // data-in, already cut to the CDB's allocation length
    Bytes sense;         // fixed-format sense when status is CHECK CONDITION
};

ScsiResult ExecuteCdb(const LogicalUnit& unit, const Bytes& cdb, uint8_t lun);

// Length of a CDB from its group code; 0 for groups without a fixed length.
size_t CdbLengthOf(uint8_t opcode);

}  // namespace emu
