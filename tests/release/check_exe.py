#!/usr/bin/python3
"""Checks a built vctrainer.exe without running it, with pefile as an independent PE reader: the
32-bit exe cannot run on our machines, so for it this is the whole test.

    check_exe.py --arch x64|x86 --version 1.0.0.0 --stripped yes|no
                 --rc assets/vctrainer.rc --search dir:dir vctrainer.exe
"""
import argparse
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

import pefile

MACHINES = {"x64": (0x8664, 0x20B), "x86": (0x14C, 0x10B)}

# DLLs that every Windows from 7 to 11 has in System32. The exe must bring everything else
# inside it: a libwinpthread-1.dll or libstdc++-6.dll import means a player gets "DLL not found",
# and the Universal CRT (api-ms-win-crt-*, ucrtbase) is missing on a Windows 7 without updates.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "psapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "uxtheme.dll", "version.dll", "windowscodecs.dll", "winmm.dll",
}

# Functions that newer toolchains and Win32 code reach for but Windows 7 lacks; one import of
# them and the exe does not start there at all ("entry point not found").
NEWER_THAN_WINDOWS_7 = {
    "CopyFile2", "CreateFile2", "GetCurrentThreadStackLimits", "GetDpiForMonitor",
    "GetDpiForSystem", "GetDpiForWindow", "GetOverlappedResultEx", "GetSystemTimePreciseAsFileTime",
    "GetThreadDescription", "InitializeSynchronizationBarrier", "PrefetchVirtualMemory",
    "SetProcessDpiAwareness", "SetProcessDpiAwarenessContext", "SetThreadDescription",
    "WaitOnAddress", "WakeByAddressAll", "WakeByAddressSingle",
}

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SMI_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SMI_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

ARGS = None


def resources(pe, type_id):
    """{name or id: bytes} of the first language of every resource of one type."""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if rtype.id != type_id:
            continue
        for entry in rtype.directory.entries:
            key = str(entry.name) if entry.name is not None else entry.id
            lang = entry.directory.entries[0].data.struct
            found[key] = pe.get_data(lang.OffsetToData, lang.Size)
    return found


class ExeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.path = Path(ARGS.exe)
        cls.pe = pefile.PE(str(cls.path))

    def test_machine_and_gui_subsystem(self):
        machine, magic = MACHINES[ARGS.arch]
        self.assertEqual(self.pe.FILE_HEADER.Machine, machine)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Magic, magic)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])

    def test_no_link_time_and_a_valid_checksum(self):
        self.assertEqual(self.pe.FILE_HEADER.TimeDateStamp, 0, "a link time stamp")
        self.assertTrue(self.pe.verify_checksum(), "PE checksum")

    def test_debug_information_only_where_asked_for(self):
        debug = [s.Name.rstrip(b"\0").decode() for s in self.pe.sections
                 if s.Name.startswith(b".debug") or s.Name.startswith(b"/")]
        symbols = self.pe.FILE_HEADER.NumberOfSymbols
        if ARGS.stripped == "yes":
            self.assertEqual(debug, [])
            self.assertEqual(symbols, 0)
        else:
            self.assertTrue(debug or symbols, "a build with debug information has none")

    def test_imports_only_from_system_dlls_and_what_windows_7_has(self):
        imports = {e.dll.decode().lower(): e for e in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertIn("kernel32.dll", imports)
        self.assertEqual(sorted(set(imports) - SYSTEM_DLLS), [], "DLLs that are not the system's")
        names = {i.name.decode() for e in imports.values() for i in e.imports if i.name}
        self.assertEqual(sorted(names & NEWER_THAN_WINDOWS_7), [])

    def test_manifest(self):
        manifests = resources(self.pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
        self.assertEqual(list(manifests), [1], "one manifest, CREATEPROCESS_MANIFEST_RESOURCE_ID")
        root = ET.fromstring(manifests[1])
        self.assertEqual(root.tag, ASM_V1 + "assembly")
        self.assertEqual(root.find(ASM_V1 + "assemblyIdentity").get("version"), ARGS.version)

        levels = root.findall(f".//{ASM_V3}requestedExecutionLevel")
        self.assertEqual([(e.get("level"), e.get("uiAccess")) for e in levels],
                         [("asInvoker", "false")])

        ids = {e.get("Id").lower() for e in root.iter(COMPAT + "supportedOS")}
        for guid, system in SUPPORTED_OS.items():
            with self.subTest(system=system):
                self.assertIn(guid, ids)

        # Common controls 6 would change the skin's look.
        identities = [e.get("name") for e in root.iter(ASM_V1 + "assemblyIdentity")]
        self.assertNotIn("Microsoft.Windows.Common-Controls", identities)
        tags = {e.tag.split("}")[-1] for e in root.iter()}
        self.assertNotIn("dependency", tags)

        # The window follows the screen's scale: per monitor (with the non-client area) on
        # Windows 10, per monitor on 8.1, system-aware on 7. Each setting only in its own
        # namespace, where Windows looks for it.
        settings = root.findall(f"{ASM_V3}application/{ASM_V3}windowsSettings")
        self.assertEqual(len(settings), 1)
        aware = settings[0].findall(f"{{{SMI_2005}}}dpiAware")
        awareness = settings[0].findall(f"{{{SMI_2016}}}dpiAwareness")
        self.assertEqual([e.text.strip().lower() for e in aware], ["true/pm"])
        self.assertEqual([[v.strip().lower() for v in e.text.split(",")] for e in awareness],
                         [["permonitorv2", "permonitor"]])

    def test_version_resource(self):
        self.assertEqual(list(resources(self.pe, pefile.RESOURCE_TYPE["RT_VERSION"])), [1])
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        numbers = [int(n) for n in ARGS.version.split(".")]
        for ms, ls in ((fixed.FileVersionMS, fixed.FileVersionLS),
                       (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            self.assertEqual([ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF], numbers)
        strings = {}
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(strings.get("FileVersion"), ARGS.version)
        self.assertEqual(strings.get("ProductVersion"), ARGS.version)
        self.assertEqual(strings.get("OriginalFilename"), "vctrainer.exe")

    def test_icon_images_are_the_icon_files(self):
        ico = Path(ARGS.rc).parent.joinpath("app.ico").read_bytes()
        reserved, kind, count = struct.unpack_from("<HHH", ico)
        self.assertEqual((reserved, kind), (0, 1))
        images = []
        for i in range(count):
            size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
            images.append(ico[offset:offset + size])
        groups = resources(self.pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
        self.assertEqual(list(groups), ["DEFAULT_ICON"])
        icons = resources(self.pe, pefile.RESOURCE_TYPE["RT_ICON"])
        self.assertEqual([icons[k] for k in sorted(icons)], images)

    def test_no_switch_of_our_own_in_the_environment(self):
        # The trainer takes no settings; a variable of ours read from the environment would be a
        # hidden one (our names start so, and a wide-character call names it in UTF-16).
        data = self.path.read_bytes()
        for encoding in ("ascii", "utf-16-le"):
            with self.subTest(encoding=encoding):
                self.assertEqual(data.find("VCTRAINER_".encode(encoding)), -1,
                                 "a VCTRAINER_ name inside the exe")

    def test_every_rcdata_of_the_script_is_inside_byte_for_byte(self):
        # The script names the files; windres finds them beside it or in the include folders.
        rc = Path(ARGS.rc)
        folders = [rc.parent] + [Path(p) for p in ARGS.search.split(":") if p]
        declared = {}
        for line in rc.read_text(encoding="utf-8").splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] == "RCDATA":
                declared[parts[0]] = parts[2].strip('"')
        self.assertGreater(len(declared), 0)
        inside = resources(self.pe, pefile.RESOURCE_TYPE["RT_RCDATA"])
        self.assertEqual(sorted(inside), sorted(declared))
        for name, file in declared.items():
            with self.subTest(resource=name):
                path = next((f / file for f in folders if (f / file).is_file()), None)
                self.assertIsNotNone(path, f"{file} not found")
                self.assertEqual(inside[name], path.read_bytes())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=sorted(MACHINES), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--stripped", choices=("yes", "no"), required=True)
    parser.add_argument("--rc", required=True)
    parser.add_argument("--search", default="")
    parser.add_argument("exe")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
