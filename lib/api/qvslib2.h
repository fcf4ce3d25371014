// The controller library's public face: the one header the command layer
// and the front end include (with lib/api/wire/ for the layouts of the
// messages and pages). Every operation is declared in lib/api/ in the header
// named after the source that defines it; the records are in
// lib/api/records.h. Everything else under lib/ is the library's own.
#pragma once

#include "lib/api/adapter_state.h"
#include "lib/api/command_answers.h"
#include "lib/api/compatibility.h"
#include "lib/api/config_page.h"
#include "lib/api/context.h"
#include "lib/api/controller_names.h"
#include "lib/api/discovery.h"
#include "lib/api/driver_record.h"
#include "lib/api/events.h"
#include "lib/api/firmware_download.h"
#include "lib/api/hot_spare.h"
#include "lib/api/ioc_facts.h"
#include "lib/api/physdisk_info.h"
#include "lib/api/port_facts.h"
#include "lib/api/queries.h"
#include "lib/api/raid_action.h"
#include "lib/api/records.h"
#include "lib/api/request.h"
#include "lib/api/sas_io_unit_control.h"
#include "lib/api/sata_passthrough.h"
#include "lib/api/scan.h"
#include "lib/api/scsi_passthrough.h"
#include "lib/api/smp_passthrough.h"
#include "lib/api/status.h"
#include "lib/api/task_management.h"
#include "lib/api/teardown.h"
#include "lib/api/toolbox.h"
#include "lib/api/volume_actions.h"
#include "lib/api/volume_create.h"
#include "lib/api/volume_info.h"
#include "lib/api/walk_guard.h"
#include "lib/api/write_guard.h"
