#!/usr/bin/python3
# Writes the seed files made by python3-xlwt (an independent .xls writer) for the
# fuzz target into the folder given as the argument: text, numbers, dates, blanks,
# several sheets, formatted numbers (formats of zeros too) and a formula.
import datetime
import os
import sys

import xlwt

out = sys.argv[1]

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("往来单位")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
money = xlwt.easyxf(num_format_str="#,##0.00")
rows = [["单位编号", "单位名称", "期初金额", "日期"],
        ["007", "华东公司", 12.345, datetime.date(2024, 2, 29)],
        ["A01", "Ünïcode 李四", -2.5, datetime.datetime(2023, 12, 31, 23, 59, 58)],
        [1, "", 13800138000, None]]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            sh.write(r, c, v, stamp)
        elif isinstance(v, datetime.date):
            sh.write(r, c, v, date)
        elif isinstance(v, float):
            sh.write(r, c, v, money)
        else:
            sh.write(r, c, v)
sh.write(5, 1, "空行之后")
book.add_sheet("第二页").write(0, 0, "不读")
book.save(os.path.join(out, "xlwt-partners.xls"))

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Sheet1")
sh.write(0, 0, 2)
sh.write(0, 1, 3)
sh.write(0, 2, xlwt.Formula("A1+B1"))
book.save(os.path.join(out, "xlwt-formula.xls"))

book = xlwt.Workbook()
book.add_sheet("Empty")
book.save(os.path.join(out, "xlwt-empty.xls"))

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Sheet1")
for r, (value, fmt) in enumerate([(7, "0000"), (7.5, '"C"000'), (13800138000, "000-0000-0000"),
                                  (20000, "000000_ "), (-7, '"编号"0000"号"'), (7, "0.00"), (1e15, "0000")]):
    sh.write(r, 0, value, xlwt.easyxf(num_format_str=fmt))
    sh.write(r, 1, "0007", xlwt.easyxf(num_format_str=fmt))
book.save(os.path.join(out, "xlwt-zero-formats.xls"))

# The Excel 5.0/95 fixture of the reader's tests with a format of zeros: number format
# 41 becomes "No."000-0000-0000 (its record keeps its length), the unused cell format
# 24 takes it, and the number in D2 that cell format (as test_xls.cpp does).
import struct
fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "spreadsheet", "fixtures",
                       "biff5-cp936.xls")
data = bytearray(open(fixture, "rb").read())
f = data.find(bytes.fromhex("1e042a00290027"))
zeros = b'"No."000-0000-0000'
data[f + 6] = len(zeros)
data[f + 7:f + 7 + len(zeros)] = zeros
d2 = data.find(bytes.fromhex("03020e000100030015"))
data[d2 + 8] = 24
at, seen = data.find(bytes.fromhex("0908080000050500")), 0
while True:
    kind, size = struct.unpack_from("<HH", data, at)
    if kind == 0x00E0:
        if seen == 24:
            struct.pack_into("<H", data, at + 6, 41)
            break
        seen += 1
    at += 4 + size
open(os.path.join(out, "ssconvert-biff5-zero-format.xls"), "wb").write(data)
