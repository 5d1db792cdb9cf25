#!/usr/bin/env python3
"""Writes the small Access (Jet 4) files that the migration tests read.

mdbtools can read Access files but not write them, so these are made here: a minimal Jet 4 file with the
database page, one usage-map page, the system catalogue MSysObjects and one user table, laid out as the
format notes of mdbtools describe it. Only what a reader needs is written: no indexes, no properties.

    tests/presets/access/make_access_files.py [DIR]     (default: the folder of this script)

writes
    presets.mdb         table PRESET_DEFS with the rows of presets.csv, over two data pages, with two columns
                        of its own (an AutoNumber "ID" and a "Bemerkung") that the import leaves out
    other-table.mdb     the same rows in a table named PRESET_OLD
    missing-column.mdb  PRESET_DEFS without its column Pass
    text-bounds.mdb     PRESET_DEFS whose Max is a text column
The output depends on nothing but presets.csv, so the files can be compared byte for byte.
"""

import csv
import os
import struct
import sys

PAGE = 4096

# Column types of the format.
LONG, INT, DOUBLE, TEXT, OLE = 0x04, 0x03, 0x07, 0x0A, 0x0B
FIXED_SIZE = {LONG: 4, INT: 2, DOUBLE: 8}

FLAG_FIXED, FLAG_NULLABLE, FLAG_AUTO_LONG = 0x01, 0x02, 0x04


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def database_page():
    page = bytearray(PAGE)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:20] = b"Standard Jet DB\x00"
    page[0x14] = 0x01  # Jet 4
    # The 128 bytes from 0x18 are stored RC4-scrambled with a fixed key; in them: the code page (1252), the
    # database key (0: the other pages are stored plain) and the sort order (0x409, General).
    plain = bytearray(128)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)
    struct.pack_into("<I", plain, 0x6E - 0x18, 0x409)
    page[0x18:0x18 + 128] = rc4(bytes([0xC7, 0xDA, 0x39, 0x6B]), bytes(plain))
    return page


def data_page(owner, rows):
    """A data page of the table whose definition is on page owner; rows are byte strings, the first one
    stored at the end of the page."""
    page = bytearray(PAGE)
    page[0] = 0x01
    page[1] = 0x01
    struct.pack_into("<I", page, 4, owner)
    struct.pack_into("<H", page, 12, len(rows))
    end = PAGE
    for k, row in enumerate(rows):
        start = end - len(row)
        page[start:end] = row
        struct.pack_into("<H", page, 14 + 2 * k, start)
        end = start
    free = end - (14 + 2 * len(rows))
    assert free >= 0, "rows do not fit on one page"
    struct.pack_into("<H", page, 2, free)
    return page


def ucs2(text):
    return text.encode("utf-16-le")


class Column:
    def __init__(self, name, kind, flags=None):
        self.name = name
        self.kind = kind
        self.fixed = kind in FIXED_SIZE
        self.flags = flags if flags is not None else (FLAG_FIXED if self.fixed else 0) | FLAG_NULLABLE
        self.size = FIXED_SIZE.get(kind, 510 if kind == TEXT else 0)


class Table:
    def __init__(self, name, columns):
        self.name = name
        self.columns = columns
        offset = 0
        var = 0
        for c in columns:
            if c.fixed:
                c.offset_fixed, c.offset_var = offset, 0
                offset += c.size
            else:
                c.offset_fixed, c.offset_var = 0, var
                var += 1
        self.fixed_length = offset
        self.var_count = var

    def row(self, values):
        """One row: values by column, None for Null."""
        n = len(self.columns)
        fixed = bytearray(self.fixed_length)
        var_data = []
        null_mask = bytearray((n + 7) // 8)
        for k, (c, v) in enumerate(zip(self.columns, values)):
            if v is not None:
                null_mask[k // 8] |= 1 << (k % 8)
            if c.fixed:
                if v is not None:
                    fmt = {LONG: "<i", INT: "<h", DOUBLE: "<d"}[c.kind]
                    struct.pack_into(fmt, fixed, c.offset_fixed, v)
            else:
                var_data.append(b"" if v is None else ucs2(v))
        body = bytearray(struct.pack("<H", n)) + fixed
        offsets = []
        for d in var_data:
            offsets.append(len(body))
            body += d
        eod = len(body)
        # The offsets follow the data in reverse order, the end of the data first, then their count.
        tail = bytearray(struct.pack("<H", eod))
        for o in reversed(offsets):
            tail += struct.pack("<H", o)
        tail += struct.pack("<H", len(offsets))
        return bytes(body + tail + null_mask)

    def definition_page(self, row_count, used_map, free_map, system=False):
        page = bytearray(PAGE)
        page[0] = 0x02
        page[1] = 0x01
        struct.pack_into("<I", page, 16, row_count)
        page[40] = 0x53 if system else 0x4E
        n = len(self.columns)
        struct.pack_into("<HHH", page, 41, n, self.var_count, n)
        struct.pack_into("<II", page, 47, 0, 0)  # no indexes
        struct.pack_into("<I", page, 55, used_map)
        struct.pack_into("<I", page, 59, free_map)
        pos = 63
        for k, c in enumerate(self.columns):
            entry = bytearray(25)
            entry[0] = c.kind
            struct.pack_into("<H", entry, 5, k)
            struct.pack_into("<H", entry, 7, c.offset_var)
            struct.pack_into("<H", entry, 9, k)
            if c.kind == TEXT:
                struct.pack_into("<H", entry, 11, 0x409)
            entry[15] = c.flags
            struct.pack_into("<H", entry, 21, c.offset_fixed)
            struct.pack_into("<H", entry, 23, c.size)
            page[pos:pos + 25] = entry
            pos += 25
        for c in self.columns:
            name = ucs2(c.name)
            struct.pack_into("<H", page, pos, len(name))
            page[pos + 2:pos + 2 + len(name)] = name
            pos += 2 + len(name)
        struct.pack_into("<H", page, pos, 0xFFFF)
        pos += 2
        struct.pack_into("<I", page, 8, pos - 8)
        struct.pack_into("<H", page, 2, PAGE - pos - 8)
        return page


def usage_map(pages):
    """A map of type 0 from page 0, one bit per page."""
    bits = bytearray(64)
    for p in pages:
        bits[p // 8] |= 1 << (p % 8)
    return bytes([0]) + struct.pack("<I", 0) + bytes(bits)


MSYS_OBJECTS = Table("MSysObjects", [
    Column("Id", LONG),
    Column("ParentId", LONG),
    Column("Name", TEXT),
    Column("Type", INT),
    Column("Flags", LONG),
    Column("LvProp", OLE),
])

ROWS_PER_PAGE = 12


def write_database(path, table, rows):
    """Pages: 0 database, 1 usage maps, 2 MSysObjects definition, 3 its data, 4 the table's definition,
    5 and on its data."""
    data_pages = [rows[i:i + ROWS_PER_PAGE] for i in range(0, len(rows), ROWS_PER_PAGE)] or [[]]
    table_data = list(range(5, 5 + len(data_pages)))
    maps = [usage_map([3]), usage_map([3]), usage_map(table_data), usage_map(table_data)]
    catalogue = [
        MSYS_OBJECTS.row([0x0F000000 | 2, 0x0F000000 | 1, "MSysObjects", 1, 0x80000002 - 2 ** 32, None]),
        MSYS_OBJECTS.row([0x0F000000 | 4, 0x0F000000 | 1, table.name, 1, 0, None]),
    ]
    pages = [
        database_page(),
        data_page(0, maps),
        MSYS_OBJECTS.definition_page(len(catalogue), (1 << 8) | 0, (1 << 8) | 1, system=True),
        data_page(2, catalogue),
        table.definition_page(len(rows), (1 << 8) | 2, (1 << 8) | 3),
    ]
    pages += [data_page(4, [table.row(r) for r in chunk]) for chunk in data_pages]
    with open(path, "wb") as f:
        for p in pages:
            f.write(p)


def preset_columns(max_kind=DOUBLE, without=()):
    # Not in the panel's order, and with two columns of the old panels' own, as Access files have them.
    columns = [
        Column("ID", LONG, FLAG_FIXED | FLAG_AUTO_LONG),
        Column("machine_type", TEXT),
        Column("var_name", TEXT),
        Column("offset_or_bitno", INT),
        Column("Min", DOUBLE),
        Column("Max", max_kind),
        Column("abs_min", DOUBLE),
        Column("abs_max", DOUBLE),
        Column("Pass", INT),
        Column("Bemerkung", TEXT),
    ]
    return [c for c in columns if c.name not in without]


def read_rows(csv_path):
    with open(csv_path, newline="", encoding="utf-8") as f:
        records = list(csv.DictReader(f))
    rows = []
    for n, r in enumerate(records, start=1):
        def number(key, kind):
            text = r[key]
            if text == "":
                return None
            return int(text) if kind == INT else float(text)
        rows.append({
            "ID": n,
            "machine_type": r["machine_type"] if r["machine_type"] != "" else None,
            "var_name": r["var_name"] if r["var_name"] != "" else None,
            "offset_or_bitno": number("offset_or_bitno", INT),
            "abs_max": number("abs_max", DOUBLE),
            "abs_min": number("abs_min", DOUBLE),
            "Max": number("Max", DOUBLE),
            "Min": number("Min", DOUBLE),
            "Pass": number("Pass", INT),
            "Bemerkung": "Zeile %d" % n,
        })
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    here = os.path.dirname(os.path.abspath(__file__))
    rows = read_rows(os.path.join(here, "presets.csv"))

    def build(file_name, table_name, columns, convert=lambda c, v: v):
        table = Table(table_name, columns)
        values = [[convert(c, r.get(c.name)) for c in columns] for r in rows]
        write_database(os.path.join(out, file_name), table, values)

    build("presets.mdb", "PRESET_DEFS", preset_columns())
    build("other-table.mdb", "PRESET_OLD", preset_columns())
    build("missing-column.mdb", "PRESET_DEFS", preset_columns(without=("Pass",)))
    build("text-bounds.mdb", "PRESET_DEFS", preset_columns(max_kind=TEXT),
          lambda c, v: ("%g" % v if v is not None else None) if c.kind == TEXT and c.name == "Max" else v)


if __name__ == "__main__":
    main()
