#!/usr/bin/env python3
"""Reads a workbook back with openpyxl, a reader independent of the one that wrote it,
and prints what a spreadsheet would see, one tab-separated line per item:

  sheets  NAME...
  freeze  SHEET  CELL            (the first cell below and right of the frozen panes)
  filter  SHEET  RANGE           (the autofilter's range)
  cell    SHEET  ROW  COL  KIND  FORMAT  VALUE
  bold    SHEET  ROW  COL        (after the cell line, for a cell in bold)
  fill    SHEET  ROW  COL  RGB   (after the cell line, for a cell with a solid fill)
  width   SHEET  COL  WIDTH      (a column given a width, as the file holds it)

ROW and COL count from 1. KIND: s text, n number, d date (VALUE YYYY-MM-DD), t duration
(VALUE in minutes), f formula. Numbers are printed with repr(), so 0.1 reads 0.1.

usage: xlsx_cells.py FILE [SHEET [ROW...]]   (no SHEET: every sheet; no ROW: every row)
"""
import datetime
import sys

import openpyxl


def kind_and_value(cell):
    v = cell.value
    if cell.data_type == "f" or (isinstance(v, str) and cell.data_type != "s"):
        return "f", str(v)
    if isinstance(v, datetime.timedelta):
        return "t", repr(v.total_seconds() / 60)
    if isinstance(v, datetime.datetime):
        if v.time() == datetime.time(0, 0) and not cell.number_format.startswith("["):
            return "d", v.date().isoformat()
        return "t", repr((v - datetime.datetime(1899, 12, 30)).total_seconds() / 60)
    if isinstance(v, datetime.time):
        return "t", repr(v.hour * 60 + v.minute + v.second / 60)
    if isinstance(v, str):
        return "s", v.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
    return "n", repr(v)


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    print("sheets\t" + "\t".join(book.sheetnames))
    names = [sys.argv[2]] if len(sys.argv) > 2 else book.sheetnames
    wanted = {int(r) for r in sys.argv[3:]}
    for name in names:
        sheet = book[name]
        print("freeze\t%s\t%s" % (name, sheet.freeze_panes or ""))
        print("filter\t%s\t%s" % (name, sheet.auto_filter.ref or ""))
        for dim in sheet.column_dimensions.values():
            if dim.customWidth and dim.min:
                for col in range(dim.min, dim.max + 1):
                    print("width\t%s\t%d\t%r" % (name, col, dim.width))
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None or (wanted and cell.row not in wanted):
                    continue
                kind, value = kind_and_value(cell)
                print("cell\t%s\t%d\t%d\t%s\t%s\t%s" % (name, cell.row, cell.column, kind,
                                                       cell.number_format, value))
                if cell.font is not None and cell.font.b:
                    print("bold\t%s\t%d\t%d" % (name, cell.row, cell.column))
                if cell.fill is not None and cell.fill.fill_type == "solid":
                    print("fill\t%s\t%d\t%d\t%s" % (name, cell.row, cell.column,
                                                     cell.fill.fgColor.rgb))


if __name__ == "__main__":
    main()
