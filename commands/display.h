// The DISPLAY command: the full report of one controller.
#pragma once

#include <stdint.h>

#include "lib/api/records.h"
#include "platform/pal.h"
#include "platform/pal_block.h"

struct Controller;

int CmndDisplay(Controller* controller, uint32_t argc, char** argv, int noprompt);
// The command's arguments: false (usage printed) when their count is wrong;
// sets FruDisplayEnabled for the FRU keyword and opens the named file
// (*file stays null, with a warning, when it cannot be opened); *fileName
// is its name, for CloseOutputFile.
bool TakeDisplayArguments(uint32_t argc, char** argv, PalFile** file, const char** fileName);
// The report's sections and closing rule, on the console and into file.
int DisplayReport(Controller* controller, PalFile* file);
int DisplayControllerInfo(Controller* controller, PalFile* file);
// bios2: BIOS page 2 as DISPLAY read it once, or null (no Boot lines).
int DisplayVolumeInfo(Controller* controller, const uint8_t* bios2, PalFile* file);
int DisplayPhysicalDevices(Controller* controller, PalFile* file);
int DisplayEnclosureInfo(Controller* controller, const uint8_t* bios2, PalFile* file);
// The OEM's FRU/CRU line of one entry; identity is the entry's identity part.
int DisplayFruInfo(Controller* controller, uint32_t key, const DeviceIdentity* identity, PalFile* file);

// Facts the text report and the JSON document both read.
// "Okay (OKY)\n" and the like: a volume state as the report prints it.
const char* VolumeStateText(uint32_t state);
const char* RaidLevelText(const VolumeInfo& volume);
// BIOS page 2, or null when it cannot be had.
PalBlock<uint8_t> ReadBiosPage2(Controller* controller);
// Whether the boot device area at areaOffset names id in the given form.
bool BootDeviceIs(const uint8_t* bios2, uint32_t formOffset, uint32_t areaOffset, uint8_t form, uint64_t id);
// "OS device" of the volume or drive at bus/target, when the operating
// system has a block device for it (no line otherwise).
void ReportOsDevice(const Controller* controller, uint32_t bus, uint32_t target, PalFile* file);
// The PCI slot number byte of IOC page 1; false when the page cannot be read.
bool ReadPciSlot(Controller* controller, uint8_t* slot);
// Walks SAS enclosure page 0 from the first enclosure to the last; 1 when the
// walk ended normally or the visitor ended it (by returning false), 0 after
// saying what could not be read.
using EnclosureVisitor = bool (*)(const uint8_t* encl0, void* context);
int ForEachEnclosure(Controller* controller, EnclosureVisitor visit, void* context);
