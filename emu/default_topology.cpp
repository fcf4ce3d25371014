// The built-in default topology: rich enough for every command of the
// program to do something real. docs/topology.md walks through it.
namespace emu {

// Declaring it extern before the definition gives this namespace-scope const external linkage, so
// other files can refer to it. Without this, the const would be local to this file.
extern const char* const kDefaultTopologyJson;

// Two adapters share one node. The first has IR firmware and an expander, handle 9, that is the
// parent of every device. Its enclosure processor sits at slot 16, named by enclosure 2's sep. The
// drives cover SATA, SSD, 4096- and 520-byte blocks, zoned and PI-capable media, and two FRU part
// numbers. Physical disks 0 and 1 form Boot_Mirror, the boot device by its handle 286, and disk 2
// is the hot spare in its pool 1. Disks 3 and 4 form the foreign Old_Mirror. The alternate boot
// device is the device with handle 14. The second adapter has no IR firmware, four devices and no
// volumes.
const char* const kDefaultTopologyJson = R"JSON({
  "comment": "quillarc-emu built-in default topology",
  "adapters": [
    {
      "iocNumber": 0,
      "node": "/dev/qvs3ctl",
      "pci": {"deviceId": "0x0C21", "revision": 2, "subsystemVendorId": "0xF0C1", "subsystemDeviceId": "0x3101",
              "bus": 3, "device": 0, "function": 0, "slot": 4},
      "irFirmware": true,
      "firmwareVersion": "0x11000300",
      "biosVersion": "0x08250000",
      "biosImageSize": 139264,
      "requestCredit": 3072,
      "maxTargets": 1024,
      "phys": 8,
      "settings": {
        "bootDevice": {"volume": 286},
        "alternateBootDevice": {"enclosure": 2, "slot": 3}
      },
      "expanders": [
        {"handle": 9, "enclosure": 2, "phys": 28, "uplinkPhy": 0, "uplinkWidth": 4}
      ],
      "enclosures": [
        {"handle": 1, "slots": 8, "firstSlot": 0},
        {"handle": 2, "slots": 16, "firstSlot": 0, "sep": 10}
      ],
      "devices": [
        {"handle": 10, "enclosureProcessor": true, "enclosure": 2, "slot": 16, "parent": 9, "phy": 24},
        {"handle": 11, "enclosure": 2, "slot": 0, "parent": 9, "phy": 4, "blocks": 2344225968, "serial": "KS1A0B11"},
        {"handle": 12, "enclosure": 2, "slot": 1, "parent": 9, "phy": 5, "blocks": 2344225968, "serial": "KS1A0B12"},
        {"handle": 13, "enclosure": 2, "slot": 2, "parent": 9, "phy": 6, "blocks": 2344225968, "serial": "KS1A0B13"},
        {"handle": 14, "enclosure": 2, "slot": 3, "parent": 9, "phy": 7, "blocks": 2344225968, "serial": "KS1A0B14"},
        {"handle": 15, "enclosure": 2, "slot": 4, "parent": 9, "phy": 8, "blocks": 2344225968, "serial": "QZ7K2215",
         "vendor": "QZN", "product": "QZN1200-S10", "revision": "Q310", "fruPartNumber": "01QZN7741FRU"},
        {"handle": 16, "enclosure": 2, "slot": 5, "parent": 9, "phy": 9, "blocks": 2344225968, "serial": "KS1A0B16"},
        {"handle": 17, "enclosure": 2, "slot": 6, "parent": 9, "phy": 10, "blocks": 2344225968, "serial": "KS1A0B17",
         "partialCapable": true, "slumberCapable": true},
        {"handle": 18, "enclosure": 2, "slot": 7, "parent": 9, "phy": 11, "blocks": 2344225968, "protocol": "SATA",
         "serial": "OH3F0918", "ataModel": "ORVELLA OH-7 1200", "ataFirmware": "OV07A120"},
        {"handle": 19, "enclosure": 2, "slot": 8, "parent": 9, "phy": 12, "blocks": 2344225968, "protocol": "SATA",
         "serial": "OH3F0919", "ataModel": "ORVELLA OH-7 1200 OEM               QZN ", "ataFirmware": "OV07A121",
         "fruPartNumber": "QZN48FRU"},
        {"handle": 20, "enclosure": 2, "slot": 9, "parent": 9, "phy": 13, "blocks": 2344225968, "medium": "SSD",
         "formFactor": 3, "serial": "KX9C0020", "piCapable": true, "piType": 1},
        {"handle": 21, "enclosure": 2, "slot": 10, "parent": 9, "phy": 14, "blocks": 2344225968, "protocol": "SATA",
         "medium": "SSD", "serial": "OS5E0021", "ataModel": "ORVELLA OS-9 SSD 1200", "ataFirmware": "OS09B004"},
        {"handle": 22, "enclosure": 2, "slot": 11, "parent": 9, "phy": 15, "blocks": 976754646, "blockSize": 4096,
         "product": "KH4000-4KN", "serial": "KS4K0022", "designator": "EUI64"},
        {"handle": 23, "enclosure": 2, "slot": 12, "parent": 9, "phy": 16, "blocks": 1172123568, "blockSize": 520,
         "product": "KH600-520", "serial": "KS520023", "unitSerial": "  KS520023  ", "designator": "T10"},
        {"handle": 24, "enclosure": 2, "slot": 13, "parent": 9, "phy": 17, "blocks": 27344764928,
         "physicalBlockExponent": 3, "zoned": true, "formFactor": 2, "product": "KZ14000-SMR", "serial": "KZ140024"},
        {"handle": 25, "enclosure": 2, "slot": 14, "parent": 9, "phy": 18, "blocks": 1172123568,
         "product": "KH600-15K", "rotationRate": 15000, "serial": "KS600025"},
        {"handle": 26, "enclosure": 2, "slot": 15, "parent": 9, "phy": 19, "blocks": 1172123568,
         "product": "KH600-15K", "rotationRate": 15000, "serial": "KS600026"}
      ],
      "physDisks": [
        {"number": 0, "handle": 11, "state": "OPTIMAL"},
        {"number": 1, "handle": 12, "state": "OPTIMAL"},
        {"number": 2, "handle": 13, "state": "HOT_SPARE", "hotSparePool": 1},
        {"number": 3, "handle": 25, "state": "OPTIMAL"},
        {"number": 4, "handle": 26, "state": "OPTIMAL"}
      ],
      "volumes": [
        {"handle": 285, "name": "Old_Mirror", "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x04",
         "inactiveStatus": 2, "foreign": true, "members": [{"physDisk": 3, "map": 1}, {"physDisk": 4, "map": 2}]},
        {"handle": 286, "name": "Boot_Mirror", "type": "RAID1", "state": "OPTIMAL", "statusFlags": "0x21",
         "hotSparePool": 1, "members": [{"physDisk": 0, "map": 1}, {"physDisk": 1, "map": 2}]}
      ],
      "log": [
        {"timestamp": 12, "sequence": 1, "locale": "0x0001", "code": "0x0001", "data": "1e01000000000000"},
        {"timestamp": 14, "sequence": 2, "locale": "0x0002", "code": "0x0005", "data": "1e0100000b000000"},
        {"timestamp": 15, "sequence": 3, "locale": "0x0002", "code": "0x0005", "data": "1e0101000c000000"},
        {"timestamp": 3605, "sequence": 4, "locale": "0x0003", "code": "0x0011", "data": "000002000d000000"}
      ]
    },
    {
      "iocNumber": 1,
      "node": "/dev/qvs3ctl",
      "pci": {"deviceId": "0x0C41", "revision": 1, "subsystemVendorId": "0xF0C1", "subsystemDeviceId": "0x3201",
              "bus": 5, "device": 0, "function": 0, "slot": 6},
      "irFirmware": false,
      "firmwareVersion": "0x10000A00",
      "biosVersion": "0x08230000",
      "biosImageSize": 65536,
      "requestCredit": 5888,
      "maxTargets": 1024,
      "phys": 8,
      "enclosures": [
        {"handle": 1, "slots": 8, "firstSlot": 0}
      ],
      "devices": [
        {"handle": 9, "enclosure": 1, "slot": 0, "phy": 0, "blocks": 3907029168, "product": "KH2000-7K",
         "serial": "KS2T0109"},
        {"handle": 10, "enclosure": 1, "slot": 1, "phy": 1, "blocks": 3907029168, "product": "KH2000-7K",
         "serial": "KS2T0110"},
        {"handle": 11, "enclosure": 1, "slot": 2, "phy": 2, "blocks": 1875385008, "protocol": "SATA", "medium": "SSD",
         "serial": "OS5E0111", "ataModel": "ORVELLA OS-9 SSD 960", "ataFirmware": "OS09B004"},
        {"handle": 12, "enclosure": 1, "slot": 3, "phy": 3, "blocks": 7814037168, "protocol": "SATA",
         "physicalBlockExponent": 3, "formFactor": 2, "serial": "OH4T0112", "ataModel": "ORVELLA OH-7 4000",
         "ataFirmware": "OV07A400"}
      ]
    }
  ]
})JSON";

}  // namespace emu
