/*
 * The protocol identifiers the UEFI layer passes to boot-service calls, each taken from its
 * protocol's standard GUID macro.
 */
#include "platform/uefi/uefi.h"

namespace uefi {

const EFI_GUID kPciIoProtocol = EFI_PCI_IO_PROTOCOL_GUID;
const EFI_GUID kComponentName2Protocol = EFI_COMPONENT_NAME2_PROTOCOL_GUID;
const EFI_GUID kShellProtocol = EFI_SHELL_PROTOCOL_GUID;
const EFI_GUID kShellParametersProtocol = EFI_SHELL_PARAMETERS_PROTOCOL_GUID;
const EFI_GUID kShellInterfaceProtocol = SHELL_INTERFACE_PROTOCOL_GUID;


}  // namespace uefi
