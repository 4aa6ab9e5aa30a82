#!/usr/bin/python3
"""Reads what the Windows installer's test checks in files that Windows itself reads:

    windows-files.py shortcut FILE.lnk     prints the shortcut's target, working folder and
                                           AppUserModelID, one per line ("" when it has none)
    windows-files.py product-version EXE   prints the ProductVersion of the version resource

The shortcut follows the Shell Link format ([MS-SHLLINK]): the target from the link info's
local base path, the working folder from the string data, the AppUserModelID from the
property store block ({9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, property 5).
"""
import struct
import sys
import uuid

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x20, 0x40, 0x80
PROPERTY_STORE_BLOCK = 0xA0000009
APP_USER_MODEL = uuid.UUID("9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3")
APP_USER_MODEL_ID = 5
VT_LPWSTR = 31


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("cp1252")


def app_user_model_id(storage):
    """The AppUserModelID in a serialized property storage, or ""."""
    at = 0
    while at + 24 <= len(storage):
        size, version = struct.unpack_from("<I4s", storage, at)
        if size == 0:
            break
        format_id = uuid.UUID(bytes_le=storage[at + 8:at + 24])
        value_at = at + 24
        while format_id == APP_USER_MODEL and value_at + 9 <= at + size:
            value_size, pid = struct.unpack_from("<II", storage, value_at)
            if value_size == 0:
                break
            vt = struct.unpack_from("<H", storage, value_at + 9)[0]
            if pid == APP_USER_MODEL_ID and vt == VT_LPWSTR:
                length = struct.unpack_from("<I", storage, value_at + 13)[0]
                text = storage[value_at + 17:value_at + 17 + 2 * length]
                return text.decode("utf-16-le").rstrip("\0")
            value_at += value_size
        at += size
    return ""


def shortcut(path):
    data = open(path, "rb").read()
    if data[:4] != b"\x4c\0\0\0":
        sys.exit(f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _, base_at, _, suffix_at = struct.unpack_from("<7I", data, at)
        if info_flags & 1:
            if header_size >= 0x24:
                base_w, suffix_w = struct.unpack_from("<2I", data, at + 28)
                target = c_string(data, at + base_w, True) + c_string(data, at + suffix_w, True)
            else:
                target = c_string(data, at + base_at, False) + c_string(data, at + suffix_at, False)
        at += size
    wide = bool(flags & IS_UNICODE)
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if wide else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[flag] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            at += 2 + count * width
    app_id = ""
    while at + 8 <= len(data):
        size, signature = struct.unpack_from("<II", data, at)
        if size < 8:
            break
        if signature == PROPERTY_STORE_BLOCK:
            app_id = app_user_model_id(data[at + 8:at + size])
        at += size
    print(target)
    print(strings.get(HAS_WORKING_DIR, ""))
    print(app_id)


def product_version(path):
    data = open(path, "rb").read()
    key = "ProductVersion\0".encode("utf-16-le")
    at = data.find(key)
    if at < 6:
        sys.exit(f"{path}: no ProductVersion in a version resource")
    start = at - 6  # wLength, wValueLength, wType
    value_at = at + len(key)
    value_at += (4 - (value_at - start) % 4) % 4
    print(c_string(data, value_at, True))


if __name__ == "__main__":
    commands = {"shortcut": shortcut, "product-version": product_version}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](sys.argv[2])
