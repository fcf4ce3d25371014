#!/usr/bin/python3
"""quillarc --json against the emulated controller: every document is one
valid JSON text that validates against docs/quillarc.schema.json, exits as
the text mode does, says what the text report says, and judges health.

Environment: QUILLARC_BIN, QUILLARC_EMU_BIN, QUILLARC_SCHEMA; with
QUILLARC_E2E_DIRECT naming the UEFI or DOS program's host build, the same
cases run through that program (same core, message-unit transport)."""
import json
import os
import re
import subprocess
import tempfile
import unittest
import unittest.mock

import jsonschema

QUILLARC = os.environ["QUILLARC_BIN"]
EMU = os.environ["QUILLARC_EMU_BIN"]
DIRECT = os.environ.get("QUILLARC_E2E_DIRECT") or None
UEFI = DIRECT is not None and "uefi" in os.path.basename(DIRECT)
# The UEFI program's lines about taking each controller from its firmware
# driver and handing it back (blank lines before, text): not the cases'
# subject, and tested with the platform layer.
DRIVER_HANDOVER = [(1, "Disconnecting the EFI Driver."),
                   (2, "QUILLARC: Reconnecting the EFI Driver. Please wait...")]
with open(os.environ["QUILLARC_SCHEMA"]) as f:
    SCHEMA = json.load(f)
jsonschema.Draft202012Validator.check_schema(SCHEMA)
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)


class Machine:
    """One emulated machine with its own state file (and working directory,
    for commands that write files)."""

    def __init__(self, topology=None):
        self.dir = tempfile.TemporaryDirectory()
        self.state = os.path.join(self.dir.name, "state.json")
        self.topology = None
        if topology is not None:
            self.topology = os.path.join(self.dir.name, "topology.json")
            with open(self.topology, "w") as f:
                json.dump(topology, f)

    def run(self, args, clock=None, stdin=""):
        env = dict(os.environ)
        env.pop("QUILLARC_DEBUG", None)
        if clock is not None:
            env["QUILLARC_EMU_CLOCK"] = str(clock)
        # The UEFI and DOS programs' host builds are started like the Linux
        # program, through the launcher.
        cmd = [EMU, "--state", self.state] + (["--topology", self.topology] if self.topology else []) + [
            "--", DIRECT or QUILLARC]
        r = subprocess.run(cmd + args, cwd=self.dir.name, env=env, input=stdin.encode(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        out = r.stdout
        if UEFI and not out.startswith(b"{"):
            for line in DRIVER_HANDOVER:
                out = out.replace(("\n" * line[0] + line[1] + "\n").encode(), b"")
        return out, r.returncode

    def doc(self, args, clock=None):
        """Runs with --json; the whole standard output must be one document."""
        out, rc = self.run(["--json"] + args, clock)
        out.decode("ascii")  # escaped throughout: never a raw byte above 0x7F
        document = json.loads(out)
        VALIDATOR.validate(document)
        if UEFI:
            texts = [line[1] for line in DRIVER_HANDOVER]
            # Notes of every run, whether the command fails or not.
            assert all(m["severity"] == "info" for m in document["messages"] if m["text"] in texts), document
            document["messages"] = [m for m in document["messages"] if m["text"] not in texts]
        assert document["quillarc"]["exit_status"] == rc, (args, rc)
        assert document["result"]["success"] == (rc == 0)
        return document, rc


def disk(handle, slot, **extra):
    d = {"handle": handle, "enclosure": 2, "slot": slot, "parent": 9, "phy": slot + 4, "blocks": 2097152,
         "serial": "SN%d" % handle}
    d.update(extra)
    return d


def mirror_machine(volume_state="OPTIMAL", disk_states=("OPTIMAL", "OPTIMAL"), spare=False, devices_extra=None,
                   volumes=True):
    """A small adapter: a RAID1 volume on slots 0 and 1, a hot spare on slot 2
    when asked, a free drive on slot 3."""
    devices = [disk(11, 0), disk(12, 1), disk(13, 2), disk(14, 3, **(devices_extra or {}))]
    phys = []
    vols = []
    if volumes:
        phys = [{"number": i, "handle": 11 + i, "state": s} for i, s in enumerate(disk_states)]
        vols = [{"handle": 300, "type": "RAID1", "state": volume_state, "statusFlags": "0x21",
                 "members": [{"physDisk": i, "map": i} for i in range(len(disk_states))]}]
        if spare:
            phys.append({"number": 2, "handle": 13, "state": "HOT_SPARE", "hotSparePool": 1})
    return {"adapters": [{
        "iocNumber": 0, "node": "/dev/qvs3ctl", "irFirmware": True,
        "pci": {"deviceId": "0x0C20", "bus": 3},
        "expanders": [{"handle": 9, "enclosure": 2, "phys": 28, "uplinkPhy": 0, "uplinkWidth": 4}],
        "enclosures": [{"handle": 2, "slots": 24, "firstSlot": 0}],
        "devices": devices, "physDisks": phys, "volumes": vols}]}


# Commands on the default machine, in an order that makes each one meaningful
# (the offline member comes back, the refused creation names real drives).
DEFAULT_COMMANDS = [
    ["list"], ["0", "display"], ["0", "status"], ["help"], ["0", "bogus"], ["9", "display"], ["x", "status"],
    ["0", "display", "out.txt"], ["0", "status", "extra"],
    ["0", "setoffline", "2:1"], ["0", "status"], ["0", "display"], ["0", "setonline", "2:1"],
    ["0", "create", "RAID1", "MAX", "2:3", "2:9", "noprompt"],
    ["0", "create", "RAID0", "MAX", "2:3", "2:4"],
    ["0", "hotspare", "2:3"], ["0", "hotspare", "2:12", "noprompt"], ["0", "hotspare", "2:3", "noprompt"],
    ["0", "hotspare", "delete", "2:3", "noprompt"],
    ["0", "constchk", "286", "noprompt"], ["0", "constchk", "286"],
    ["0", "locate", "2:4", "on"], ["0", "locate", "2:4", "on", "wait"], ["0", "locate", "2:4", "on", "wait", "noprompt"],
    ["0", "locate", "2:4", "off"],
    ["0", "logir", "upload", "noprompt"], ["0", "logir", "clear"],
    ["0", "bootir", "286"], ["0", "altbootencl", "2:5"], ["0", "activate", "285"],
    ["0", "deletevolume", "286"], ["0", "deletevolume", "286", "noprompt"], ["0", "delete", "noprompt"],
    ["0", "display"], ["0", "status"],
]


# Where JSON mode differs by design: HOTSPARE and LOCATE take noprompt (text
# mode has no such word), and a wait for a key press is a prompt and refused.
JSON_DIFFERS = {"0 hotspare 2:3 noprompt": 0, "0 hotspare delete 2:3 noprompt": 0, "0 locate 2:4 on wait": 1,
                "0 locate 2:4 on wait noprompt": 0}


class DocumentTest(unittest.TestCase):
    def test_every_command_gives_one_valid_document_and_the_text_exit_status(self):
        json_machine = Machine()
        text_machine = Machine()
        for args in DEFAULT_COMMANDS:
            with self.subTest(args=args):
                document, rc = json_machine.doc(args)
                _, text_rc = text_machine.run(args, stdin="")
                self.assertEqual(rc, JSON_DIFFERS.get(" ".join(args), text_rc))
                self.assertEqual(document["quillarc"]["argv"], ["--json"] + args)
        for args in (["--dry-run", "0", "delete"], ["-j", "--dry-run", "0", "hotspare", "2:3"]):
            out, rc = json_machine.run(["--json"] + args if args[0] != "-j" else ["--dry-run"] + args)
            document = json.loads(out)
            VALIDATOR.validate(document)
            self.assertTrue(document["result"]["dry_run"])

    def test_prompting_commands_refuse_and_change_nothing(self):
        m = Machine()
        before, _ = m.doc(["0", "display"])
        for args in (["0", "delete"], ["0", "deletevolume", "286"], ["0", "hotspare", "2:3"],
                     ["0", "create", "RAID1", "MAX", "2:3", "2:4"], ["0", "logir", "clear"],
                     ["0", "locate", "2:4", "on", "wait"]):
            with self.subTest(args=args):
                document, rc = m.doc(args)
                self.assertEqual(rc, 1)
                self.assertTrue(any("noprompt" in msg["text"] and msg["severity"] == "error"
                                    for msg in document["messages"]), document["messages"])
        after, _ = m.doc(["0", "display"])
        self.assertEqual(before["volumes"], after["volumes"])
        self.assertEqual(before["physical_devices"], after["physical_devices"])

    def test_printed_texts_become_messages_with_their_severity(self):
        m = Machine()
        cases = [
            (["0", "display", "/nonexistent/dir/out.txt"], 0,
             [("warning", "WARNING : Unable to open the specified file /nonexistent/dir/out.txt for logging")]),
            (["0", "status", "extra"], 1,
             [("error", "QUILLARC: too many command arguments!"),
              ("error", "quillarc <controller #> STATUS\n    where <controller #> is:\n      Number between 0 and 255"),
              ("error", "QUILLARC: Error executing command STATUS.")]),
            (["0", "setoffline", "2:1"], 0, [("info", "QUILLARC: Physical disk set to Offline successfully.")]),
            # A note that the command is working stays one when it fails.
            (["0", "deletevolume", "999", "noprompt"], 1,
             [("info", "Please wait, may take up to a minute..."),
              ("error", "QUILLARC: There is no RAID volume on the controller with Volume ID = 999 !"),
              ("error", "QUILLARC: Volume deletion failed."),
              ("error", "QUILLARC: Error executing command DELETEVOLUME.")]),
        ]
        for args, rc, messages in cases:
            with self.subTest(args=args):
                document, got = m.doc(args)
                self.assertEqual(got, rc)
                self.assertEqual([(x["severity"], x["text"]) for x in document["messages"]], messages)
        # A text longer than any first formatting buffer arrives whole.
        text, _ = m.run(["help", "create"])
        help_text = text.decode().split("\n\n", 1)[1].rsplit("QUILLARC: Utility", 1)[0].strip()
        self.assertGreater(len(help_text), 1000)
        document, _ = m.doc(["help", "create"])
        self.assertEqual([x["text"] for x in document["messages"]], [help_text])

    def test_display_with_a_file_writes_the_text_report_and_the_same_document(self):
        json_machine, text_machine = Machine(), Machine()
        plain, _ = json_machine.doc(["0", "display"], clock=100)
        with_file, rc = json_machine.doc(["0", "display", "out.txt"], clock=100)
        self.assertEqual(rc, 0)
        for key in ("controller", "volumes", "physical_devices", "enclosures", "boot_devices", "health"):
            self.assertEqual(plain[key], with_file[key], key)
        self.assertEqual(text_machine.run(["0", "display", "out.txt"], clock=100)[1], 0)
        with open(os.path.join(json_machine.dir.name, "out.txt"), "rb") as a, \
                open(os.path.join(text_machine.dir.name, "out.txt"), "rb") as b:
            report = a.read()
            self.assertEqual(report, b.read())
        self.assertIn(b"IR Volume information", report)

    def test_refused_creation_lists_its_errors_as_objects(self):
        m = Machine()
        document, rc = m.doc(["0", "create", "RAID1", "MAX", "2:3", "2:9", "noprompt"])
        self.assertEqual(rc, 1)
        errors = document["create_errors"]
        self.assertTrue(errors)
        texts = [msg["text"] for msg in document["messages"]]
        for e in errors:
            self.assertIn(("QUILLARC: " + e["text"]).rstrip(), texts)
        document, rc = m.doc(["0", "hotspare", "2:12", "noprompt"])
        self.assertEqual(rc, 1)
        self.assertTrue(document["create_errors"], document)

    def test_text_mode_is_untouched_by_the_option_machinery(self):
        out, rc = Machine().run(["0", "status"])
        self.assertEqual(rc, 0)
        self.assertTrue(out.startswith(b"\nVersion "))
        self.assertTrue(out.endswith(b"QUILLARC: Utility Completed Successfully.\n"))

    def test_drive_strings_of_any_bytes_give_valid_json(self):
        nasty = {"vendor": "Q\"Z\\N\u0001", "product": "T\tAB\u00e9\u00ff\u0080X", "serial": "S\"1\\2\u00ff",
                 "unitSerial": "U\n\"\\\u00e9\u007f"}
        m = Machine(mirror_machine(devices_extra=nasty))
        document, rc = m.doc(["0", "display"])
        self.assertEqual(rc, 0)
        drive = [d for d in document["physical_devices"] if d["slot"] == 3][0]
        # The topology's strings reach the drive as UTF-8 bytes; each byte
        # above 0x7F comes back as the character of the same number.
        latin = lambda s: s.encode("utf-8").decode("latin-1")
        self.assertEqual(drive["manufacturer"], latin(nasty["vendor"]))
        self.assertTrue(drive["model"].startswith(latin(nasty["product"])[:16].rstrip()))
        self.assertEqual(drive["serial"], "S12")  # letters and digits only, as in the report
        self.assertEqual(drive["unit_serial"], latin(nasty["unitSerial"]))


def text_fields(block):
    """The "  Label : value" lines of a report block, by label."""
    fields = {}
    for line in block.split("\n"):
        m = re.match(r"^  (\S.*?)\s*: (.*)$", line)
        if m:
            fields[m.group(1)] = m.group(2)
    return fields


def display_sections(text):
    parts = re.split(r"-{72}\n(.*)\n-{72}\n", text)
    return dict(zip(parts[1::2], parts[2::2]))


def state_of(text_state):
    """'Inactive, Okay (OKY)' -> (inactive, code)."""
    inactive = text_state.startswith("Inactive, ")
    m = re.search(r"\((\w+)\)", text_state)
    return inactive, m.group(1) if m else None


class AgreementTest(unittest.TestCase):
    """DISPLAY and STATUS in both modes from the same state, field by field."""

    def check_display(self, m, clock=None):
        text = m.run(["0", "display"], clock)[0].decode("latin-1")
        document, _ = m.doc(["0", "display"], clock)
        sections = display_sections(text)
        c = text_fields(sections["Controller information"])
        j = document["controller"]
        self.assertEqual(c["Controller type"], j["type"])
        # 0.00.00.00 in the report is an image that could not be read: null.
        self.assertEqual(c["BIOS version"], j["bios_version"] or "0.00.00.00")
        self.assertEqual(c["Firmware version"], j["firmware_version"])
        self.assertEqual(int(c["Initiator ID"]), j["initiator_id"])
        self.assertEqual(int(c["Maximum physical devices"]), j["max_physical_devices"])
        self.assertEqual(int(c["Concurrent commands supported"]), j["concurrent_commands"])
        self.assertIn(c.get("Slot"), (None, "Unknown") if j["slot"] is None else (str(j["slot"]),))
        for label, key in (("Segment", "segment"), ("Bus", "bus"), ("Device", "device"), ("Function", "function")):
            self.assertEqual(int(c[label]), j["pci_address"][key])
        self.assertEqual(c["RAID Support"] == "Yes", j["raid_support"])
        self.assertEqual(c.get("PI Supported") == "Yes", j["pi_supported"])

        blocks = re.split(r"^IR volume \d+\n", sections["IR Volume information"], flags=re.M)[1:]
        self.assertEqual(len(blocks), len(document["volumes"]))
        for block, v in zip(blocks, document["volumes"]):
            f = text_fields(block)
            self.assertEqual(int(f["Volume ID"]), v["id"])
            self.assertEqual(f.get("Volume Name"), v["name"])
            self.assertEqual(state_of(f["Status of volume"]), (v["inactive"], v["state_code"]))
            self.assertEqual(f.get("Volume wwid"), v["wwid"])
            self.assertEqual(f["RAID level"], v["raid_level"])
            self.assertEqual(int(f["Size (in MB)"]), v["size"]["mb"])
            self.assertEqual(f.get("Boot", "").lower() or None, v["boot"])
            members = re.findall(r"PHY\[(\d+)\] Enclosure#/Slot#\s*: (\d+):(\d+)", block)
            # A member whose place the controller lost reads "0:0" in the
            # text and null in the document.
            self.assertEqual([(int(k), int(e), int(s)) for k, e, s in members],
                             [(x["index"], x["enclosure"], x["slot"]) if x["enclosure"] is not None
                              else (x["index"], 0, 0) for x in v["members"]])
            self.assertTrue(all((x["enclosure"] is None) == (x["slot"] is None) for x in v["members"]))

        devices = re.split(r"\n\nDevice is an? ", sections["Physical device information"])[1:]
        self.assertEqual(len(devices), len(document["physical_devices"]))
        for block, d in zip(devices, document["physical_devices"]):
            f = text_fields(block)
            self.assertEqual(block.split("\n")[0], d["device_type"])
            self.assertEqual((int(f["Enclosure #"]), int(f["Slot #"])), (d["enclosure"], d["slot"]))
            self.assertEqual(f["SAS Address"].replace("-", ""), d["sas_address"])
            self.assertEqual(state_of(f["State"])[1], d["state_code"])
            if d["size"] is not None:
                mb, sectors = f["Size (in MB)/(in sectors)"].split("/")
                self.assertEqual((int(mb), int(sectors)), (d["size"]["mb"], d["size"]["blocks"] - 1))
            self.assertEqual(f["Manufacturer"].rstrip(), d["manufacturer"])
            self.assertEqual(f["Model Number"].rstrip(), d["model"])
            self.assertEqual(f["Firmware Revision"].rstrip(), d["firmware_revision"])
            self.assertEqual(f["Serial No"], d["serial"])
            self.assertEqual(f["Unit Serial No(VPD)"], d["unit_serial"] if d["unit_serial"] is not None else "N/A")
            self.assertEqual(f["GUID"], d["guid"] if d["guid"] is not None else "N/A")
            self.assertEqual(f.get("Protocol"), d["protocol"])
            if d["drive_type"] == "enclosure_services_device":
                self.assertEqual(f["Device Type"], "Enclosure services device")
            elif d["drive_type"] == "undetermined":
                self.assertEqual(f["Drive Type"], "Undetermined")
            else:
                self.assertEqual(f["Drive Type"], d["drive_type"])

        enclosures = re.split(r"(?=  Enclosure#)", sections["Enclosure information"].split("-" * 72)[0])[1:]
        self.assertEqual(len(enclosures), len(document["enclosures"]))
        for block, e in zip(enclosures, document["enclosures"]):
            f = text_fields(block)
            self.assertEqual(int(f["Enclosure#"]), e["handle"])
            self.assertEqual(f["Logical ID"].replace(":", ""), e["logical_id"])
            self.assertEqual((int(f["Numslots"]), int(f["StartSlot"])), (e["num_slots"], e["start_slot"]))
            self.assertEqual(f.get("Primary Boot Slot"), None if e["primary_boot_slot"] is None
                             else str(e["primary_boot_slot"]))
            self.assertEqual(f.get("Alternate Boot Slot"), None if e["alternate_boot_slot"] is None
                             else str(e["alternate_boot_slot"]))
        return document

    def check_status(self, m, clock=None):
        text = m.run(["0", "status"], clock)[0].decode("latin-1")
        document, _ = m.doc(["0", "status"], clock)
        blocks = re.split(r"^IR Volume \d+\n", text, flags=re.M)[1:]
        self.assertEqual(len(blocks), len(document["volumes"]))
        operations = {"None": "none", "Synchronize": "synchronize", "Consistency Check": "consistency_check",
                      "Online Capacity Expansion": "online_capacity_expansion", "Background Init": "background_init"}
        for block, v in zip(blocks, document["volumes"]):
            f = text_fields(block)
            self.assertEqual(int(f["Volume ID"]), v["id"])
            self.assertEqual(operations[f["Current operation"]], v["operation"])
            self.assertEqual(f["Volume status"] == "Enabled", v["enabled"])
            state = f["Volume state"]
            self.assertEqual(state.startswith("Inactive, "), v["inactive"])
            self.assertEqual(state.replace("Inactive, ", "").lower(), v["state"])
            self.assertEqual(f.get("Volume wwid"), v["wwid"])
            self.assertEqual(f["Physical disk I/Os"] == "Quiesced", v["quiesced"])
            p = v["progress"]
            self.assertEqual("Volume size (in sectors)" in f, p is not None)
            if p is not None:
                self.assertEqual(int(f["Volume size (in sectors)"]), p["total_blocks"])
                self.assertEqual(int(f["Number of remaining sectors"]), p["remaining_blocks"])
                # The UEFI program prints whole percents, rounded down.
                delta = 1.0 if UEFI else 0.011
                self.assertAlmostEqual(float(f["Percentage complete"].rstrip("%")), p["percent_complete"],
                                       delta=delta)
        return document

    def test_default_machine_through_a_rebuild(self):
        m = Machine()
        self.check_display(m, clock=100)
        self.check_status(m, clock=100)
        m.run(["0", "setoffline", "2:1"], clock=100)
        self.check_display(m, clock=130)
        status = self.check_status(m, clock=130)
        self.assertTrue(any(v["progress"] for v in status["volumes"]))

    def test_scenario_machines(self):
        for topology in (mirror_machine(spare=True), mirror_machine("DEGRADED", ("OPTIMAL", "OFFLINE")),
                         mirror_machine(volumes=False), os.path.join(SCENARIOS, "raid1_spare_sep.json")):
            with self.subTest(topology=topology if isinstance(topology, str) else "built"):
                if isinstance(topology, str):
                    with open(topology) as f:
                        topology = json.load(f)
                m = Machine(topology)
                self.check_display(m)
                self.check_status(m)


class HealthTest(unittest.TestCase):
    def health(self, m, clock=None):
        display, _ = m.doc(["0", "display"], clock)
        status, _ = m.doc(["0", "status"], clock)
        self.assertEqual(display["health"], status["health"])
        self.assertEqual(display["health_causes"], status["health_causes"])
        return display["health"], display["health_causes"]

    def test_configurations(self):
        cases = [
            ("optimal, spare and free drives", mirror_machine(spare=True), "optimal", [], []),
            ("no volumes", mirror_machine(volumes=False), "optimal", [], []),
            ("member offline", mirror_machine("DEGRADED", ("OPTIMAL", "OFFLINE")), "degraded",
             ["volume_degraded"], ["offline_unknown"]),
            ("failed", mirror_machine("FAILED", ("OFFLINE", "OFFLINE")), "failed", ["volume_failed"],
             ["offline_unknown", "offline_unknown"]),
        ]
        for name, topology, expected, causes, drives in cases:
            with self.subTest(name):
                health, details = self.health(Machine(topology))
                self.assertEqual(health, expected)
                self.assertEqual([v["cause"] for v in details["volumes"]], causes)
                self.assertEqual([d["state"] for d in details["drives"]], drives)
                # A drive that went offline without a reason no longer tells
                # the controller where it is: no place rather than 0:0.
                self.assertEqual([(d["enclosure"], d["slot"]) for d in details["drives"]],
                                 [(None, None)] * len(drives))
                if name == "no volumes":
                    self.assertEqual(details["volume_count"], 0)

    def test_a_failed_read_is_never_a_healthy_answer(self):
        """One failed read, at discovery or while judging, leaves a degraded
        controller neither empty nor healthy: the command fails."""
        both = (["0", "status"], ["0", "display"])
        reads = [
            ("IOC Facts at discovery", {"function": 3, "count": 1}, both),
            ("IO unit page 1 at discovery", {"function": 4, "pageType": 0, "pageNumber": 1, "count": 1}, both),
            ("IOC page 6 at opening", {"function": 4, "pageType": 1, "pageNumber": 6, "count": 1}, both),
            # STATUS reads the volume's indicators once for its list and
            # again for the health.
            ("the volume for the health", {"function": 21, "action": 1, "skip": 1, "count": 1}, both[:1]),
        ]
        for name, rule, commands in reads:
            for command in commands:
                with self.subTest(name, command=command[1]):
                    topology = mirror_machine("DEGRADED", ("OPTIMAL", "OFFLINE"))
                    topology["adapters"][0]["faults"] = [dict(rule, iocStatus="0x0004")]
                    document, rc = Machine(topology).doc(command)
                    self.assertEqual(rc, 1)
                    self.assertFalse(document["result"]["success"])
                    self.assertNotIn(document.get("health"), ("optimal", "degraded", "failed"))
                    self.assertNotEqual(document.get("volumes"), [])
                    texts = [m["text"] for m in document["messages"]]
                    self.assertFalse([t for t in texts if "no IR volumes" in t], texts)

    def test_a_controller_that_is_down_says_so_and_is_never_healthy(self):
        """A controller in FAULT next to a healthy one: LIST lists both with
        their state, and every command on the faulted one fails naming it.
        The Linux program cannot see the state behind the driver: it only
        knows the controller did not answer."""
        faulted = {"node": "/dev/qvs3ctl", "iocNumber": 0, "iocState": "FAULT", "faultCode": "0x2622",
                   "pci": {"bus": 3}}
        m = Machine({"adapters": [faulted, {"node": "/dev/qvs3ctl", "iocNumber": 1, "pci": {"bus": 5}}]})
        down = ({"state": "not_responding", "fault_code": None} if DIRECT is None
                else {"state": "fault", "fault_code": 0x2622})
        with unittest.mock.patch.dict(os.environ, {"QUILLARC_EMU_TIME_SCALE": "0.01"}):
            listed, rc = m.doc(["list"])
            # Both listed, but one could not be read: LIST does not succeed.
            self.assertEqual(rc, 1)
            self.assertEqual([{k: c[k] for k in down} for c in listed["controllers"]],
                             [down, {"state": "ok", "fault_code": None}])
            for command in ("status", "display"):
                with self.subTest(command):
                    document, rc = m.doc(["0", command])
                    self.assertEqual(rc, 1)
                    self.assertEqual(document["controller_state"], down)
                    self.assertNotIn("health", document)
                    healthy, rc = m.doc(["1", command])
                    self.assertEqual(rc, 0)
                    self.assertEqual(healthy["controller_state"], {"state": "ok", "fault_code": None})

    def test_offline_member_rebuilds_onto_the_spare_and_heals(self):
        m = Machine()
        self.assertEqual(self.health(m, clock=100)[0], "optimal")
        m.run(["0", "setoffline", "2:1"], clock=100)
        health, details = self.health(m, clock=110)
        self.assertEqual(health, "degraded")
        self.assertEqual([d["state"] for d in details["drives"]], ["rebuilding"])
        self.assertEqual(self.health(m, clock=100000)[0], "optimal")


SCENARIOS = os.environ.get("QUILLARC_SCENARIOS", "")

if __name__ == "__main__":
    unittest.main()
