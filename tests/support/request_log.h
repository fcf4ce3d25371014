// The emulated firmware's request log (QUILLARC_EMU_REQUEST_LOG), as the
// tests of read-only tools read it.
#pragma once

#include <string>

namespace testsupport {

// A request that only reads: IOC and port facts, a firmware upload, page
// headers and reads, the RAID actions that only ask, and SCSI commands that
// only return data.
bool OnlyReads(const std::string& logLine);

}  // namespace testsupport
